// Times ScanReminders on generated event files of growing size.
// Usage: scan_benchmark [runs]   (default 21; medians are printed)

#include "calendar/calendar.h"
#include "reminders/reminder_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A fixed linear congruential sequence, so every run and every machine
// scans the same file.
class Sequence {
public:
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_ = 20240615;
};

// Half national, half personal events on dates over the whole year, leads
// 1 to 30; one in eight without a lead and a comment line now and then, as
// in a file kept by hand.
std::vector<std::string> EventFile(int events) {
    static constexpr int kLength[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Sequence random;
    std::vector<std::string> lines = {"Заголовок файла событий", " ", "[national]"};
    auto record = [&](int i, bool personal) {
        if (random.below(50) == 0) lines.push_back("'ремарка");
        const int month = random.below(12) + 1;
        const int day = random.below(kLength[month - 1]) + 1;
        std::string line = (personal ? "День рождения " : "Праздник ") + std::to_string(i) + "," +
                           std::to_string(day) + "," + std::to_string(month) + ",";
        if (personal) line += std::to_string(1930 + random.below(90)) + ",";
        if (random.below(8) != 0) line += std::to_string(random.below(30) + 1);
        lines.push_back(line);
    };
    for (int i = 0; i < events / 2; ++i) record(i, false);
    lines.insert(lines.end(), {"End [national]", " ", "[personal]"});
    for (int i = events / 2; i < events; ++i) record(i, true);
    lines.insert(lines.end(), {"End [personal]", " ", "[week]", "First", "End [week]"});
    return lines;
}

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
        pc::ShowYear(shown, std::to_string(today.year), pc::WeekOption::First, today);
        for (const int events : {1000, 10000, 100000}) {
            const std::vector<std::string> file = EventFile(events);
            std::vector<double> ms;
            std::size_t found = 0;
            for (int r = 0; r < runs; ++r) {
                pc::YearGrid grid = shown;
                const auto start = std::chrono::steady_clock::now();
                const std::vector<pc::ReminderLine> lines = pc::ScanReminders(grid, file, today.year, today);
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
