#pragma once

#include "calendar/year_grid.h"
#include "events/event_record.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class WalkEnd {
    Complete,  // both event sections read to their end markers
    FileEnded, // the file ended before a header or an end marker
    Stopped,   // the step asked to stop
};

// Runs per record; returns false to stop the walk.
using RecordStep = std::function<bool(const EventRecord &record, bool isPersonal)>;

// Walks the first two sections of the file, giving each record line (comment
// and end lines excluded) to the step in file order.
WalkEnd SectionWalk(const std::vector<std::string_view> &lines, const RecordStep &step);

// The same walk with each record's fields as views into its line, valid while
// the step runs: nothing is copied per record.
using FieldStep = std::function<bool(const EventFields &fields, bool isPersonal)>;
WalkEnd SectionFieldWalk(const std::vector<std::string_view> &lines, const FieldStep &step);

// The same walk telling also the record's line as read and which of the two
// sections walked holds it (0 or 1, whatever their headers say).
struct SectionEntry {
    const EventFields &fields;
    std::string_view line;
    int section;
    bool isPersonal;
};
using LineStep = std::function<bool(const SectionEntry &record)>;
WalkEnd SectionLineWalk(const std::vector<std::string_view> &lines, const LineStep &step);

// The option line of [week]: the first line after "[week]" that begins with
// "F". Nothing when there is none or it is neither "First" nor "Full".
std::optional<WeekOption> ReadWeekOption(const std::vector<std::string_view> &lines);

} // namespace pc
