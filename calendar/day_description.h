#pragma once

#include "calendar/year_grid.h"

#include <string>

namespace pc {

// What a screen reader says about a day: "среда, 5 марта 2025 г.", followed by
// what marks the day ("сегодня", "праздник", "памятная дата") when its colour
// role is one of those. weekdayRow is 0 for Monday to 6 for Sunday. UTF-8, in
// the one fixed form of the interface whatever the system locale.
std::string DayDescription(const Date &date, int weekdayRow, ColorRole role);

} // namespace pc
