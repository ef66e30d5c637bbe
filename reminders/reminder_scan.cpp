#include "reminders/reminder_scan.h"

#include "calendar/calendar.h"
#include "calendar/moving_rule.h"
#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/event_record.h"
#include "events/event_text.h"
#include "events/highlight_events.h"
#include "events/section_walk.h"
#include "events/text_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace pc {

namespace {

// Running index of the following year's cell 0: cell 503 of the displayed
// year is always empty and is passed over.
constexpr int kFollowingYear = YearGrid::kDayCells - 1;

// Running index of the following year's cell 503, the last cell there is.
// It is always empty, so the walk ends before it without reading it.
constexpr int kWalkLimit = 2 * (YearGrid::kDayCells - 1);

// The day number of each cell of a laid-out year, 0 for an empty one ("00"):
// the layout writes nothing else, so comparing numbers gives the same answer
// as comparing the texts, without touching a string per step of a walk.
using DayNumbers = std::array<std::int8_t, YearGrid::kDayCells>;

DayNumbers DayNumbersOf(const YearGrid &grid) {
    DayNumbers days{};
    for (int k = 0; k < YearGrid::kDayCells; ++k) days[k] = static_cast<std::int8_t>(LaidOutDay(grid.days[k].text));
    return days;
}

// A listed line, made at its final size: appended piece by piece, a name of
// megabytes would leave the line holding twice its room.
std::string ListLine(std::string_view head, std::string_view name, std::string_view tail) {
    std::string text;
    text.reserve(head.size() + name.size() + tail.size());
    text.append(head).append(name).append(tail);
    return text;
}

class ReminderScan {
public:
    ReminderScan(const YearGrid &grid, int displayedYear)
        : grid_(grid), year_(displayedYear), days_(DayNumbersOf(grid)) {}

    // Today's cell in the displayed year's layout, which the grid holds now.
    bool FindToday(const Date &today) {
        if (today.month < 1 || today.month > YearGrid::kMonths) return false;
        todayText_ = std::to_string(today.day);
        const int last = std::min(YearGrid::kCellsPerMonth * today.month, YearGrid::kDayCells - 1);
        for (int k = YearGrid::kCellsPerMonth * (today.month - 1); k <= last; ++k) {
            if (grid_.days[k].text == todayText_) {
                todayCell_ = k;
                WalkAhead();
                return true;
            }
        }
        return false;
    }

    // What a record gives: the days to its date (0: no such line, as a met
    // cell's count is at least 1) and whether it falls today.
    struct Listed {
        int days = 0;
        bool today = false;
        bool Any() const { return days != 0 || today; }
    };

    // An event's walk goes from the cell after today's, counting the filled
    // cells, until the count equals its lead or its date is met. Every walk
    // passes the same cells, so one pass over them tells where each count is
    // first reached and where each date is first met, and an event's walk
    // comes down to comparing the two.
    Listed Check(const EventFields &event, const RecordDate &date) const {
        const std::optional<double> lead = ParseNumber(event.Lead);
        if (!lead || !date.monthIsNumber) return {};

        Listed listed;
        // A walk that stops at once (a lead of 0 and an empty cell after
        // today, the last day of a month) lists nothing: whether the event
        // is today is for the today test alone to say.
        // Only the layout's own form "1".."31" can equal a cell's text; any
        // other Day gives 0, which no filled cell holds. An empty cell holds
        // no date, although its text "00" could equal a malformed Day.
        if (date.day != 0 && date.month != 0) {
            const Met met = firstMet_[date.month - 1][date.day];
            // Also in the step that reached the lead: an event exactly Lead days ahead is listed.
            if (met.running != 0 && met.running <= StopAt(*lead)) listed.days = met.count;
        }

        // Today's text as found in the displayed year; a walk into the
        // following year must not change what today is.
        listed.today = todayText_ == event.Day && date.month == MonthOfDayCell(todayCell_);
        return listed;
    }

    // The record's lines, from its name and its line as decoded.
    void List(const Listed &listed, std::string_view name, std::string_view line, int section) {
        if (listed.days != 0)
            Append(ListLine(std::to_string(listed.days) + " дней до: ", name, section == 0 ? "." : "!"), line, section);
        if (listed.today) Append(ListLine("Сегодня: ", name, "."), line, section);
    }

    std::vector<ReminderLine> Take() { return std::move(lines_); }

private:
    // Where a date is first met: its running index (0: not before the walk
    // limit) and the count of filled cells up to it.
    struct Met {
        int running = 0;
        int count = 0;
    };

    void WalkAhead() {
        // Day texts depend on the year alone, so the following year is laid
        // out beside the grid, not in it.
        YearGrid next;
        LayOutYear(next, year_ + 1);
        const DayNumbers following = DayNumbersOf(next);
        int count = 0;
        for (int running = todayCell_ + 1; running < kWalkLimit; ++running) {
            const bool displayed = running < kFollowingYear;
            const int cell = displayed ? running : running - kFollowingYear;
            const int number = displayed ? days_[cell] : following[cell];
            if (number != 0) ++count;
            if (firstReached_[count] == 0) firstReached_[count] = running;
            Met &met = firstMet_[MonthOfDayCell(cell) - 1][number];
            if (number != 0 && met.running == 0) met = {running, count};
        }
    }

