#pragma once

namespace pc {

// The event file's own name, and the copy its rewrite keeps beside it.
inline constexpr const char *kEventFileName = "memo.ini";
inline constexpr const char *kTempFileName = "temp.ini";

} // namespace pc
