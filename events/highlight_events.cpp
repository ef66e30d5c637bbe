#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/section_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace pc {

namespace {

bool DateBefore(const Date &a, const Date &b) {
    return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day < b.day;
}

bool RuleBefore(const MovingRule &a, const MovingRule &b) {
    const auto key = [](const MovingRule &r) { return std::tuple(r.kind, r.offset, r.ordinal, r.weekday, r.month); };
    return key(a) < key(b);
}

} // namespace

bool EventColours::Add(const EventFields &record, const RecordDate &date, bool isPersonal) {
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
    for (const DatedRecord &record : dated.records) {
        if (record.section == kOnceSection)
            once_.push_back(record.date);
        else
            moving_.push_back(record.rule);
    }
    std::sort(once_.begin(), once_.end(), DateBefore);
    once_.erase(std::unique(once_.begin(), once_.end()), once_.end());
    std::sort(moving_.begin(), moving_.end(), RuleBefore);
    moving_.erase(std::unique(moving_.begin(), moving_.end()), moving_.end());
}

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
        if (cell->color != ColorRole::Personal) cell->color = ColorRole::National;
    }
    const auto first = std::lower_bound(once_.begin(), once_.end(), Date{year, 1, 1}, DateBefore);
    for (auto date = first; date != once_.end() && date->year == year; ++date) {
        if (DayCell *cell = cellAt(*date)) {
            cell->events |= kPersonalEvent;
            cell->color = ColorRole::Personal;
        }
    }
    return true;
}

EventColours GatherEventColours(const std::vector<std::string_view> &lines, const TextFormat *undecoded) {
    EventColours colours;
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
