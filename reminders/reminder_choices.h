#pragma once

#include "events/line_change.h"
#include "reminders/reminder_scan.h"

#include <memory>
#include <vector>

namespace pc {

// The change that writes the reminder choices back as new leads: an event
// line of either section whose name a listed line carries is rebuilt with
// the lead its choice gives. Days-left lines ending in "!" apply to the
// personal section, lines ending in "." to the national one; when several
// listed lines name one event, the last decides. A section runs from its
// header to an end line or the next "[national]", "[personal]" or "[week]";
// an event whose name begins with "[" is one of its records. Everything outside the two
// event sections, headers, end markers and remarks is written back as read.
//
// The lines of the [once] and [moving] sections (events/dated_sections.h)
// are never records of those two, whatever they hold. A listed line of
// section kOnceSection or kMovingSection changes only the record of that
// section whose line it was made from, found by its hash: its lead becomes
// what the choice gives (a next day's lead must stay within 0–365, or the
// record stays), every other field as written.
//
// Its `applies` refuses the save when a line the scan made names a record
// that no longer stands, exactly as read, in the section it came from: another
// program changed or removed it since. Lines made otherwise are not checked.
// Work and memory grow linearly with the file and the list.
LineChange ReminderChoicesChange(std::vector<ReminderLine> list);
// The same over a list shared with its owner, which is not copied.
LineChange SharedReminderChoicesChange(std::shared_ptr<const std::vector<ReminderLine>> list);

// Points the lines at the records as this program's own rewrite left them,
// so that the save's check takes that write for the file as it stands: a
// changed record is looked for by its new line, a removed one no more.
void FollowOwnWrite(std::vector<ReminderLine> &list, const RecordFates &fates);

} // namespace pc
