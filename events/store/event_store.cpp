/*
 * Binds one path to the free functions that create, read, rewrite and highlight an event file. The
 * store keeps no content, so two reads in a row may see different files. The three plain reads
 * differ just in the LineText they pass on.
 */
#include "events/store/event_store.h"

#include "events/store/file_highlighter.h"
#include "events/store/file_names.h"
#include "events/store/memo_location.h"
#include "events/store/rewrite.h"

namespace pc {

EventStore EventStore::ForWindow(const std::optional<std::string> &named) {
    return EventStore(named ? std::filesystem::path(*named) : std::filesystem::path(kEventFileName));
}

// A given name wins without a look at whether it exists; DefaultMemoPath() is asked just when
// there is none.
std::optional<EventStore> EventStore::ForCommand(const std::optional<std::string> &named) {
    if (named) return EventStore(*named);
    if (auto found = DefaultMemoPath()) return EventStore(std::move(*found));
    return std::nullopt;
}

EnsureResult EventStore::EnsureDefault() const { return EnsureEventFile(path_); }

EventFile EventStore::ReadTexts() const { return ReadEventFile(path_, LineText::Decoded); }

EventFile EventStore::ReadFields() const { return ReadEventFile(path_, LineText::Undecoded); }

EventFile EventStore::ReadFindings() const { return ReadEventFile(path_, LineText::NoLines); }

std::optional<FileError> EventStore::Rewrite(const LineChange &change, RecordFates *fates) const {
    return RewriteEventFile(path_, change, fates);
}

Highlighter EventStore::RedrawHighlighter() const { return FileHighlighter(path_); }

std::future<StartUpRead> EventStore::ReadAndScanAhead(const Date &today, WeekOption option) const {
    // The pc:: is needed: inside the class the member's own name hides the free function.
    return pc::ReadAndScanAhead(path_, today, option);
}

} // namespace pc
