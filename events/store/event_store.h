#pragma once

#include "calendar/calendar.h"
#include "events/event_text.h"
#include "events/line_change.h"
#include "events/store/event_file.h"
#include "events/store/file_error.h"
#include "events/store/start_up_scan.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>

namespace pc {

// One event file on disk, and the only way the rest of the program finds,
// reads, creates and rewrites it. A caller says what it needs; how the file
// is read for that (decoded or not, its bytes kept, read ahead) is the
// store's choice.
class EventStore {
public:
    explicit EventStore(std::filesystem::path memoPath) : path_(std::move(memoPath)) {}

    // The file a window works on: the one named, else memo.ini in the folder
    // it was started in.
    static EventStore ForWindow(const std::optional<std::string> &named);
    // The file a terminal command works on: the one named, else memo.ini here
    // when there is one, else the menu entry's. Nothing when none is to be
    // had (no HOME).
    static std::optional<EventStore> ForCommand(const std::optional<std::string> &named);

    const std::filesystem::path &Path() const { return path_; }

    // Writes the default content when nothing of that name exists (and puts
    // a cut write right first); never replaces what is there.
    EnsureResult EnsureDefault() const;

    // The records as texts, decoded: for what shows or edits names.
    EventFile ReadTexts() const;
    // The records with only their ASCII fields to be trusted as text (the
    // names left undecoded): for colouring, the scan and the week option.
    EventFile ReadFields() const;
    // No lines at all: only the status and what was found beside the file.
    EventFile ReadFindings() const;

    // Rewrites the file through its change; see RewriteEventFile.
    std::optional<FileError> Rewrite(const LineChange &change, RecordFates *fates = nullptr) const;

    // A redraw's highlighter, reading the file afresh each time.
    Highlighter RedrawHighlighter() const;

    // The start-up's read and scan, on a thread of its own when the file is
    // large enough to repay one; see ReadAndScanAhead.
    std::future<StartUpRead> ReadAndScanAhead(const Date &today, WeekOption option) const;

private:
    std::filesystem::path path_;
};

} // namespace pc
