#pragma once

#include <filesystem>

namespace pc {

// From this size on, the start-up's work on memo.ini takes long enough to be
// worth a thread of its own; a smaller file is read when it is asked for.
inline constexpr long long kReadAheadBytes = 64 * 1024;

// Whether memo.ini is that large now: only a hint, whatever the file is when
// it is read decides what is read.
bool WorthReadingAhead(const std::filesystem::path &memoPath);

} // namespace pc
