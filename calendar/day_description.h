#pragma once

#include "calendar/year_grid.h"

#include <cstdint>
#include <string>

namespace pc {

// What a screen reader says about a day: "среда, 5 марта 2025 г.", followed by
// every kind the day carries in the order its boxes tell them: "праздник",
// "памятная дата", "сегодня". events holds kNationalEvent and kPersonalEvent;
// weekdayRow is 0 for Monday to 6 for Sunday. UTF-8, in the one fixed form of
// the interface whatever the system locale.
std::string DayDescription(const Date &date, int weekdayRow, std::uint8_t events, bool isToday);

} // namespace pc
