#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/section_walk.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pc {

namespace {} // namespace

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

bool EventColours::Apply(YearGrid &grid) const {
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const int month0 = k / YearGrid::kCellsPerMonth;
        DayCell &cell = grid.days[k];
        if (const int day = LaidOutDay(cell.text))
            Lay(byDay_[month0][day], cell);
        else if (cell.text == kEmptyCell)
            Lay(empty_[month0], cell);
        else if (const auto found = other_[month0].find(cell.text); found != other_[month0].end())
            Lay(found->second, cell);
    }
    return complete_;
}

EventColours GatherEventColours(const std::vector<std::string_view> &lines) {
    EventColours colours;
    colours.Finish(WalkRecordLines(lines, [&colours](std::string_view line, int, bool isPersonal) {
        const EventFields record = SplitEventLine(line, isPersonal);
        return colours.Add(record, ReadRecordDate(record), isPersonal);
    }));
    return colours;
}

bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines) {
    return GatherEventColours(lines).Apply(grid);
}

} // namespace pc
