/*
 * Makes the start-up's first reminder scan before the window needs it, and keeps the grid, year
 * and day it ran on. ReadAndScan reads, lays out the year and scans in turn; ReadAndScanAhead
 * wraps that in a future, or leaves only the read to get(). A null scan means the caller still has
 * to scan.
 */
#include "events/store/start_up_scan.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/store/read_ahead.h"
#include "events/section_walk.h"

#include <string>

namespace pc {

StartUpRead ReadAndScan(const std::filesystem::path &memoPath, const Date &today, WeekOption option) {
    StartUpRead read{ReadEventFile(memoPath, LineText::Undecoded), nullptr};
    if (read.file.Status() != ReadStatus::Ok) return read;
    auto scan = std::make_unique<StartUpScan>();
    FillNameTables(scan->before);
    const WeekOption shownOption = ReadWeekOption(read.file.Lines()).value_or(option);
    const std::optional<std::string> shown =
        RedrawYear(scan->before, std::to_string(today.year), shownOption, today, {});
    if (!shown) return read;
    scan->year = static_cast<int>(ParseWholeNumber(*shown).value_or(0));
    scan->today = today;
    // Copied before the scan, which works on `after`, so that `before` still shows the grid it
    // started from.
    scan->after = scan->before;
    scan->lines =
        ScanUndecodedReminders(scan->after, read.file.Lines(), read.file.Format(), scan->year, today, scan->colours);
    read.scan = std::move(scan);
    return read;
}

std::future<StartUpRead> ReadAndScanAhead(const std::filesystem::path &memoPath, const Date &today, WeekOption option) {
    if (!WorthReadingAhead(memoPath))
        return std::async(std::launch::deferred, [memoPath] {
            return StartUpRead{ReadEventFile(memoPath, LineText::Undecoded), nullptr};
        });
    // With both flags the library may defer the work to get() when no thread can be started; async
    // alone would throw.
    return std::async(std::launch::async | std::launch::deferred,
                      [memoPath, today, option] { return ReadAndScan(memoPath, today, option); });
}

} // namespace pc
