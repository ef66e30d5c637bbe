#pragma once

#include "calendar/year_grid.h"
#include "events/section_walk.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

// The choice stored with a reminder line.
inline constexpr int kEveryBoot = 0;
inline constexpr int kNextDay = 1;
inline constexpr int kNoReminder = 2;

// The section of a reminder line that no scan made.
inline constexpr int kNoSection = -1;

struct ReminderLine {
    ReminderLine() = default;
    // A line with its choice, and the record it came from when a scan made it.
    ReminderLine(std::string text_, int choice_, int section_ = kNoSection, std::string_view eventLine_ = {})
        : text(std::move(text_)), choice(choice_), section(section_), eventLineHash(EventLineHash(eventLine_)) {}

    std::string text;
    int choice = kEveryBoot;
    // Where the scan found the event, so that a save can tell whether another
    // program changed or removed it since: 0 for the first section read, 1
    // for the second, kOnceSection or kMovingSection, and the hash of the
    // record's line exactly as read, decoded for the last two (the line
    // itself would double the list's weight).
    int section = kNoSection;
    std::uint64_t eventLineHash = EventLineHash({});
};

// Scans the event file's lines (UTF-8, as read) for events whose lead covers
// today, counting days by walking the day cells from today's cell, and
// returns their lines in file order:
//   "<days> дней до: <Name>." from the first section, "...!" from the second,
//   "Сегодня: <Name>." for an event that falls today.
// Each line keeps the section and the hash of the line of its record.
// Records without a lead, or whose Lead or Month is not a number, are passed over.
// After them, in file order, the [once] and [moving] records with a lead
// (section kOnceSection or kMovingSection, the hash of the line as decoded),
// from Lead days before their date to the date itself, by plain date
// arithmetic: "<days> дней до: <Name>!" or "Сегодня: <Name>!" for [once],
// the same ending in "." for [moving], whose rule is looked at in today's
// year and the next.
// Walks reach into the year after displayedYear (the year in the year box).
// The grid is left freshly laid out with displayedYear: no event colours, no
// today's mark, week numbers going on from its week counter; the caller shows
// the year again afterwards. Years the layout cannot take (below 1000, above
// 2998) give no lines and leave the grid as it is.
std::vector<ReminderLine> ScanReminders(YearGrid &grid, const std::vector<std::string_view> &lines, int displayedYear,
                                        const Date &today);

class EventColours;
struct TextFormat;

// The same scan of the file's undecoded lines (LineText::Undecoded) in its
// format: the same lines, with only the records listed decoded. The same
// walk gathers every record's colours into `colours`, whatever the scan
// lists, so that a start-up walks the records once.
std::vector<ReminderLine> ScanUndecodedReminders(YearGrid &grid, const std::vector<std::string_view> &lines,
                                                 const TextFormat &format, int displayedYear, const Date &today,
                                                 EventColours &colours);

} // namespace pc
