#include "events/highlight_events.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/store/event_file.h"
#include "events/section_walk.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pc {

namespace {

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
    EventColours colours;
};

} // namespace

bool EventColours::add(const EventFields &record, const RecordDate &date, bool isPersonal) {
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

bool EventColours::apply(YearGrid &grid) const {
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
    colours.finish(WalkRecordLines(lines, [&colours](std::string_view line, int, bool isPersonal) {
        const EventFields record = SplitEventLine(line, isPersonal);
        return colours.add(record, ReadRecordDate(record), isPersonal);
    }));
    return colours;
}

bool HighlightEvents(YearGrid &grid, const std::vector<std::string_view> &lines) {
    return GatherEventColours(lines).apply(grid);
}

Highlighter FileHighlighter(std::filesystem::path memoPath) {
    return [memoPath = std::move(memoPath), kept = std::make_shared<std::optional<KeptFile>>()](YearGrid &grid) {
        // Colouring looks at nothing but ASCII, which the file's own bytes
        // hold as they are: no decoding. The file is read afresh every
        // time, so a change by another program shows at the next redraw.
        if (!*kept) {
            const EventFile content = ReadEventFile(memoPath, LineText::Undecoded, KeepBytes::Yes);
            if (content.status() != ReadStatus::Ok) return false;
            EventColours colours = GatherEventColours(content.lines());
            const bool complete = colours.apply(grid);
            const std::string_view bytes = content.bytes();
            if (bytes.size() >= kKeptFrom && bytes.size() <= kKeptUpTo)
                *kept = KeptFile{DecodeEventFile(std::string(bytes), LineText::NoLines), std::move(colours)};
            return complete;
        }
        EventFile read = ReadEventFile(memoPath, LineText::NoLines);
        if (read.status() != ReadStatus::Ok) return false;
        if ((*kept)->bytes.bytes() == read.bytes()) return (*kept)->colours.apply(grid);
        const EventFile content = DecodeEventFile(std::string(read.bytes()), LineText::Undecoded);
        if (content.status() != ReadStatus::Ok) {
            kept->reset();
            return false;
        }
        EventColours colours = GatherEventColours(content.lines());
        const bool complete = colours.apply(grid);
        if (read.bytes().size() >= kKeptFrom && read.bytes().size() <= kKeptUpTo)
            *kept = KeptFile{std::move(read), std::move(colours)};
        else
            kept->reset();
        return complete;
    };
}

} // namespace pc
