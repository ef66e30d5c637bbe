#pragma once

#include "events/event_record.h"
#include "events/text_format.h"

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What the export writes and the import reads back the same way.

// The record's own day, month, year and lead fields, for records whose date
// and alarm alone would not give them back ("05" as a month, a lead of 0).
inline constexpr std::string_view kIcsFieldsProperty = "X-PERPETUAL-CALENDAR-FIELDS";

// The rule of a [moving] record that no recurrence rule can say (Easter and
// the days counted from it), beside its dates of kFirstYear..kLastYear
// written out as RDATEs: "Пасха+49".
inline constexpr std::string_view kIcsRuleProperty = "X-PERPETUAL-CALENDAR-RULE";

// A lead of 0 reminds at every start until the date, a year ahead at most:
// its alarm stands that far before.
inline constexpr int kYearAheadDays = 365;

// The days before the date of the alarm the export writes for a lead, or
// nothing when it writes none (an empty lead or one that is no whole number).
std::optional<int> ExportedAlarmDays(std::string_view lead);

// A TEXT value of RFC 5545 written out: backslash, ";", "," and line feed escaped.
std::string EscapeIcsText(std::string_view text);

// A TEXT value read in. Escapes that RFC 5545 does not define stay as they
// stand; unlike libical, blanks at either end are kept.
std::string UnescapeIcsText(std::string_view text);

// Why memo.ini of the format cannot hold the record as the editor writes
// it (its name, the line's length and encoding); nothing when it can. The
// date is not checked.
std::optional<std::string> RecordFault(const EventRecord &record, bool isPersonal, const TextFormat &format);

// The same for a record line of [once] or [moving] (BuildOnceLine,
// BuildMovingLine) with that name.
std::optional<std::string> DatedRecordFault(std::string_view name, const std::string &line, const TextFormat &format);

// A name as a report echoes it: at most 80 characters, then "…".
std::string ReportedName(std::string_view name);

} // namespace pc
