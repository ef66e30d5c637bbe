#pragma once

#include "calendar/year_grid.h"

#include <string>
#include <string_view>

namespace pc {

// The printout's columns: a weekday heading, three month blocks of six week
// columns each two wide, a heading again. "Воскресенье" is the widest text.
inline constexpr int kHeadingWidth = 11;
inline constexpr int kMonthBlockWidth = 17;
inline constexpr int kMonthsPerBand = 3;
inline constexpr int kMonthGap = 2;
// Where month block j (0..2) of a band starts; week column c of it ends two
// columns after MonthBlockColumn(j) + 3 * c.
constexpr int MonthBlockColumn(int j) { return kHeadingWidth + 1 + j * (kMonthBlockWidth + kMonthGap); }
inline constexpr int kPrintoutWidth = MonthBlockColumn(kMonthsPerBand) - kMonthGap + 1 + kHeadingWidth;
static_assert(kPrintoutWidth <= 80);

// The laid-out grid as text lines, UTF-8, each ending in '\n', within
// kPrintoutWidth columns: the year, then four bands of three months in the
// window's order. Each month is the window's frame: its caption, the week
// numbers above its six week columns, the days in seven weekday rows, Monday
// at the top; the window's weekday headings and "Неделя" stand on both
// sides of every band. With colours, the cells carry their colour roles as
// ANSI escape sequences (today bold), the week numbers and the weekend
// headings theirs as in the window.
std::string YearPrintout(const YearGrid &grid, std::string_view yearText, bool colours);

// One month (1..12) of the laid-out grid as the year's printout shows it,
// its caption followed by the year, with the weekday headings on the left
// only: kHeadingWidth + 1 + kMonthBlockWidth columns.
std::string MonthPrintout(const YearGrid &grid, int month, std::string_view yearText, bool colours);

// The SGR parameters of a colour role on a 16-colour terminal (today's bold
// among them), nearest to the window's; nothing for a plain day.
const char *RoleColour(ColorRole role);

} // namespace pc
