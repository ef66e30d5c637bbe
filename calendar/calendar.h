#pragma once

#include "calendar/year_grid.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The remainder of a floored division, dividend - floor(dividend / divisor) * divisor:
// never negative for a positive divisor.
double FlooredRemainder(double dividend, double divisor);

// The Gregorian rule: every fourth year, but of the hundredth years only
// every fourth.
constexpr bool IsLeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The days of a month (1 to 12) of the year.
constexpr int DaysInMonth(long long year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a Gregorian date, and back: plain date
// arithmetic for the dates that happen once and the holidays that move.
constexpr long long DayNumber(long long year, int month, int day) {
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
Date DateOfDayNumber(long long number);

// 1 for Monday to 7 for Sunday.
constexpr int WeekdayOf(long long dayNumber) {
    const long long fromMonday = (dayNumber + 3) % 7; // 1 January 1970 was a Thursday
    return static_cast<int>(fromMonday < 0 ? fromMonday + 7 : fromMonday) + 1;
}

// Whether the day exists in the Gregorian calendar.
constexpr bool IsRealDate(long long year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The years the calendar shows.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2099;

// Fills the month and weekday name tables of the grid.
void FillNameTables(YearGrid &grid);

// Lays out a year (four digits, from 1000 up to 2999) and advances the week counter.
void LayOutYear(YearGrid &grid, int year);

// The day a cell's text stands for as the layout writes it, "1".."31"
// without a leading zero; 0 for any other text, the empty cell's "00" included.
int LaidOutDay(std::string_view text);

// The year a year text stands for after the clamp to kFirstYear..kLastYear;
// nothing when the text is not a whole number.
std::optional<int> ClampedYear(std::string_view yearText);

// Colours event days; returns false when the event file is faulty, which ends the redraw.
using Highlighter = std::function<bool(YearGrid &)>;

// The full redraw: clamps the year text to kFirstYear..kLastYear, lays the year out
// (after the year before, for the week count), colours the event days and
// marks today. Returns the year text after the clamp, or nothing when the
// text is not a whole number (grid and text left as they are).
std::optional<std::string> RedrawYear(YearGrid &grid, std::string_view yearText, WeekOption option, const Date &today,
                                      const Highlighter &highlight = {});

} // namespace pc
