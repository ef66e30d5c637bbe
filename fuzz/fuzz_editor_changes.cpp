// The editor's line changes (save, add, delete) and its checked new line, run
// over any file content in memory. Byte 0: bit 0 chooses the personal
// section; byte 1: the line whose name is the chosen event; byte 2: the line
// whose "|"-separated parts are the entry's name, day, month, year and lead.
// The rest is the file.

#include "fuzz_support.h"

#include "editor/event_edit.h"
#include "events/dated_sections.h"

using namespace pc;
using namespace pc::fuzz;

namespace {

EventRecord EntryOf(std::string_view text) {
    std::vector<std::string> parts(5);
    std::size_t part = 0;
    for (const char c : text) {
        if (c == '|' && part < 4)
            ++part;
        else
            parts[part] += c;
    }
    return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

// The lines of the [once] and [moving] sections, which the editor passes over
// as if they were not there.
std::vector<bool> DatedLines(const std::vector<std::string> &lines) {
    std::vector<bool> dated(lines.size());
    DatedSectionTracker tracker;
    for (std::size_t i = 0; i < lines.size(); ++i) dated[i] = tracker.Next(lines[i]) != DatedLine::Outside;
    return dated;
}

// The record lines a save or delete acts on: from a line equal to the
// section's header to the next line beginning with "End", remarks and the
// lines of [once] and [moving] excluded, whose name is the chosen one. Every
// such stretch of the file counts.
std::vector<bool> Chosen(const std::vector<std::string> &lines, bool isPersonal, const std::string &name) {
    std::vector<bool> chosen(lines.size());
    const std::vector<bool> dated = DatedLines(lines);
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (dated[i]) continue;
        if (!inside)
            inside = line == SectionHeader(isPersonal);
        else if (line.starts_with("End"))
            inside = false;
        else
            chosen[i] = !line.starts_with('\'') && ParseEventLine(line, isPersonal).Name == name;
    }
    return chosen;
}

std::vector<std::string> Names(const std::vector<std::string> &lines, bool isPersonal) {
    return ListSectionNames(LineViews(lines), isPersonal, true).names;
}

void CheckSave(const std::vector<std::string> &lines, bool isPersonal, const std::string &name,
               const std::string &newLine, bool checked) {
    const std::vector<std::string> out =
        ApplyLineChange(LineViews(lines), ReplaceEventChange(name, isPersonal, newLine));
    const std::vector<bool> chosen = Chosen(lines, isPersonal, name);
    FUZZ_CHECK(out.size() == lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(out[i] == (chosen[i] ? newLine : lines[i]));
    if (!checked) return;
    // The list of names shows the new name where the chosen one stood.
    std::vector<std::string> names = Names(lines, isPersonal);
    for (std::string &listed : names)
        if (listed == name) listed = ParseEventLine(newLine, isPersonal).Name;
    FUZZ_CHECK(Names(out, isPersonal) == names);
}

void CheckDelete(const std::vector<std::string> &lines, bool isPersonal, const std::string &name) {
    const std::vector<std::string> out = ApplyLineChange(LineViews(lines), DeleteEventChange(name, isPersonal));
    const std::vector<bool> chosen = Chosen(lines, isPersonal, name);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!chosen[i]) kept.push_back(lines[i]);
    FUZZ_CHECK(out == kept);
    FUZZ_CHECK(IsSubsequence(out, lines));
    std::vector<std::string> names;
    for (const std::string &listed : Names(lines, isPersonal))
        if (listed != name) names.push_back(listed);
    FUZZ_CHECK(Names(out, isPersonal) == names);
}

void CheckAdd(const std::vector<std::string> &lines, bool isPersonal, const std::string &newLine, bool checked) {
    bool added = true;
    const std::vector<std::string> out = ApplyLineChange(LineViews(lines), AddEventChange(isPersonal, newLine, added));
    std::vector<std::string> expected = lines;
    const std::vector<bool> dated = DatedLines(lines);
    std::size_t header = 0;
    while (header < lines.size() && (dated[header] || lines[header] != SectionHeader(isPersonal))) ++header;
    FUZZ_CHECK(added == (header < lines.size()));
    if (added) expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(header) + 1, newLine);
    FUZZ_CHECK(out == expected);
    if (!checked || !added) return;
    // The new event comes first in its section, and choosing its name finds it.
    const EventRecord record = ParseEventLine(newLine, isPersonal);
    std::vector<std::string> names{record.Name};
    for (const std::string &listed : Names(lines, isPersonal)) names.push_back(listed);
    FUZZ_CHECK(Names(out, isPersonal) == names);
    if (!record.Name.empty()) {
        const ChosenEventSearch search = FindChosenEvent(LineViews(out), isPersonal, record.Name);
        FUZZ_CHECK(search.headerFound && search.record && SameRecord(*search.record, record));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const bool isPersonal = input.byte() & 1;
    const std::size_t nameAt = input.byte();
    const std::size_t entryAt = input.byte();
    const std::string_view file = input.rest();
    const std::vector<std::string> lines = LinesOf(file);
    const TextFormat format = DetectTextFormat(file);
    const std::optional<std::string> bytes = EncodeEventLines(lines, format);
    FUZZ_CHECK(bytes.has_value());

    const std::string name = lines.empty() ? "" : ParseEventLine(lines[nameAt % lines.size()], isPersonal).Name;
    EventRecord entry = EntryOf(lines.empty() ? "" : lines[entryAt % lines.size()]);
    ApplyLeadingZeroRule(entry);

    // A line the editor agrees to write reads back as the entry, and as a record.
    const std::optional<std::string> checked = CheckedEventLine(entry, isPersonal, format);
    if (checked) {
        FUZZ_CHECK(DateCheck(entry.Day, entry.Month, entry.Year, entry.Lead, isPersonal));
        EventRecord expected = entry;
        if (!isPersonal) expected.Year.clear();
        FUZZ_CHECK(SameRecord(ParseEventLine(*checked, isPersonal), expected));
        FUZZ_CHECK(!checked->starts_with('\'') && !checked->starts_with("End") && !checked->starts_with('['));
        // It can be stored in the file's encoding.
        FUZZ_CHECK(EncodeEventLines({*checked}, format).has_value());
    }
    const std::string newLine = checked.value_or(lines.empty() ? "" : lines[entryAt % lines.size()]);

    // No record name holds a comma: saving or deleting such a name changes nothing.
    FUZZ_CHECK(EncodeEventLines(ApplyLineChange(LineViews(lines), ReplaceEventChange(",", isPersonal, newLine)),
                                format) == bytes);
    FUZZ_CHECK(EncodeEventLines(ApplyLineChange(LineViews(lines), DeleteEventChange(",", isPersonal)), format) ==
               bytes);

    CheckSave(lines, isPersonal, name, newLine, checked.has_value());
    CheckDelete(lines, isPersonal, name);
    CheckAdd(lines, isPersonal, newLine, checked.has_value());
    return 0;
}
