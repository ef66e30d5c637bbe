#include "events/store/read_ahead.h"

#include <sys/stat.h>

namespace pc {

bool WorthReadingAhead(const std::filesystem::path &memoPath) {
    // A thread costs about 0.1 MiB, which a small file does not repay.
    struct stat st {};
    return ::stat(memoPath.c_str(), &st) == 0 && st.st_size >= kReadAheadBytes;
}

} // namespace pc
