#pragma once

#include "events/event_record.h"
#include "events/store/event_store.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The most a calendar file may hold: room for the export of 200,000 events
// (some 320 bytes each); beyond either bound it is refused as a whole.
inline constexpr std::size_t kMaxIcsBytes = 64u * 1024u * 1024u;
inline constexpr std::size_t kMaxIcsEvents = 200000;

// An event of a calendar file as a record of its section: the lead within
// the editor's limits or empty, or the record as this program exported it.
struct IcsEntry {
    EventRecord record;
    bool isPersonal = true;
    std::string note; // what was changed on the way in, e.g. a lead cut to the limit
    std::string uid;  // the event's UID, empty without one
};

// An event that is not taken, and why (UTF-8).
struct IcsRefusal {
    std::string name;
    std::string reason;
};

struct IcsReading {
    bool isCalendar = false;            // false: the text is no iCalendar at all
    std::optional<std::string> refusal; // why the file is refused as a whole
    std::vector<IcsEntry> entries;
    std::vector<IcsRefusal> refused;
};

// The all-day events of every calendar in the text: yearly ones into the
// section their category names (national or personal), without one into
// personal, or national when nationalByDefault; one-off ones as personal
// dates of their year. The alarms give the lead in whole days before the
// date, rounded up; one on the day itself gives 1. Every event that is not
// taken is refused with the reason. The cost grows with the text's length
// alone.
IcsReading ReadIcsEvents(std::string_view text, bool nationalByDefault);

struct IcsImport {
    enum class Status {
        Done,        // written, or nothing new to write
        NotCalendar, // the text is no iCalendar; nothing changed
        Refused,     // the text as a whole is refused (`refusal` says why); nothing changed
        Unreadable,  // memo.ini could not be read; nothing changed
        NoSection,   // a section the events go to has no header line; nothing changed
        WriteFailed, // the rewrite failed; nothing changed
    };
    Status status = Status::Done;
    ReadStatus readStatus = ReadStatus::Ok;
    std::optional<FileError> error;
    std::string missingSection; // with NoSection
    std::string refusal;        // with Refused
    std::vector<IcsEntry> added;
    std::vector<IcsEntry> present; // already in the file with that name and date
    std::vector<IcsRefusal> refused;
};

// Adds the events of the text to memo.ini in one rewrite through the safe
// writer: each new one right after its section's header line, in the
// order of the text; all of them or, on failure, none. A missing memo.ini
// is first created with the default content. An event is new unless its
// section holds a record of that name and date; events alike in the text
// are one event unless their UIDs differ.
IcsImport ImportIcs(const std::filesystem::path &memoPath, std::string_view text, bool nationalByDefault);

} // namespace pc
