// The rewrite's line changes of the main and reminder windows, run over any
// file content in memory. Bytes 0-1: the displayed year, 1900..2099; byte 2:
// today's month, 1..12; byte 3: today's day, 1..31; bytes 4-7: two bits of
// choice per reminder line (0 every boot, 1 and 3 next day, 2 no reminder);
// byte 8: bit 0 adds the file's own lines holding ":" to the reminder list,
// bit 1 a days-left line for each line of [once] and [moving] as a scan
// would make it, the count from the line's index. The rest is the file.

#include "fuzz_support.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/section_walk.h"
#include "events/week_option_change.h"
#include "reminders/reminder_choices.h"
#include "reminders/reminder_scan.h"

using namespace pc;
using namespace pc::fuzz;

namespace {

std::string OptionText(WeekOption option) { return option == WeekOption::First ? "First" : "Full"; }

// Where each line stands for [once] and [moving].
std::vector<DatedLine> DatedKinds(const std::vector<std::string> &lines) {
    std::vector<DatedLine> kinds;
    DatedSectionTracker tracker;
    for (const std::string &line : lines) kinds.push_back(tracker.Next(line));
    return kinds;
}

// The option line is the first line after the first "[week]" that begins
// with "F", unless a line beginning with "End" comes first; without one the
// option goes right after "[week]". A file without "[week]" before the
// [once] or [moving] sections gets a block before them, else at the end.
std::vector<std::string> WeekOptionModel(std::vector<std::string> lines, WeekOption option) {
    const std::string text = OptionText(option);
    const std::vector<DatedLine> kinds = DatedKinds(lines);
    std::size_t week = 0;
    while (week < lines.size() && lines[week] != "[week]") {
        if (kinds[week] == DatedLine::OnceHeader || kinds[week] == DatedLine::MovingHeader) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(week), {"[week]", text, "End [week]", " "});
            return lines;
        }
        ++week;
    }
    if (week == lines.size()) {
        for (const char *line : {" ", "[week]"}) lines.emplace_back(line);
        lines.push_back(text);
        lines.emplace_back("End [week]");
        return lines;
    }
    std::size_t k = week + 1;
    while (k < lines.size() && !lines[k].starts_with('F') && !lines[k].starts_with("End")) ++k;
    if (k < lines.size() && lines[k].starts_with('F'))
        lines[k] = text;
    else
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(week) + 1, text);
    return lines;
}

// True when a line beginning with "End" stands between the first "[week]"
// and the first line after it that begins with "F".
bool OptionLinePastEnd(const std::vector<std::string> &lines) {
    std::size_t k = 0;
    while (k < lines.size() && lines[k] != "[week]") ++k;
    bool ended = false;
    for (; k < lines.size() && !lines[k].starts_with('F'); ++k) ended = ended || lines[k].starts_with("End");
    return ended && k < lines.size();
}

void CheckWeekOption(const std::vector<std::string> &lines, std::string_view file, WeekOption option) {
    const std::vector<std::string> out = ApplyLineChange(LineViews(lines), WeekOptionChange(option));
    FUZZ_CHECK(out == WeekOptionModel(lines, option));
    // What is stored is what the next start reads.
    FUZZ_CHECK(ReadWeekOption(LineViews(out)) == option);

    // Storing the option the next start reads anyway, in a file that comes
    // back byte for byte (one kind of line end throughout, no invalid UTF-8
    // after a byte-order mark), gives the same bytes; unless that option line
    // stands past the block's end line, where the change puts one after "[week]".
    const TextFormat format = DetectTextFormat(file);
    if (ReadWeekOption(LineViews(lines)) == option && EncodeEventLines(lines, format) == file &&
        !OptionLinePastEnd(lines))
        FUZZ_CHECK(EncodeEventLines(out, format) == std::string(file));
}

struct SectionLine {
    bool eventLine = false;
    bool isPersonal = false;
    int datedSection = 0; // kOnceSection or kMovingSection for a record line there
};

// Where each line stands for the reminder save: record lines are those inside
// "[national]" or "[personal]" up to another of the three headers or an end
// line, remarks excluded; the lines of [once] and [moving] are none of them,
// and do not move the walk.
std::vector<SectionLine> EventLines(const std::vector<std::string> &lines) {
    std::vector<SectionLine> where;
    const std::vector<DatedLine> kinds = DatedKinds(lines);
    bool inSection = false;
    bool isPersonal = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (kinds[i] != DatedLine::Outside) {
            SectionLine dated;
            if (!line.starts_with('\'') && kinds[i] == DatedLine::OnceRecord) dated.datedSection = kOnceSection;
            if (!line.starts_with('\'') && kinds[i] == DatedLine::MovingRecord) dated.datedSection = kMovingSection;
            where.push_back(dated);
            continue;
        }
        if (line == "[national]" || line == "[personal]") {
            inSection = true;
            isPersonal = line == "[personal]";
            where.push_back({});
            continue;
        }
        if (line == "[week]" || line.starts_with("End")) inSection = false;
        where.push_back({inSection && !line.starts_with('\''), isPersonal});
    }
    return where;
}

