#pragma once

#include "calendar/moving_rule.h"
#include "events/dated_sections.h"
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

// The sections as an entry numbers them: the first two as the record fates
// do, then kOnceSection and kMovingSection.
inline constexpr int kNationalIcsSection = 0;
inline constexpr int kPersonalIcsSection = 1;

// An event of a calendar file as a record of its section: the lead within
// the editor's limits (0–365 in [once] and [moving]) or empty, or the record
// as this program exported it. A [once] record has all the fields, a
// [moving] one its name, lead and rule.
struct IcsEntry {
    EventRecord record;
    int section = kPersonalIcsSection;
    MovingRule rule;  // of [moving]
    std::string note; // what was changed on the way in, e.g. a lead cut to the limit
    std::string uid;  // the event's UID, empty without one
};

// The line the entry becomes in its section.
std::string IcsEntryLine(const IcsEntry &entry);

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

// The events of every calendar in the text that fall on one day. Yearly
// all-day ones go into the section their category names (national or
// personal), without one into personal, or national when nationalByDefault;
// yearly ones on the n-th or last weekday of a month into [moving], as do
// this program's own Easter rules (their dates as RDATEs beside the rule);
// one-off ones into [once], a timed one on its date on this machine's clock
// (a UTC time converted, any other as written), the time said in the note.
// The alarms give the lead in whole days before the date, rounded up; one
// on the day itself gives 1 in the first two sections, where a lead of 0
// means a year ahead, and 0 in the other two. Every event that is not taken
// is refused with the reason. The cost grows with the text's length alone.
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
    std::string missingSection; // with NoSection: a header, or "End [week]" where [once] and [moving] go
    std::string refusal;        // with Refused
    std::vector<IcsEntry> added;
    std::vector<IcsEntry> present; // already in the file with that name and date
    std::vector<IcsRefusal> refused;
};

// Adds the events of the text to memo.ini in one rewrite through the safe
// writer: each new one right after its section's header line, in the
// order of the text, or at the end of [once] or [moving], which are made
// when missing; all of them or, on failure, none. A missing memo.ini is
// first created with the default content. An event is new unless its
// section holds a record of that name and date (or rule); events alike in
// the text are one event unless their UIDs differ.
IcsImport ImportIcs(const std::filesystem::path &memoPath, std::string_view text, bool nationalByDefault);

} // namespace pc
