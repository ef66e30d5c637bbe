#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/event_file.h"
#include "events/section_walk.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace pc {

namespace {

// Which of a month's cells hold a given text, found once per colouring:
// each record then reaches its cells directly instead of comparing its Day
// with every cell of the month. A text equals a day number's text only when
// both are that number's one written form, so the sets give exactly the
// cells an equality test would.
class DayCells {
    static_assert(YearGrid::kCellsPerMonth <= 64, "a month's cells are the bits of one word");

public:
    explicit DayCells(const YearGrid &grid) : grid_(grid) {
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            const int month0 = k / YearGrid::kCellsPerMonth;
            const std::uint64_t bit = std::uint64_t{1} << (k % YearGrid::kCellsPerMonth);
            const std::string &text = grid.days[k].text;
            if (const int day = LaidOutDay(text))
                byDay_[month0][day] |= bit;
            else if (text == kEmptyCell)
                empty_[month0] |= bit;
            else
                other_[month0] |= bit;
        }
    }

    // Bit b stands for cell kCellsPerMonth * month0 + b.
    std::uint64_t Matching(int month0, std::string_view day) const {
        std::uint64_t cells = 0;
        if (const int number = LaidOutDay(day))
            cells = byDay_[month0][number];
        else if (day == kEmptyCell)
            cells = empty_[month0];
        // Texts of neither form are compared one by one.
        for (std::uint64_t rest = other_[month0]; rest != 0; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            if (grid_.days[YearGrid::kCellsPerMonth * month0 + bit].text == day) cells |= std::uint64_t{1} << bit;
        }
        return cells;
    }

private:
    const YearGrid &grid_;
    std::uint64_t byDay_[YearGrid::kMonths][32] = {};
    std::uint64_t empty_[YearGrid::kMonths] = {};
    std::uint64_t other_[YearGrid::kMonths] = {};
};

} // namespace

bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines) {
    // Colouring changes no text, so the sets hold for the whole walk.
    const DayCells dayCells(grid);
    const WalkEnd end = SectionFieldWalk(lines, [&grid, &dayCells](const EventFields &record, bool isPersonal) {
        // A fractional month would span two months' cells; treat it as a
        // fault of the file like any other month outside 1..12.
        const std::optional<double> month = ParseNumber(record.Month);
        if (!month || *month != std::floor(*month) || *month < 1 || *month > 12) return false;
        const int month0 = static_cast<int>(*month) - 1;
        const ColorRole color = isPersonal ? ColorRole::Personal : ColorRole::National;
        for (std::uint64_t cells = dayCells.Matching(month0, record.Day); cells != 0; cells &= cells - 1)
            grid.days[YearGrid::kCellsPerMonth * month0 + std::countr_zero(cells)].color = color;
        return true;
    });
    return end == WalkEnd::Complete;
}

Highlighter FileHighlighter(std::filesystem::path memoPath) {
    return [memoPath = std::move(memoPath)](YearGrid &grid) {
        // Colouring looks at nothing but ASCII, which the file's own bytes
        // hold as they are: no decoding.
        const EventFile content = ReadEventFile(memoPath, LineText::Undecoded);
        return content.status() == ReadStatus::Ok && HighlightEvents(grid, content.lines());
    };
}

} // namespace pc
