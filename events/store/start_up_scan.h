#pragma once

#include "calendar/year_grid.h"
#include "events/store/event_file.h"
#include "events/highlight_events.h"
#include "reminders/reminder_scan.h"

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace pc {

// The start-up's reminder scan made before the window asked for it, with
// what it ran on: a window takes it only when its own grid, year and day are
// the same where it would scan.
struct StartUpScan {
    YearGrid before; // as the scan found it: the year laid out, today marked
    int year = 0;
    Date today;
    YearGrid after; // as the scan left it
    std::vector<ReminderLine> lines;
    EventColours colours;
};

// memo.ini as the start-up reads it (undecoded), and the scan of its first
// redraw when one was made (on the heap: two grids are some 50 KiB).
struct StartUpRead {
    EventFile file;
    std::unique_ptr<StartUpScan> scan;
};

// Reads memo.ini, then does what the start-up does up to its scan: today's
// year laid out on a grid with the name tables filled, with the file's week
// option or `option` when it names none, and the scan of that year. No scan
// when the file could not be read.
StartUpRead ReadAndScan(const std::filesystem::path &memoPath, const Date &today, WeekOption option);

// The same, started now on a thread of its own when the file is large enough
// to repay one (made by the caller's get() when no thread can be had). A
// smaller file is only read, by get(): the caller's own scan comes as soon.
std::future<StartUpRead> ReadAndScanAhead(const std::filesystem::path &memoPath, const Date &today, WeekOption option);

} // namespace pc
