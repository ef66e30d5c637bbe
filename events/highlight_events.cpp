#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/event_file.h"
#include "events/section_walk.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pc {

namespace {

// What a colouring does, apart from the layout it is done on: each record
// colours every cell of its month whose text equals its Day, so a cell ends
// with the colour of the last such record. That is gathered once per file
// and then laid onto any year's cells. A text equals a day number's text
// only when both are that number's one written form, so the look-up by
// number gives exactly the cells an equality test would.
struct DayColours {
    // 0: no record; otherwise the ColorRole plus one.
    std::uint8_t byDay[YearGrid::kMonths][32] = {};
    std::uint8_t empty[YearGrid::kMonths] = {};
    // Day texts of neither form, which a laid-out year has no cell for.
    std::map<std::string, ColorRole, std::less<>> other[YearGrid::kMonths];
    bool complete = false;

    static std::uint8_t Mark(ColorRole color) { return static_cast<std::uint8_t>(static_cast<int>(color) + 1); }
    static ColorRole RoleOf(std::uint8_t mark) { return static_cast<ColorRole>(mark - 1); }
};

DayColours GatherColours(const std::vector<std::string_view> &lines) {
    DayColours colours;
    const WalkEnd end = SectionFieldWalk(lines, [&colours](const EventFields &record, bool isPersonal) {
        // A fractional month would span two months' cells; treat it as a
        // fault of the file like any other month outside 1..12.
        const std::optional<double> month = ParseNumber(record.Month);
        if (!month || *month != std::floor(*month) || *month < 1 || *month > 12) return false;
        const int month0 = static_cast<int>(*month) - 1;
        const ColorRole color = isPersonal ? ColorRole::Personal : ColorRole::National;
        if (const int number = LaidOutDay(record.Day))
            colours.byDay[month0][number] = DayColours::Mark(color);
        else if (record.Day == kEmptyCell)
            colours.empty[month0] = DayColours::Mark(color);
        else
            colours.other[month0].insert_or_assign(std::string(record.Day), color);
        return true;
    });
    colours.complete = end == WalkEnd::Complete;
    return colours;
}

bool ApplyColours(YearGrid &grid, const DayColours &colours) {
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const int month0 = k / YearGrid::kCellsPerMonth;
        DayCell &cell = grid.days[k];
        std::uint8_t mark = 0;
        if (const int day = LaidOutDay(cell.text))
            mark = colours.byDay[month0][day];
        else if (cell.text == kEmptyCell)
            mark = colours.empty[month0];
        else if (const auto found = colours.other[month0].find(cell.text); found != colours.other[month0].end())
            mark = DayColours::Mark(found->second);
        if (mark != 0) cell.color = DayColours::RoleOf(mark);
    }
    return colours.complete;
}

// Files from this size on are kept between redraws, so that a redraw of
// an unchanged file only reads and compares it: below it a redraw takes a
// few milliseconds anyway; above it the copy would weigh on the memory of
// the largest files the read bounds let in.
constexpr std::size_t kKeptFrom = 512 * 1024;
constexpr std::size_t kKeptUpTo = 8 * 1024 * 1024;

// The last file read by one highlighter and what it colours. It is the
// file's whole content that is compared, not its size or times: a file
// rewritten within one tick of the file system's clock keeps both.
struct KeptFile {
    EventFile bytes;
    DayColours colours;
};

} // namespace

bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines) {
    return ApplyColours(grid, GatherColours(lines));
}

Highlighter FileHighlighter(std::filesystem::path memoPath) {
    return [memoPath = std::move(memoPath), kept = std::make_shared<std::optional<KeptFile>>()](YearGrid &grid) {
        // Colouring looks at nothing but ASCII, which the file's own bytes
        // hold as they are: no decoding. The file is read afresh every
        // time, so a change by another program shows at the next redraw.
        if (!*kept) {
            const EventFile content = ReadEventFile(memoPath, LineText::Undecoded, KeepBytes::Yes);
            if (content.status() != ReadStatus::Ok) return false;
            DayColours colours = GatherColours(content.lines());
            const bool complete = ApplyColours(grid, colours);
            const std::string_view bytes = content.bytes();
            if (bytes.size() >= kKeptFrom && bytes.size() <= kKeptUpTo)
                *kept = KeptFile{DecodeEventFile(std::string(bytes), LineText::NoLines), std::move(colours)};
            return complete;
        }
        EventFile read = ReadEventFile(memoPath, LineText::NoLines);
        if (read.status() != ReadStatus::Ok) return false;
        if ((*kept)->bytes.bytes() == read.bytes()) return ApplyColours(grid, (*kept)->colours);
        const EventFile content = DecodeEventFile(std::string(read.bytes()), LineText::Undecoded);
        if (content.status() != ReadStatus::Ok) {
            kept->reset();
            return false;
        }
        DayColours colours = GatherColours(content.lines());
        const bool complete = ApplyColours(grid, colours);
        if (read.bytes().size() >= kKeptFrom && read.bytes().size() <= kKeptUpTo)
            *kept = KeptFile{std::move(read), std::move(colours)};
        else
            kept->reset();
        return complete;
    };
}

} // namespace pc
