#pragma once

#include "calendar/year_grid.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The choice stored with a reminder line.
inline constexpr int kEveryBoot = 0;
inline constexpr int kNextDay = 1;
inline constexpr int kNoReminder = 2;

struct ReminderLine {
    std::string text;
    int choice = kEveryBoot;
};

// Scans the event file's lines (UTF-8, as read) for events whose lead covers
// today, counting days by walking the day cells from today's cell, and
// returns their lines in file order:
//   "<days> дней до: <Name>." from the first section, "...!" from the second,
//   "Сегодня: <Name>." for an event that falls today.
// Records without a lead, or whose Lead or Month is not a number, are passed over.
// Walks reach into the year after displayedYear (the year in the year box).
// The grid is left freshly laid out with displayedYear: no event colours, no
// today's mark, week numbers going on from its week counter; the caller shows
// the year again afterwards. Years the layout cannot take (below 1000, above
// 2998) give no lines and leave the grid as it is.
std::vector<ReminderLine> ScanReminders(YearGrid &grid, const std::vector<std::string> &lines, int displayedYear,
                                        const Date &today);
std::vector<ReminderLine> ScanReminders(YearGrid &grid, const std::vector<std::string_view> &lines, int displayedYear,
                                        const Date &today);

} // namespace pc