bool IsWholeNumberText(const std::string &text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    return i < text.size() && text.find_first_not_of("0123456789", i) == std::string::npos;
}

// The name a list line carries: from two characters after its first ":" up
// to its last character.
std::string ListedName(const std::string &text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 2 >= text.size()) return {};
    return text.substr(colon + 2, text.size() - colon - 3);
}

bool IsDatedListed(const ReminderLine &listed) {
    return listed.section == kOnceSection || listed.section == kMovingSection;
}

std::optional<long long> ListedCount(const ReminderLine &listed) {
    return ParseWholeNumber(std::string_view(listed.text).substr(0, listed.text.find(' ')));
}

// A [once] or [moving] record's line after the save: the last list line of
// its section made from this very line, ending in "!" or ".", decides; next
// day needs a count, and a lead it gives outside 0–365 keeps the line. A
// changed line is the record's fields before the lead, then the new lead.
std::string DatedSaveModel(const std::string &line, int section, const std::vector<ReminderLine> &list) {
    const std::optional<DatedRecord> record = ParseDatedRecord(line, section);
    if (!record) return line;
    std::optional<std::optional<int>> lead;
    for (const ReminderLine &listed : list) {
        if (listed.text.empty()) break;
        if (listed.section != section || listed.eventLineHash != EventLineHash(line)) continue;
        if (listed.text.back() != '!' && listed.text.back() != '.') continue;
        if (listed.choice == kEveryBoot) {
            lead = record->lead;
        } else if (listed.choice == kNextDay) {
            const auto count = ListedCount(listed);
            if (!count) continue;
            lead = *count >= 1 && *count - 1 <= kMaxDatedLead ? std::optional<int>(int(*count - 1)) : record->lead;
        } else {
            lead = std::optional<int>();
        }
    }
    if (!lead || *lead == record->lead) return line;
    // The fields before the lead: four of a [once] record, two of a [moving] one.
    std::size_t end = 0;
    int commas = 0;
    while (end < line.size() && !(line[end] == ',' && ++commas == (section == kOnceSection ? 4 : 2))) ++end;
    return line.substr(0, end) + ',' + (*lead ? std::to_string(**lead) : "");
}

// The save as the reminder window describes it: for each record line, the
// last list line (up to the first empty one) that names it, ends as its
// section wants ("!" personal, "." national) and, for "next day", starts
// with a count, gives the new lead; the line is rebuilt from its fields.
// Lines listed from [once] and [moving] are for those sections alone.
std::vector<std::string> ReminderSaveModel(const std::vector<std::string> &lines,
                                           const std::vector<ReminderLine> &list) {
    std::vector<std::string> out = lines;
    const std::vector<SectionLine> where = EventLines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (where[i].datedSection) out[i] = DatedSaveModel(lines[i], where[i].datedSection, list);
        if (!where[i].eventLine) continue;
        const bool personal = where[i].isPersonal;
        const EventRecord record = ParseEventLine(lines[i], personal);
        std::optional<std::string> lead;
        for (const ReminderLine &listed : list) {
            if (listed.text.empty()) break;
            if (IsDatedListed(listed)) continue;
            if (ListedName(listed.text) != record.Name) continue;
            if (listed.text.back() != (personal ? '!' : '.')) continue;
            if (listed.choice == kEveryBoot) {
                lead = record.Lead;
            } else if (listed.choice == kNextDay) {
                const auto count = ListedCount(listed);
                if (count) lead = std::to_string(*count - 1);
            } else {
                lead = "";
            }
        }
        if (!lead) continue;
        out[i] =
            record.Name + ',' + record.Day + ',' + record.Month + ',' + (personal ? record.Year + ',' : "") + *lead;
    }
    return out;
}

