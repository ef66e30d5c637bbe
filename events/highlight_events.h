#pragma once

#include "calendar/calendar.h"
#include "calendar/year_grid.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Colours the day cells of the laid-out year that carry an event. Returns
// false when the file is faulty (a record whose month is not a whole number
// from 1 to 12, or a section that never ends): the redraw stops there.
// Only the ASCII characters of a line count here, so the lines may also be
// the file's undecoded bytes (LineText::Undecoded), with the same result.
bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines);

// A redraw's highlighter: memo.ini read afresh each time, undecoded, and its
// event days coloured; a file that cannot be read counts as faulty.
Highlighter FileHighlighter(std::filesystem::path memoPath);

} // namespace pc
