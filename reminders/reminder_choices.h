#pragma once

#include "events/rewrite.h"
#include "reminders/reminder_scan.h"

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
LineChange ReminderChoicesChange(std::vector<ReminderLine> list);

} // namespace pc
