#pragma once

#include "calendar/year_grid.h"
#include "events/event_record.h"
#include "events/line_cursor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A 64-bit hash of an event line (the standard library's, eight bytes a
// step: a name of megabytes is hashed at each scan and save). Two different
// lines share one with a chance of about 2^-64 a pair: far below any fault
// of the disk, so lines are told apart by it alone.
inline std::uint64_t EventLineHash(std::string_view line) {
    static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "the hash must have 64 bits");
    return std::hash<std::string_view>{}(line);
}

enum class WalkEnd {
    Complete,  // both event sections read to their end markers
    FileEnded, // the file ended before a header or an end marker
    Stopped,   // the step asked to stop
};

// Runs per record; returns false to stop the walk.
using RecordStep = std::function<bool(const EventRecord &record, bool isPersonal)>;

// The walk every reader of the sections shares: the first two lines
// beginning with "[" that follow an end line (or the file's start) open the
// sections, and a line beginning with "End" closes each. Each record line
// (comment and end lines excluded) goes to step(line, section, isPersonal) in
// file order, section being 0 or 1 whatever the headers say; false stops it.
// Inline for a caller that looks at the lines alone, as the reminder save's
// check does at a million records, without the fields split.
template <typename Step> WalkEnd WalkRecordLines(const std::vector<std::string_view> &lines, const Step &step) {
    LineCursor reader(lines);
    bool isPersonal = false;
    for (int section = 0; section < 2; ++section) {
        while (!reader.Current().starts_with('['))
            if (!reader.Next()) return WalkEnd::FileEnded;
        if (reader.Current() == "[national]") isPersonal = false;
        if (reader.Current() == "[personal]") isPersonal = true;
        while (!reader.Current().starts_with("End")) {
            if (!reader.Next()) return WalkEnd::FileEnded;
            const std::string_view line = reader.Current();
            if (line.starts_with('\'') || line.starts_with("End")) continue;
            if (!step(line, section, isPersonal)) return WalkEnd::Stopped;
        }
    }
    return WalkEnd::Complete;
}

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
// "F", before the end of [week]. Nothing when there is none or it is neither
// "First" nor "Full".
std::optional<WeekOption> ReadWeekOption(const std::vector<std::string_view> &lines);

} // namespace pc
