#pragma once

#include "events/text_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A national holiday has no year of its own: it starts in this one, a leap
// year, so that 29 February exists.
inline constexpr int kNationalIcsYear = 2000;

// The moment of the export (UTC), for DTSTAMP.
struct IcsStamp {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A line of an event section that is not exported, and why (UTF-8).
struct LeftOutLine {
    std::string line;
    std::string reason;
};

struct IcsExport {
    std::string text; // the calendar, UTF-8 with CR LF
    int events = 0;
    std::vector<LeftOutLine> leftOut;
    // False when a section never ended: what the file held up to there is exported.
    bool complete = true;
};

// Both event sections of the decoded file as yearly all-day events, then
// [once] as one-off ones and [moving] as yearly ones by their weekday rule
// (RRULE with BYDAY) or, for an Easter rule, which no recurrence rule can
// say, its dates of kFirstYear..kLastYear (DTSTART the first, RDATE the
// rest) with the rule in kIcsRuleProperty: the lines the calendar's readers
// see, those it would not show or an import into a file of the format would
// not take back left out. The import of the text gives every record back:
// those of the first two sections as they stand, the others as the same
// records (a rule in its own spelling).
IcsExport ExportIcs(const std::vector<std::string_view> &lines, const IcsStamp &stamp, const TextFormat &format = {});

// The UID of a record: the same from one export to the next as long as the
// section, the name and the date stay; the second and later alike records
// of a section get their occurrence in it.
std::string IcsUid(bool isPersonal, std::string_view name, int day, int month, int year, int occurrence = 1);

} // namespace pc
