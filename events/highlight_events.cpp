#include "events/highlight_events.h"

#include "calendar/number_text.h"
#include "events/section_walk.h"

#include <cmath>

namespace pc {

bool HighlightEvents(YearGrid &grid, const std::vector<std::string> &lines) {
    const WalkEnd end = SectionWalk(lines, [&grid](const EventRecord &record, bool isPersonal) {
        // A fractional month would span two months' cells; treat it as a
        // fault of the file like any other month outside 1..12.
        const std::optional<double> month = ParseNumber(record.Month);
        if (!month || *month != std::floor(*month) || *month < 1 || *month > 12) return false;
        const int m = static_cast<int>(*month);
        const ColorRole color = isPersonal ? ColorRole::Personal : ColorRole::National;
        for (int k = 42 * (m - 1); k < 42 * m; ++k)
            if (grid.days[k].text == record.Day) grid.days[k].color = color;
        return true;
    });
    return end == WalkEnd::Complete;
}

} // namespace pc
