/*
 * Turns the shared line walk into three walks that differ in how much of each record the step
 * receives, and looks up the week option on its own. Each walk passes the step's false back down,
 * which ends the walk as Stopped.
 */
#include "events/section_walk.h"

#include "events/line_cursor.h"

#include <string_view>

namespace pc {

namespace {

// The shared walk with each record's fields; the step is called as
// step(fields, line, section, isPersonal).
template <typename Step> WalkEnd Walk(const std::vector<std::string_view> &lines, const Step &step) {
    return WalkRecordLines(lines, [&step](std::string_view line, int section, bool isPersonal) {
        // The split fields are a temporary that lives only until the step returns.
        return step(SplitEventLine(line, isPersonal), line, section, isPersonal);
    });
}

} // namespace

WalkEnd SectionWalk(const std::vector<std::string_view> &lines, const RecordStep &step) {
    // The copy lets a step keep the record after it returns, at the cost of one copy per record.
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
        // The entry refers to the walk's temporary fields, so a step must not store it.
        return step({fields, line, section, isPersonal});
    });
}

std::optional<WeekOption> ReadWeekOption(const std::vector<std::string_view> &lines) {
    LineCursor reader(lines);
    while (reader.Current() != "[week]")
        if (!reader.Next()) return std::nullopt;
    while (!reader.Current().starts_with('F'))
        if (!reader.Next()) return std::nullopt;
    // The first line with "F" decides alone: after "Friday", a later "Full" is not looked at and
    // the result is empty.
    if (reader.Current() == "First") return WeekOption::First;
    if (reader.Current() == "Full") return WeekOption::Full;
    return std::nullopt;
}

} // namespace pc
