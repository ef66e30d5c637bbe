#pragma once

#include "calendar/calendar.h"
#include "calendar/moving_rule.h"
#include "calendar/number_text.h"
#include "calendar/year_grid.h"
#include "events/dated_sections.h"
#include "events/event_record.h"
#include "events/section_walk.h"
#include "events/text_format.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What the colouring and the reminder scan both read of a record, read once
// for both: whether its Month is a number and which month it names (a whole
// number from 1 to 12, else 0), and the day number of the laid-out cell
// whose text equals its Day (0 when no filled cell's can).
struct RecordDate {
    bool monthIsNumber = false;
    int month = 0;
    int day = 0;
};

inline RecordDate ReadRecordDate(const EventFields &record) {
    RecordDate date;
    date.day = LaidOutDay(record.Day);
    // "1" to "12", nearly every record's, without the general parse.
    const std::string_view text = record.Month;
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') {
        date.monthIsNumber = true;
        date.month = text[0] - '0';
        return date;
    }
    if (text.size() == 2 && text[0] == '1' && text[1] >= '0' && text[1] <= '2') {
        date.monthIsNumber = true;
        date.month = 10 + (text[1] - '0');
        return date;
    }
    const std::optional<double> month = ParseNumber(text);
    date.monthIsNumber = month.has_value();
    // Within the range the cast is exact, so it tells a whole number.
    if (month && *month >= 1 && *month <= 12 && *month == static_cast<int>(*month))
        date.month = static_cast<int>(*month);
    return date;
}

// The colours a file's records give, gathered once in file order and then
// laid onto any year: each record colours every cell of its month whose text
// equals its Day, so a cell ends with the colour of the last such record
// and knows the kinds of all of them. A
// text equals a day number's text only when both are that number's one
// written form, so the look-up by number gives exactly the cells an equality
// test would. Then the [moving] dates of the grid's year, as holidays, and
// its [once] dates, as memorable dates: a holiday that moves never takes the
// personal colour from a day.
class EventColours {
public:
    // The next record; false for the first whose month is not a whole number
    // from 1 to 12 (a fractional one would span two months' cells), where
    // the colouring stops: it and every later record are left out.
    bool Add(const EventFields &record, const RecordDate &date, bool isPersonal);
    // How the walk over the records ended.
    void Finish(WalkEnd end) { complete_ = end == WalkEnd::Complete && !stopped_; }
    // The records of [once] and [moving], kept as their dates and distinct
    // rules, so that a year step costs a rule's date each.
    void AddDated(const DatedRecords &dated);
    // Colours the cells of the year laid out on the grid; false when the
    // file is faulty (a record's month, or a section that never ends): the
    // records after the fault, those of [once] and [moving] too, colour nothing.
    bool Apply(YearGrid &grid) const;

private:
    // A day's mark: the colour role of its last record plus one in the low
    // bits (0: no record), and the kinds of all its records above them.
    static constexpr int kKindShift = 3;
    static std::uint8_t Mark(std::uint8_t old, bool isPersonal) {
        const ColorRole color = isPersonal ? ColorRole::Personal : ColorRole::National;
        const std::uint8_t kind = isPersonal ? kPersonalEvent : kNationalEvent;
        return static_cast<std::uint8_t>((old & ~kRoleBits) | (kind << kKindShift) | (static_cast<int>(color) + 1));
    }
    static constexpr std::uint8_t kRoleBits = (1 << kKindShift) - 1;
    static void Lay(std::uint8_t mark, DayCell &cell) {
        if (mark == 0) return;
        cell.color = static_cast<ColorRole>((mark & kRoleBits) - 1);
        cell.events = static_cast<std::uint8_t>(mark >> kKindShift);
    }

    std::uint8_t byDay_[YearGrid::kMonths][32] = {};
    std::uint8_t empty_[YearGrid::kMonths] = {};
    // Day texts of neither form, which a laid-out year has no cell for.
    std::map<std::string, std::uint8_t, std::less<>> other_[YearGrid::kMonths];
    bool stopped_ = false;
    bool complete_ = false;
    std::vector<Date> once_;         // in file order
    std::vector<MovingRule> moving_; // one of each
};

// The colours of the records of the lines, in one walk over the first two
// sections and one over the lines for [once] and [moving]. Of the first two
// only the ASCII characters count, so the lines may be as decoded or the
// file's undecoded bytes (LineText::Undecoded); of the last two the rules
// are words, so undecoded lines come with their format.
EventColours GatherEventColours(const std::vector<std::string_view> &lines, const TextFormat *undecoded = nullptr);

// Colours the day cells of the laid-out year that carry an event. Returns
// false when the file is faulty (a record whose month is not a whole number
// from 1 to 12, or a section that never ends): the redraw stops there.
// The lines as for GatherEventColours, with the same result either way.
bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines, const TextFormat *undecoded = nullptr);

} // namespace pc
