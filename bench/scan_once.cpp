// One start-up reminder scan as a whole process, to be timed beside other
// programs doing the same work: reads the event file the way the main
// window's start-up does, lays out the year of the given date, scans, and
// prints the lines, UTF-8, one per line.
// Usage: scan_once FILE YYYY-MM-DD

#include "calendar/calendar.h"
#include "events/store/event_file.h"
#include "events/section_walk.h"
#include "reminders/reminder_scan.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

std::optional<int> Field(std::string_view text, std::size_t digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.size() != digits) return std::nullopt;
    return value;
}

// Only real dates of the calendar's years: the scan itself takes any grid.
std::optional<pc::Date> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Field(text.substr(0, 4), 4);
    const auto month = Field(text.substr(5, 2), 2);
    const auto day = Field(text.substr(8, 2), 2);
    if (!year || !month || !day || *year < 1900 || *year > 2099 || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const int length[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*day > length[*month - 1]) return std::nullopt;
    return pc::Date{*year, *month, *day};
}

} // namespace

int main(int argc, char **argv) {
    const std::optional<pc::Date> today = argc == 3 ? ParseDate(argv[2]) : std::nullopt;
    if (!today) {
        std::fprintf(stderr, "usage: %s FILE YYYY-MM-DD\n", argv[0]);
        return 2;
    }
    // Read the way the program's start-up reads it.
    const pc::EventFile content = pc::ReadEventFile(argv[1]);
    if (content.Status() != pc::ReadStatus::Ok) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }

    // The grid as the start-up leaves it for the scan: the names, then the
    // year shown with the file's week option (event colours play no part).
    pc::YearGrid grid;
    pc::FillNameTables(grid);
    const std::string year = std::to_string(today->year);
    pc::RedrawYear(grid, year, pc::ReadWeekOption(content.Lines()).value_or(pc::WeekOption::First), *today);

    std::string out;
    for (const pc::ReminderLine &line : pc::ScanReminders(grid, content.Lines(), today->year, *today)) {
        out += line.text;
        out += '\n';
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
