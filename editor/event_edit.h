#pragma once

#include "events/event_record.h"
#include "events/line_change.h"
#include "events/text_format.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// "[personal]" or "[national]", and the end line "End [personal]" or "End [national]".
std::string_view SectionHeader(bool isPersonal);
std::string_view SectionEndLine(bool isPersonal);

// The file holds day and month without leading zeros: one "0" at the front of
// each goes ("07" -> "7", "007" -> "07", "0" -> "").
void ApplyLeadingZeroRule(EventRecord &entry);

// True when the month is 1 to 12, the day 1 to the month's length (February
// always has 29), in the personal section the year 1900 to 2099, and the lead
// empty or 1 to 365. Numbers are plain decimal digits: no sign, blank or point.
bool DateCheck(std::string_view day, std::string_view month, std::string_view year, std::string_view lead,
               bool isPersonal);

// The line to write for an entry into a file of the format, or nothing when
// it is refused: DateCheck fails, or the line would not read back as this
// entry (a name with a "," or one the readers take for a remark, an end or a
// header line, a control character of C0, C1 or DEL, a character the encoding lacks, more
// than 32,767 bytes in the file's encoding).
std::optional<std::string> CheckedEventLine(const EventRecord &entry, bool isPersonal, const TextFormat &format = {});

// As CheckedEventLine without DateCheck: the fields as they stand, for a
// record that the file held before (an import of the program's own export).
std::optional<std::string> CheckedRecordLine(const EventRecord &entry, bool isPersonal, const TextFormat &format = {});

// Whether a file of the format can hold the line as it stands: every
// character in its encoding, at most 32,767 bytes there.
bool LineFitsFile(const std::string &line, const TextFormat &format = {});

// The listing, the search and the three changes below read the file as if
// the [once] and [moving] sections (events/dated_sections.h) were not there:
// their lines are never headers, records or end lines of these sections.

// What reading a section's names found.
struct SectionListing {
    std::vector<std::string> names;      // in file order, duplicates kept
    std::optional<std::string> lastLine; // the last line read; nothing when none was
};

// The names of the records between the section's header line and its end line,
// remark lines and lines beginning with "End" left out. With stopAtAnyEnd the
// names stop at the first line beginning with "End" instead. A file without
// the header or the end line gives what was found up to its last line.
SectionListing ListSectionNames(const std::vector<std::string_view> &lines, bool isPersonal, bool stopAtAnyEnd);
// The same over views of the lines, each name handed over as it is found
// instead of kept; returns the last line read.
std::optional<std::string> ForEachSectionName(const std::vector<std::string_view> &lines, bool isPersonal,
                                              bool stopAtAnyEnd,
                                              const std::function<void(std::string_view name)> &take);

// The search for a chosen name: from the section's header line on, the first
// line whose name matches; it goes on past the end line.
struct ChosenEventSearch {
    bool headerFound = false;
    std::optional<EventRecord> record;   // the matching line's fields
    std::optional<std::string> lastLine; // the last line read after the header
};

ChosenEventSearch FindChosenEvent(const std::vector<std::string_view> &lines, bool isPersonal, std::string_view name);

// Save: within the section (its header line to the first line beginning with
// "End"), every record line named chosenName becomes newLine. With `loaded`,
// the search that loaded the event, it applies only while the same search on
// the current lines finds the same record: another program's change or
// removal of the event is not overwritten.
LineChange ReplaceEventChange(std::string chosenName, bool isPersonal, std::string newLine,
                              std::optional<ChosenEventSearch> loaded = std::nullopt);

// Add: newLine right after the section's first header line. `added` is set
// once it has gone in; it must outlive the rewrite.
LineChange AddEventChange(bool isPersonal, std::string newLine, bool &added);

// Delete: within the section, every record line named chosenName is left
// out; `loaded` as for Save.
LineChange DeleteEventChange(std::string chosenName, bool isPersonal,
                             std::optional<ChosenEventSearch> loaded = std::nullopt);

} // namespace pc
