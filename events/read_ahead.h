#pragma once

#include "events/event_file.h"

#include <filesystem>
#include <future>

namespace pc {

// From this size on, a read of memo.ini takes long enough to be worth a
// thread of its own; a smaller file is read when it is asked for.
inline constexpr long long kReadAheadBytes = 64 * 1024;

// ReadEventFile(memoPath, text), started now on a thread of its own when the
// file is large (or at once by the caller's get() when it is small, or when
// no thread can be had), so that the read runs while the caller does other work.
std::future<EventFile> ReadEventFileAhead(const std::filesystem::path &memoPath, LineText text = LineText::Decoded);

} // namespace pc
