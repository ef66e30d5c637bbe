#pragma once

// Plain models of how the readers walk memo.ini, written apart from the code
// under test so that the two can be compared line for line.

#include "calendar/year_grid.h"
#include "events/event_record.h"
#include "events/section_walk.h"

#include <optional>
#include <string>
#include <vector>

namespace pc::fuzz {

struct WalkedRecord {
    EventRecord record;
    bool isPersonal = false;
    int section = 0; // 0 for the first section read, 1 for the second
};

struct ModelWalk {
    std::vector<WalkedRecord> records;
    WalkEnd end = WalkEnd::Complete;
};

// Sections are found by "[" and ended by "End"; remark lines are passed over;
// the second header is looked for from the first section's end line on.
inline ModelWalk WalkModel(const std::vector<std::string> &lines) {
    ModelWalk walk;
    bool isPersonal = false;
    std::size_t from = 0; // where the next header is looked for
    for (int section = 0; section < 2; ++section) {
        std::size_t header = from;
        while (header < lines.size() && !lines[header].starts_with('[')) ++header;
        if (header == lines.size()) {
            walk.end = WalkEnd::FileEnded;
            return walk;
        }
        if (lines[header] == "[national]") isPersonal = false;
        if (lines[header] == "[personal]") isPersonal = true;
        std::size_t k = header + 1;
        for (; k < lines.size() && !lines[k].starts_with("End"); ++k)
            if (!lines[k].starts_with('\''))
                walk.records.push_back({ParseEventLine(lines[k], isPersonal), isPersonal, section});
        if (k == lines.size()) {
            walk.end = WalkEnd::FileEnded;
            return walk;
        }
        from = k;
    }
    return walk;
}

// The first "[week]" line, unless the sections after the two event sections
// ("[once]", "[moving]") begin before it; then the first line from there that
// begins with "F", before the first that begins with "End".
inline std::optional<WeekOption> WeekOptionModel(const std::vector<std::string> &lines) {
    std::size_t week = 0;
    while (week < lines.size() && lines[week] != "[week]") ++week;
    // The end line of the second event section before [week], as the walk finds it.
    std::size_t i = 0;
    for (int section = 0; section < 2 && i < week; ++section) {
        while (i < week && !lines[i].starts_with('[')) ++i;
        ++i;
        while (i < week && !lines[i].starts_with("End")) ++i;
        if (i < week && section == 0) ++i;
    }
    for (std::size_t k = i + 1; k < week; ++k)
        if (lines[k] == "[once]" || lines[k] == "[moving]") return std::nullopt;
    for (std::size_t k = week + 1; k < lines.size() && !lines[k].starts_with("End"); ++k) {
        if (!lines[k].starts_with('F')) continue;
        if (lines[k] == "First") return WeekOption::First;
        if (lines[k] == "Full") return WeekOption::Full;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pc::fuzz
