#pragma once

#include "calendar/year_grid.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// What a screen reader says about a day: "среда, 5 марта 2025 г.", followed by
// every kind the day carries in the order its boxes tell them: "праздник",
// "памятная дата", "сегодня". events holds kNationalEvent and kPersonalEvent;
// weekdayRow is 0 for Monday to 6 for Sunday. UTF-8, in the one fixed form of
// the interface whatever the system locale.
std::string DayDescription(const Date &date, int weekdayRow, std::uint8_t events, bool isToday);

// The words of that form, which the holidays' rules are written in too: a
// weekday (1 Monday to 7 Sunday) as in running text, "среда", and a month (1
// to 12) as it follows a day number, "марта".
std::string_view WeekdayWord(int weekday);
std::string_view MonthWordAfterDay(int month);

} // namespace pc
