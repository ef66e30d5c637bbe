#pragma once

#include "calendar/year_grid.h"
#include "events/named_dates.h"

#include <string>
#include <vector>

namespace pc {

// The days --agenda lists from `first`: `days`, but none past 31.12.2099.
int AgendaDays(const Date &first, int days);

// The named dates of the span from `first` of `days` days (AgendaDays'),
// one a line, UTF-8, each ending in '\n':
//   "07.01.2026 ср  через 7 дн.  Рождество"
// the date, the weekday, how many days from `first` ("сегодня" on it),
// padded to the widest the span can give so that the names stand in one
// column, then the name as the list shows it, its control characters
// escaped. With colours, the name carries the grid's colour of its kind.
std::string AgendaPrintout(const std::vector<NamedDate> &named, const Date &first, int days, bool colours);

} // namespace pc