// A save keeps every line but the records it rebuilds, and a rebuilt record
// keeps its name, date and (personal) year, changing only its lead.
void CheckReminderSave(const std::vector<std::string> &lines, const std::vector<ReminderLine> &list,
                       const TextFormat &format) {
    const std::vector<std::string> out = ApplyLineChange(LineViews(lines), ReminderChoicesChange(list));
    FUZZ_CHECK(out == ReminderSaveModel(lines, list));
    FUZZ_CHECK(out.size() == lines.size());
    FUZZ_CHECK(EncodeEventLines(out, format).has_value());
    const std::vector<SectionLine> where = EventLines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (out[i] == lines[i]) continue;
        if (where[i].datedSection) {
            // The record reads back with its name, date or rule, and only its lead changed.
            const auto before = ParseDatedRecord(lines[i], where[i].datedSection);
            const auto after = ParseDatedRecord(out[i], where[i].datedSection);
            FUZZ_CHECK(before && after && after->name == before->name && after->lead != before->lead);
            if (where[i].datedSection == kOnceSection)
                FUZZ_CHECK(after->date == before->date &&
                           out[i] == BuildOnceLine(after->name, after->date, after->lead));
            else
                FUZZ_CHECK(MovingRuleText(after->rule) == MovingRuleText(before->rule));
            continue;
        }
        FUZZ_CHECK(where[i].eventLine);
        const bool personal = where[i].isPersonal;
        const EventRecord before = ParseEventLine(lines[i], personal);
        const EventRecord after = ParseEventLine(out[i], personal);
        FUZZ_CHECK(after.Name == before.Name && after.Day == before.Day && after.Month == before.Month &&
                   after.Year == before.Year);
        FUZZ_CHECK(after.Lead == before.Lead || after.Lead.empty() || IsWholeNumberText(after.Lead));
        std::string rebuilt = after.Name + ',' + after.Day + ',' + after.Month + ',';
        if (personal) rebuilt += after.Year + ',';
        FUZZ_CHECK(out[i] == rebuilt + after.Lead);
    }
    // Saving the same choices again changes nothing more.
    FUZZ_CHECK(ApplyLineChange(LineViews(out), ReminderChoicesChange(list)) == out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const int high = input.byte();
    const int displayedYear = 1900 + (high << 8 | input.byte()) % 200;
    Date today{displayedYear, 1 + input.byte() % 12, 1 + input.byte() % 31};
    std::uint32_t choiceBits = 0;
    for (int i = 0; i < 4; ++i) choiceBits = choiceBits << 8 | input.byte();
    const int flags = input.byte();
    const bool ownLines = flags & 1;
    const bool datedLines = flags & 2;
    const std::string_view file = input.rest();
    const std::vector<std::string> lines = LinesOf(file);
    const TextFormat format = DetectTextFormat(file);
    const std::optional<std::string> bytes = EncodeEventLines(lines, format);
    FUZZ_CHECK(bytes.has_value());

    // Changes that change nothing give the same bytes.
    FUZZ_CHECK(EncodeEventLines(ApplyLineChange(LineViews(lines), LineChange{}), format) == bytes);
    FUZZ_CHECK(EncodeEventLines(ApplyLineChange(LineViews(lines), ReminderChoicesChange({})), format) == bytes);

    for (const WeekOption option : {WeekOption::First, WeekOption::Full}) CheckWeekOption(lines, file, option);

    // The list the reminder window would show for this file, with choices from the input.
    YearGrid grid;
    FillNameTables(grid);
    std::vector<ReminderLine> list = ScanReminders(grid, LineViews(lines), displayedYear, today);
    // The records a scan lists stand in the lines it read: a save right after it is never refused.
    FUZZ_CHECK(ReminderChoicesChange(list).applies(LineViews(lines)));
    for (const ReminderLine &line : list) FUZZ_CHECK(line.section >= 0 && line.section <= kMovingSection);
    if (datedLines) {
        const std::vector<DatedLine> kinds = DatedKinds(lines);
        for (std::size_t i = 0; i < lines.size() && list.size() < 48; ++i) {
            const bool once = kinds[i] == DatedLine::OnceRecord, moving = kinds[i] == DatedLine::MovingRecord;
            if ((!once && !moving) || lines[i].starts_with('\'')) continue;
            const std::string name = lines[i].substr(0, lines[i].find(','));
            list.push_back({std::to_string(i % 400) + " дней до: " + name + (once ? "!" : "."), kEveryBoot,
                            once ? kOnceSection : kMovingSection, lines[i]});
        }
        // A scan's lines of records that stand: the save's check lets them through.
        FUZZ_CHECK(ReminderChoicesChange(list).applies(LineViews(lines)));
    }
    if (ownLines)
        for (const std::string &line : lines)
            if (line.find(':') != std::string::npos && list.size() < 32) list.push_back({line, kEveryBoot});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int bits = static_cast<int>(choiceBits >> (2 * (i % 16)) & 3);
        list[i].choice = bits == 3 ? kNextDay : bits;
    }
    CheckReminderSave(lines, list, format);
    return 0;
}
