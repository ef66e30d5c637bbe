#include "events/read_ahead.h"

#include <sys/stat.h>

namespace pc {

std::future<EventFile> ReadEventFileAhead(const std::filesystem::path &memoPath, LineText text) {
    // Only a hint of the size: whatever the file is when it is read decides
    // what is read. A thread costs about 0.1 MiB, which a small file does not
    // repay.
    struct stat st {};
    const bool large = ::stat(memoPath.c_str(), &st) == 0 && st.st_size >= kReadAheadBytes;
    const auto policy = large ? std::launch::async | std::launch::deferred : std::launch::deferred;
    return std::async(policy, [memoPath, text] { return ReadEventFile(memoPath, text); });
}

} // namespace pc
