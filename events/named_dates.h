#pragma once

#include "calendar/year_grid.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class NamedKind { National, Personal, Once, Moving };

constexpr bool IsHoliday(NamedKind kind) { return kind == NamedKind::National || kind == NamedKind::Moving; }

// A date that a record of the file names within a span of days.
struct NamedDate {
    Date date;
    NamedKind kind = NamedKind::National;
    std::string name;
    // The name as a list shows it: a personal date with its anniversary
    // counted in the date's year, "Иван (46-я годовщина)".
    std::string text;
};

// The dates the records of the file's lines (UTF-8, as read) name from
// `first` for `days` days, in date order, the events of one day in file
// order. A record of the first two sections names its day and month in every
// year that has that day (29 February only in leap years), as the grid shows
// it; one whose Day or Month the grid could not show names nothing. [once]
// and [moving] records name their dates.
std::vector<NamedDate> NamedDatesBetween(const std::vector<std::string_view> &lines, const Date &first, int days);

} // namespace pc
