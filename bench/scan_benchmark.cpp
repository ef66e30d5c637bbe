// Times ScanReminders on generated event files of growing size.
// Usage: scan_benchmark [runs]   (default 21; medians are printed)

#include "bench/event_generator.h"
#include "calendar/calendar.h"
#include "events/store/event_file.h"
#include "reminders/reminder_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // A summer day, where no walk of 30 days leaves the year, and a day
    // late in December, where most walks lay out the following year.
    const pc::Date days[] = {{2024, 6, 15}, {2024, 12, 20}};

    std::printf("%-12s %9s %7s %12s %14s\n", "today", "events", "lines", "median ms", "median us/event");
    for (const pc::Date &today : days) {
        pc::YearGrid shown;
        pc::FillNameTables(shown);
        pc::RedrawYear(shown, std::to_string(today.year), pc::WeekOption::First, today);
        for (const int events : {1000, 10000, 100000}) {
            const std::vector<std::string> file = pc::bench::GenerateEvents(events).lines;
            const std::vector<std::string_view> views = pc::LineViews(file);
            std::vector<double> ms;
            std::size_t found = 0;
            for (int r = 0; r < runs; ++r) {
                pc::YearGrid grid = shown;
                const auto start = std::chrono::steady_clock::now();
                const std::vector<pc::ReminderLine> lines = pc::ScanReminders(grid, views, today.year, today);
                const auto stop = std::chrono::steady_clock::now();
                ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
                found = lines.size();
            }
            const double median = Median(ms);
            std::printf("%04d-%02d-%02d   %9d %7zu %12.3f %14.3f\n", today.year, today.month, today.day, events, found,
                        median, median * 1000.0 / events);
        }
    }
    return 0;
}
