#include "events/section_walk.h"

#include "events/dated_sections.h"
#include "events/line_cursor.h"

#include <string_view>

namespace pc {

namespace {

// The shared walk with each record's fields; the step is called as
// step(fields, line, section, isPersonal).
template <typename Step> WalkEnd Walk(const std::vector<std::string_view> &lines, const Step &step) {
    return WalkRecordLines(lines, [&step](std::string_view line, int section, bool isPersonal) {
        return step(SplitEventLine(line, isPersonal), line, section, isPersonal);
    });
}

} // namespace

WalkEnd SectionWalk(const std::vector<std::string_view> &lines, const RecordStep &step) {
    return SectionFieldWalk(
        lines, [&step](const EventFields &fields, bool isPersonal) { return step(CopyFields(fields), isPersonal); });
}

WalkEnd SectionFieldWalk(const std::vector<std::string_view> &lines, const FieldStep &step) {
    return Walk(lines, [&step](const EventFields &fields, std::string_view, int, bool isPersonal) {
        return step(fields, isPersonal);
    });
}

WalkEnd SectionLineWalk(const std::vector<std::string_view> &lines, const LineStep &step) {
    return Walk(lines, [&step](const EventFields &fields, std::string_view line, int section, bool isPersonal) {
        return step({fields, line, section, isPersonal});
    });
}

std::optional<WeekOption> ReadWeekOption(const std::vector<std::string_view> &lines) {
    // [week] is looked for up to the sections that follow it, and its option
    // line up to its end.
    DatedSectionTracker tracker;
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "[week]") {
        tracker.Next(lines[at++]);
        if (tracker.InRegion()) return std::nullopt;
    }
    for (++at; at < lines.size() && !lines[at].starts_with("End"); ++at) {
        if (!lines[at].starts_with('F')) continue;
        if (lines[at] == "First") return WeekOption::First;
        if (lines[at] == "Full") return WeekOption::Full;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pc