    // The running index where a walk with this lead stops for its count;
    // past the limit when the count never equals the lead.
    int StopAt(double lead) const {
        if (!(lead >= 0 && lead < kWalkLimit)) return kWalkLimit;
        // Within the range the cast is exact, so it tells a whole number.
        const int whole = static_cast<int>(lead);
        if (whole != lead) return kWalkLimit;
        const int reached = firstReached_[whole];
        return reached == 0 ? kWalkLimit : reached;
    }

    void Append(std::string text, std::string_view line, int section) {
        lines_.push_back({std::move(text), kEveryBoot, section, line});
    }

    const YearGrid &grid_;
    const int year_;
    const DayNumbers days_;
    int todayCell_ = 0;
    std::string todayText_;
    // By count of filled cells: the running index where a walk first has it.
    std::array<int, kWalkLimit> firstReached_{};
    // By month and day number.
    std::array<std::array<Met, 32>, YearGrid::kMonths> firstMet_{};
    std::vector<ReminderLine> lines_;
};

// The lines of the [once] and [moving] records with a lead, after the others
// in file order: each is listed from Lead days before its date to the date
// itself, the days counted by plain date arithmetic. A rule is looked at in
// today's year and the next, for a lead that reaches across the year end.
void ListDatedRecords(const DatedRecords &dated, const Date &today, std::vector<ReminderLine> &out) {
    const long long now = DayNumber(today.year, today.month, today.day);
    for (const DatedRecord &record : dated.records) {
        if (!record.lead) continue;
        const std::string_view tail = record.section == kOnceSection ? "!" : ".";
        const auto list = [&](const Date &date) {
            const long long days = DayNumber(date.year, date.month, date.day) - now;
            if (days < 0 || days > *record.lead) return;
            std::string text = days == 0 ? ListLine("Сегодня: ", record.name, tail)
                                         : ListLine(std::to_string(days) + " дней до: ", record.name, tail);
            out.push_back({std::move(text), kEveryBoot, record.section, record.line});
        };
        if (record.section == kOnceSection) {
            list(record.date);
            continue;
        }
        for (const int year : {today.year, today.year + 1})
            if (const std::optional<Date> date = MovingDate(record.rule, year)) list(*date);
    }
}

// The scan's one walk. decoded(record, line, isPersonal, list) calls
// list(name, line) with the record's name and line as decoded; `colours`,
// when given, takes every record too. `undecoded` is the format of lines
// not decoded, nothing for decoded ones.
template <typename Decoded>
std::vector<ReminderLine> Scan(YearGrid &grid, const std::vector<std::string_view> &lines, int displayedYear,
                               const Date &today, const TextFormat *undecoded, EventColours *colours,
                               const Decoded &decoded) {
    const auto nothingListed = [&] {
        if (colours) *colours = GatherEventColours(lines, undecoded);
        return std::vector<ReminderLine>{};
    };
    // The layout works for four-digit years with a thousands digit of 1 or
    // 2, and the walk lays out the year after too.
    if (displayedYear < 1000 || displayedYear > 2998) return nothingListed();

    LayOutYear(grid, displayedYear);
    ReminderScan scan(grid, displayedYear);
    if (!scan.FindToday(today)) return nothingListed();

    // The first section read gets ".", the second "!", whatever their headers
    // say; a file that ends early gives the lines found so far.
    const WalkEnd end = WalkRecordLines(lines, [&](std::string_view line, int section, bool isPersonal) {
        const EventFields record = SplitEventLine(line, isPersonal);
        if (!colours && record.Lead.empty()) return true;
        const RecordDate date = ReadRecordDate(record);
        if (colours) colours->Add(record, date, isPersonal);
        if (record.Lead.empty()) return true;
        if (const ReminderScan::Listed listed = scan.Check(record, date); listed.Any())
            decoded(record, line, isPersonal,
                    [&](std::string_view name, std::string_view text) { scan.List(listed, name, text, section); });
        return true;
    });
    std::vector<ReminderLine> listed = scan.Take();
    const DatedRecords dated = ReadDatedRecords(lines, undecoded);
    ListDatedRecords(dated, today, listed);
    if (colours) {
        colours->Finish(end);
        colours->AddDated(dated);
    }
    return listed;
}

} // namespace

std::vector<ReminderLine> ScanReminders(YearGrid &grid, const std::vector<std::string_view> &lines, int displayedYear,
                                        const Date &today) {
    return Scan(
        grid, lines, displayedYear, today, nullptr, nullptr,
        [](const EventFields &record, std::string_view line, bool, const auto &list) { list(record.Name, line); });
}

std::vector<ReminderLine> ScanUndecodedReminders(YearGrid &grid, const std::vector<std::string_view> &lines,
                                                 const TextFormat &format, int displayedYear, const Date &today,
                                                 EventColours &colours) {
    return Scan(grid, lines, displayedYear, today, &format, &colours,
                [&format](const EventFields &, std::string_view line, bool isPersonal, const auto &list) {
                    // Commas are ASCII: the decoded line splits where its bytes do.
                    const std::string text = DecodeEventLine(line, format);
                    list(SplitEventLine(text, isPersonal).Name, text);
                });
}

} // namespace pc
