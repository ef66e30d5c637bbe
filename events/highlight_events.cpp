/*
 * Gathers the colours of the event records once, then lays them on the cells of a year's grid.
 * GatherEventColours feeds the first two sections through Add, tells Finish how that walk ended
 * and then adds the dated records. Apply changes only the grid, so one gathered object serves many
 * years. It works in layers whose order decides the colour: the marks by day text, then the moving
 * holidays, then the single dates.
 */
#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/section_walk.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

namespace {

// Each rule there can be as a number below kRuleKeys: the Easter rules by
// their offset (bounded well within a year's days), the weekday rules by
// ordinal, weekday and month; -1 for none of them.
constexpr int kEasterKeys = 2 * 1001;
constexpr int kRuleKeys = 2 * kEasterKeys + 7 * 7 * 12;

// The three ranges follow each other without overlap. An Easter offset of 49 gives 0 + 49 + 1001 =
// 1050 for the Orthodox rule and 3052 for the other; ordinal 5, weekday 7, month 12 gives 4004 +
// (6 * 7 + 6) * 12 + 11 = 4591, the last key below kRuleKeys.
int RuleKey(const MovingRule &rule) {
    if (rule.kind != MovingRule::Kind::Weekday) {
        if (rule.offset <= -kEasterKeys / 2 || rule.offset >= kEasterKeys / 2) return -1;
        return (rule.kind == MovingRule::Kind::OrthodoxEaster ? 0 : kEasterKeys) + rule.offset + kEasterKeys / 2;
    }
    if (rule.ordinal < MovingRule::kLast || rule.ordinal > 5 || rule.weekday < 1 || rule.weekday > 7 ||
        rule.month < 1 || rule.month > 12)
        return -1;
    return 2 * kEasterKeys + ((rule.ordinal + 1) * 7 + rule.weekday - 1) * 12 + rule.month - 1;
}

} // namespace

bool EventColours::Add(const EventFields &record, const RecordDate &date, bool isPersonal) {
    // Once a bad month has been met, later records are refused even if the caller goes on.
    if (stopped_) return false;
    if (date.month == 0) {
        stopped_ = true;
        return false;
    }
    const int month0 = date.month - 1;
    std::uint8_t *mark = nullptr;
    if (date.day != 0)
        mark = &byDay_[month0][date.day];
    else if (record.Day == kEmptyCell)
        mark = &empty_[month0];
    else if (const auto found = other_[month0].find(record.Day); found != other_[month0].end())
        mark = &found->second;
    else
        mark = &other_[month0].emplace(std::string(record.Day), std::uint8_t{0}).first->second;
    *mark = Mark(*mark, isPersonal);
    return true;
}

void EventColours::AddDated(const DatedRecords &dated) {
    // Rules repeat (the same holiday of many names); a date rarely does.
    std::vector<bool> seen(kRuleKeys);
    for (const DatedRecord &record : dated.records) {
        if (record.section == kOnceSection) {
            once_.push_back(record.date);
            continue;
        }
        const int key = RuleKey(record.rule);
        // A rule without a key cannot be looked up in seen, so it is kept each time; a repeat
        // costs time but changes no colour.
        if (key >= 0 && seen[key]) continue;
        if (key >= 0) seen[key] = true;
        moving_.push_back(record.rule);
    }
}

// Cells without a mark are left as they are, and nothing here clears colours from an earlier call,
// so the grid should be freshly laid out.
bool EventColours::Apply(YearGrid &grid) const {
    // The cell of each day of the laid-out year, -1 for a day it lacks.
    std::array<std::array<std::int16_t, 32>, YearGrid::kMonths> cellOf;
    for (auto &month : cellOf) month.fill(-1);
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const int month0 = k / YearGrid::kCellsPerMonth;
        DayCell &cell = grid.days[k];
        if (const int day = LaidOutDay(cell.text)) {
            cellOf[month0][day] = static_cast<std::int16_t>(k);
            Lay(byDay_[month0][day], cell);
        } else if (cell.text == kEmptyCell)
            Lay(empty_[month0], cell);
        else if (const auto found = other_[month0].find(cell.text); found != other_[month0].end())
            Lay(found->second, cell);
    }
    // The marks gathered before the fault are already on the grid at this point; only the dated
    // records are left out.
    if (!complete_) return false;

    const auto cellAt = [&](const Date &date) -> DayCell * {
        const int k = cellOf[date.month - 1][date.day];
        return k < 0 ? nullptr : &grid.days[k];
    };
    const int year = grid.year;
    for (const MovingRule &rule : moving_) {
        const std::optional<Date> date = MovingDate(rule, year);
        DayCell *cell = date ? cellAt(*date) : nullptr;
        if (!cell) continue;
        cell->events |= kNationalEvent;
        // The kind is added even where the personal colour stays, so the cell still knows of the
        // holiday.
        if (cell->color != ColorRole::Personal) cell->color = ColorRole::National;
    }
    // Running after the rules lets a single date take the colour from a moving holiday on the same
    // day.
    for (const Date &date : once_) {
        DayCell *cell = date.year == year ? cellAt(date) : nullptr;
        if (!cell) continue;
        cell->events |= kPersonalEvent;
        cell->color = ColorRole::Personal;
    }
    return true;
}

EventColours GatherEventColours(const std::vector<std::string_view> &lines, const TextFormat *undecoded) {
    EventColours colours;
    // Finish must follow the walk, as it reads the stop that Add may have set; without it Apply
    // would treat the file as faulty.
    colours.Finish(WalkRecordLines(lines, [&colours](std::string_view line, int, bool isPersonal) {
        const EventFields record = SplitEventLine(line, isPersonal);
        return colours.Add(record, ReadRecordDate(record), isPersonal);
    }));
    colours.AddDated(ReadDatedRecords(lines, undecoded));
    return colours;
}

bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines, const TextFormat *undecoded) {
    return GatherEventColours(lines, undecoded).Apply(grid);
}

} // namespace pc
