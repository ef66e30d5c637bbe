#pragma once

#include "calendar/calendar.h"

#include <filesystem>

namespace pc {

// A redraw's highlighter: memo.ini read afresh each time, undecoded, and its
// event days coloured; a file that cannot be read counts as faulty.
Highlighter FileHighlighter(std::filesystem::path memoPath);

} // namespace pc
