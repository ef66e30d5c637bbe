#include "editor/event_edit.h"

#include "events/control_characters.h"
#include "events/cp1251.h"
#include "events/dated_sections.h"

#include <array>
#include <functional>
#include <memory>

namespace pc {

namespace {

// 32,767 characters of the code page, one byte each; a UTF-8 file gets as
// many bytes.
constexpr std::size_t kMaxLineBytes = 32767;

// A field as a whole number; nothing unless it is one or more decimal digits.
// Values past the six digits any limit here needs all read as 999999.
std::optional<int> PlainNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value > 99999 ? 999999 : value * 10 + (c - '0');
    }
    return value;
}

bool InRange(std::string_view text, int low, int high) {
    const auto value = PlainNumber(text);
    return value && *value >= low && *value <= high;
}

// Whether the line is one of the [once] and [moving] sections, which the
// editor neither lists nor changes: it reads the file as if they were not there.
bool IsDatedLine(DatedSectionTracker &tracker, std::string_view line) {
    return tracker.Next(line) != DatedLine::Outside;
}

// Saving and deleting touch only the lines of the current section, from its
// header line to its end marker.
struct SectionState {
    bool inside = false;
    DatedSectionTracker tracker;

    // True for a record line of the section named `name`; moves past headers and end markers.
    bool Matches(std::string_view line, bool isPersonal, const std::string &name) {
        if (IsDatedLine(tracker, line)) return false;
        if (!inside) {
            inside = line == SectionHeader(isPersonal);
            return false;
        }
        if (line.starts_with("End")) {
            inside = false;
            return false;
        }
        return !line.starts_with('\'') && SplitEventLine(line, isPersonal).Name == name;
    }
};

LineChange MatchingChange(std::string chosenName, bool isPersonal, std::optional<std::string> replacement,
                          std::optional<ChosenEventSearch> loaded) {
    auto state = std::make_shared<SectionState>();
    LineChange change;
    // One pass over the lines, as the load made it; the last line read may
    // differ, as lines elsewhere may have come or gone.
    if (loaded)
        change.applies = [name = chosenName, isPersonal,
                          loaded = std::move(*loaded)](const std::vector<std::string_view> &lines) {
            const ChosenEventSearch now = FindChosenEvent(lines, isPersonal, name);
            return now.headerFound == loaded.headerFound && now.record == loaded.record;
        };
    change.each = [state, name = std::move(chosenName), isPersonal,
                   replacement = std::move(replacement)](std::string_view line, std::vector<std::string> &out) {
        if (!state->Matches(line, isPersonal, name))
            out.emplace_back(line);
        else if (replacement)
            out.push_back(*replacement);
    };
    return change;
}

} // namespace

std::string_view SectionHeader(bool isPersonal) { return isPersonal ? "[personal]" : "[national]"; }

std::string_view SectionEndLine(bool isPersonal) { return isPersonal ? "End [personal]" : "End [national]"; }

void ApplyLeadingZeroRule(EventRecord &entry) {
    for (std::string *field : {&entry.Day, &entry.Month})
        if (field->starts_with('0')) field->erase(0, 1);
}

bool DateCheck(std::string_view day, std::string_view month, std::string_view year, std::string_view lead,
               bool isPersonal) {
    static constexpr std::array<int, 12> kMonthLength{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto monthNumber = PlainNumber(month);
    if (!monthNumber || *monthNumber < 1 || *monthNumber > 12) return false;
    if (!InRange(day, 1, kMonthLength[*monthNumber - 1])) return false;
    if (isPersonal && !InRange(year, 1900, 2099)) return false;
    return lead.empty() || InRange(lead, 1, 365);
}

std::optional<std::string> CheckedEventLine(const EventRecord &entry, bool isPersonal, const TextFormat &format) {
    if (!DateCheck(entry.Day, entry.Month, entry.Year, entry.Lead, isPersonal)) return std::nullopt;
    return CheckedRecordLine(entry, isPersonal, format);
}

std::optional<std::string> CheckedRecordLine(const EventRecord &entry, bool isPersonal, const TextFormat &format) {
    const std::string &name = entry.Name;
    if (name.find(',') != std::string::npos || name.starts_with('\'') || name.starts_with("End") ||
        name.starts_with('['))
        return std::nullopt;
    if (HoldsControlCharacter(name)) return std::nullopt;
    std::string line = BuildEventLine(entry, isPersonal);
    if (!LineFitsFile(line, format)) return std::nullopt;
    return line;
}

bool LineFitsFile(const std::string &line, const TextFormat &format) {
    if (format.encoding != TextEncoding::Cp1251) return IsValidUtf8(line) && line.size() <= kMaxLineBytes;
    const auto encoded = EncodeCp1251(line);
    return encoded && encoded->size() <= kMaxLineBytes;
}

namespace {

// The last line is kept as a view and copied once at the end: a line of
// megabytes is not copied for every line after it.
std::optional<std::string> EachSectionName(const std::vector<std::string_view> &lines, bool isPersonal,
                                           bool stopAtAnyEnd, const std::function<void(std::string_view name)> &take) {
    std::optional<std::string_view> lastLine;
    const std::string_view header = SectionHeader(isPersonal), endLine = SectionEndLine(isPersonal);
    DatedSectionTracker tracker;
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (IsDatedLine(tracker, lines[i])) continue;
        lastLine = lines[i];
        if (lines[i] == header) break;
    }
    for (++i; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (IsDatedLine(tracker, line)) continue;
        lastLine = line;
        if (stopAtAnyEnd ? line.starts_with("End") : line == endLine) break;
        if (!line.starts_with('\'') && !line.starts_with("End")) take(SplitEventLine(line, isPersonal).Name);
    }
    return lastLine ? std::optional<std::string>(*lastLine) : std::nullopt;
}

} // namespace

SectionListing ListSectionNames(const std::vector<std::string_view> &lines, bool isPersonal, bool stopAtAnyEnd) {
    SectionListing listing;
    listing.lastLine = EachSectionName(lines, isPersonal, stopAtAnyEnd,
                                       [&listing](std::string_view name) { listing.names.emplace_back(name); });
    return listing;
}

std::optional<std::string> ForEachSectionName(const std::vector<std::string_view> &lines, bool isPersonal,
                                              bool stopAtAnyEnd, const std::function<void(std::string_view)> &take) {
    return EachSectionName(lines, isPersonal, stopAtAnyEnd, take);
}

ChosenEventSearch FindChosenEvent(const std::vector<std::string_view> &lines, bool isPersonal, std::string_view name) {
    ChosenEventSearch search;
    DatedSectionTracker tracker;
    std::size_t i = 0;
    while (i < lines.size() && (IsDatedLine(tracker, lines[i]) || lines[i] != SectionHeader(isPersonal))) ++i;
    if (i == lines.size()) return search;
    search.headerFound = true;
    // An empty name is never searched for: the empty working name already equals it.
    if (name.empty()) return search;
    for (++i; i < lines.size(); ++i) {
        if (IsDatedLine(tracker, lines[i])) continue;
        search.lastLine = lines[i];
        const EventFields fields = SplitEventLine(lines[i], isPersonal);
        if (fields.Name == name) {
            search.record = CopyFields(fields);
            break;
        }
    }
    return search;
}

LineChange ReplaceEventChange(std::string chosenName, bool isPersonal, std::string newLine,
                              std::optional<ChosenEventSearch> loaded) {
    return MatchingChange(std::move(chosenName), isPersonal, std::move(newLine), std::move(loaded));
}

LineChange DeleteEventChange(std::string chosenName, bool isPersonal, std::optional<ChosenEventSearch> loaded) {
    return MatchingChange(std::move(chosenName), isPersonal, std::nullopt, std::move(loaded));
}

LineChange AddEventChange(bool isPersonal, std::string newLine, bool &added) {
    added = false;
    LineChange change;
    auto tracker = std::make_shared<DatedSectionTracker>();
    change.each = [&added, isPersonal, newLine = std::move(newLine), tracker](std::string_view line,
                                                                              std::vector<std::string> &out) {
        out.emplace_back(line);
        if (!IsDatedLine(*tracker, line) && !added && line == SectionHeader(isPersonal)) {
            out.push_back(newLine);
            added = true;
        }
    };
    return change;
}

} // namespace pc
