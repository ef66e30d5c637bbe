/*
 * Reads and writes the one-off and moving records that stand past the event sections in the file's
 * lines. DatedSectionTracker holds the position and classes one line per call, so it must be given
 * the lines in file order from the first. ReadDatedRecords gathers the record lines, decodes those
 * that need it into one buffer and sorts them into parsed and unread. AddDatedRecords returns two
 * callbacks that share a tracker and the lines still to be placed: these go in ahead of a
 * section's end line, or into a new section.
 */
#include "events/dated_sections.h"

#include "calendar/calendar.h"
#include "events/cp1251.h"
#include "events/event_text.h"

#include <array>
#include <memory>
#include <utility>

namespace pc {

namespace {

// Fields split at every ","; more than `most` of them is no record.
template <std::size_t most>
std::optional<std::array<std::string_view, most>> SplitFields(std::string_view line, std::size_t least) {
    std::array<std::string_view, most> fields{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        // Reached again after each comma, so a trailing comma counts as one more, empty field:
        // with most at 3, "a,b,c," is refused. Fields not present stay empty views, which is how a
        // missing lead reads the same as an empty one.
        if (count == most) return std::nullopt;
        const std::size_t comma = line.find(',', start);
        fields[count++] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < least) return std::nullopt;
    return fields;
}

// Decimal digits, at most `digits` of them, without a leading zero unless
// `zeros`; nothing for any other text.
std::optional<int> Digits(std::string_view text, std::size_t digits, bool zeros) {
    // The length limit also keeps the sum below from overflowing, as callers allow four digits at
    // most.
    if (text.empty() || text.size() > digits) return std::nullopt;
    if (!zeros && text.size() > 1 && text[0] == '0') return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// An empty lead, or 0 to kMaxDatedLead; false for any other text.
bool ReadLead(std::string_view text, std::optional<int> &lead) {
    lead.reset();
    if (text.empty()) return true;
    // Leading zeros are allowed here, unlike in dates: 007 reads as 7.
    const std::optional<int> days = Digits(text, 3, true);
    if (!days || *days > kMaxDatedLead) return false;
    lead = *days;
    return true;
}

// The name opens its line, so this tests the start of the line itself. End is the prefix by which
// the tracker closes the event sections and [week].
bool IsNameOk(std::string_view name) { return !name.starts_with('\'') && !name.starts_with("End"); }

std::optional<DatedRecord> ParseOnce(std::string_view line) {
    const auto fields = SplitFields<5>(line, 4);
    if (!fields || !IsNameOk((*fields)[0])) return std::nullopt;
    const std::optional<int> day = Digits((*fields)[1], 2, false);
    const std::optional<int> month = Digits((*fields)[2], 2, false);
    std::optional<int> year;
    // A year of any other length stays unset and fails the check below, so 24 is not taken for a
    // year.
    if ((*fields)[3].size() == 4) year = Digits((*fields)[3], 4, false);
    if (!day || !month || !year || *year < kFirstYear || *year > kLastYear || !IsRealDate(*year, *month, *day))
        return std::nullopt;
    DatedRecord record;
    record.section = kOnceSection;
    if (!ReadLead((*fields)[4], record.lead)) return std::nullopt;
    record.name = (*fields)[0];
    record.date = {*year, *month, *day};
    return record;
}

std::optional<DatedRecord> ParseMoving(std::string_view line) {
    const auto fields = SplitFields<3>(line, 2);
    if (!fields || !IsNameOk((*fields)[0])) return std::nullopt;
    const std::optional<MovingRule> rule = ParseMovingRule((*fields)[1]);
    if (!rule) return std::nullopt;
    DatedRecord record;
    record.section = kMovingSection;
    if (!ReadLead((*fields)[2], record.lead)) return std::nullopt;
    record.name = (*fields)[0];
    record.rule = *rule;
    return record;
}

// The comma is written even without a lead, leaving an empty last field that ReadLead accepts as
// no lead.
std::string WithLead(std::string line, std::optional<int> lead) {
    line.push_back(',');
    if (lead) line += std::to_string(*lead);
    return line;
}

} // namespace

DatedLine DatedSectionTracker::Next(std::string_view line) {
    switch (phase_) {
    case Phase::Sections:
        // Tested ahead of the event sections, so [week] moves the tracker on even if fewer than
        // two of them have ended.
        if (line == "[week]") {
            phase_ = Phase::Week;
            return DatedLine::Outside;
        }
        // The two event sections as their walk finds them.
        if (eventSectionEnds_ < 2) {
            // Any line starting with [ opens a section, and while one is open further such lines
            // are only content. Two closed sections are needed before a dated header counts here.
            if (!inEventSection_ && line.starts_with('['))
                inEventSection_ = true;
            else if (inEventSection_ && line.starts_with("End")) {
                inEventSection_ = false;
                ++eventSectionEnds_;
            }
            return DatedLine::Outside;
        }
        if (line != kOnceHeader && line != kMovingHeader) return DatedLine::Outside;
        phase_ = Phase::Region;
        // Leaves only the outer switch: the header that opens the region goes on to the switch
        // below and is itself reported as a header.
        break;
    case Phase::Week:
        if (line.starts_with("End")) phase_ = Phase::Region;
        return DatedLine::Outside;
    case Phase::Region: break;
    }
    switch (open_) {
    case kOnceSection:
        // Only the exact end line closes the section. Anything else is a record line, another
        // section's header included, so an unclosed section runs to the end of the lines.
        if (line != kOnceEnd) return DatedLine::OnceRecord;
        open_ = 0;
        return DatedLine::OnceEnd;
    case kMovingSection:
        if (line != kMovingEnd) return DatedLine::MovingRecord;
        open_ = 0;
        return DatedLine::MovingEnd;
    default:
        if (line == kOnceHeader) {
            open_ = kOnceSection;
            return DatedLine::OnceHeader;
        }
        if (line == kMovingHeader) {
            open_ = kMovingSection;
            return DatedLine::MovingHeader;
        }
        return DatedLine::Outside;
    }
}

// A one-off record has a date in its own year alone; a moving one is worked out afresh from its
// rule for the year asked.
std::optional<Date> DatedRecord::DateIn(int year) const {
    if (section == kOnceSection) return date.year == year ? std::optional<Date>(date) : std::nullopt;
    return MovingDate(rule, year);
}

std::optional<DatedRecord> ParseDatedRecord(std::string_view line, int section) {
    return section == kOnceSection ? ParseOnce(line) : ParseMoving(line);
}

DatedRecords ReadDatedRecords(const std::vector<std::string_view> &lines, const TextFormat *undecoded) {
    // The record lines first, so that an undecoded read's lines are decoded
    // into one buffer of their size: no allocation per record.
    struct RecordLine {
        std::size_t index;
        int section;
    };
    std::vector<RecordLine> recordLines;
    std::size_t bytes = 0;
    ForEachDatedRecordLine(lines, [&](int section, std::string_view line, std::size_t index) {
        recordLines.push_back({index, section});
        bytes += line.size();
    });

    DatedRecords found;
    found.records.reserve(recordLines.size());
    const bool decode = undecoded && undecoded->encoding == TextEncoding::Cp1251;
    // A byte of Windows-1251 is at most three of UTF-8; past the short
    // string's room, so that a move of the result keeps the buffer in place.
    if (undecoded) found.decoded.reserve(3 * bytes + 32);
    for (const RecordLine &at : recordLines) {
        std::string_view line = lines[at.index];
        if (decode || (undecoded && !IsValidUtf8(line))) {
            // The view taken below points into decoded, which keeps growing with later lines. It
            // must stay within the room reserved above, as a reallocation would leave the earlier
            // views dangling.
            const std::size_t start = found.decoded.size();
            if (decode)
                AppendCp1251(found.decoded, line);
            else
                found.decoded += DecodeEventLine(line, *undecoded);
            line = std::string_view(found.decoded).substr(start);
        }
        // Each record line lands in exactly one of the two lists, with its index, so a line that
        // cannot be parsed is still reported.
        if (std::optional<DatedRecord> record = ParseDatedRecord(line, at.section)) {
            record->line = line;
            record->lineIndex = at.index;
            found.records.push_back(*record);
        } else {
            found.unread.push_back({at.section, line, at.index});
        }
    }
    return found;
}

// The date is written without leading zeros, as ParseOnce requires: X on 5 March 2024 with lead 3
// gives "X,5,3,2024,3", and without a lead "X,5,3,2024,". The name must hold no comma, since
// reading splits at each one.
std::string BuildOnceLine(std::string_view name, const Date &date, std::optional<int> lead) {
    std::string line(name);
    line.append(",").append(std::to_string(date.day)).append(",").append(std::to_string(date.month));
    line.append(",").append(std::to_string(date.year));
    return WithLead(std::move(line), lead);
}

std::string BuildMovingLine(std::string_view name, const MovingRule &rule, std::optional<int> lead) {
    std::string line(name);
    line.append(",").append(MovingRuleText(rule));
    return WithLead(std::move(line), lead);
}

namespace {

// What the two callbacks of AddDatedRecords share. A done flag means that the section's header was
// met or its place for a new section has passed; the lines themselves are emptied once placed.
struct Addition {
    std::vector<std::string> once;
    std::vector<std::string> moving;
    DatedSectionTracker tracker;
    bool onceDone = false;
    bool movingDone = false;

    // A new section of the lines, after a separator line or before one.
    enum class Separator { Before, After };
    static void AddSection(std::vector<std::string> &out, std::string_view header, std::vector<std::string> &lines,
                           std::string_view end, bool &done, Separator separator) {
        const bool add = !done && !lines.empty();
        // Set even when there is nothing to add, and read before that, so a section is made at
        // most once.
        done = true;
        if (!add) return;
        if (separator == Separator::Before) out.emplace_back(" ");
        out.emplace_back(header);
        for (std::string &line : lines) out.push_back(std::move(line));
        lines.clear();
        out.emplace_back(end);
        if (separator == Separator::After) out.emplace_back(" ");
    }
};

} // namespace

// The lines are moved out as they are placed, so the returned change serves a single pass: each
// for every line in order, then atEnd once.
LineChange AddDatedRecords(std::vector<std::string> onceLines, std::vector<std::string> movingLines) {
    auto state = std::make_shared<Addition>();
    state->once = std::move(onceLines);
    state->moving = std::move(movingLines);
    LineChange change;
    change.each = [state](std::string_view line, std::vector<std::string> &out) {
        Addition &s = *state;
        const DatedLine kind = s.tracker.Next(line);
        switch (kind) {
        case DatedLine::OnceHeader: s.onceDone = true; break;
        case DatedLine::OnceEnd:
            // The end line itself is copied after the switch, so the additions follow the
            // section's existing records. Clearing the list keeps a second [once] section from
            // receiving the moved-from strings.
            for (std::string &added : s.once) out.push_back(std::move(added));
            s.once.clear();
            break;
        case DatedLine::MovingHeader:
            // A [once] that has no section yet goes before [moving].
            Addition::AddSection(out, kOnceHeader, s.once, kOnceEnd, s.onceDone, Addition::Separator::After);
            s.movingDone = true;
            break;
        case DatedLine::MovingEnd:
            for (std::string &added : s.moving) out.push_back(std::move(added));
            s.moving.clear();
            break;
        default: break;
        }
        // Each line given is passed on unchanged, so adding records drops nothing.
        out.emplace_back(line);
    };
    change.atEnd = [state](std::vector<std::string> &out) {
        Addition &s = *state;
        // Records left over go to sections never closed, or to new ones.
        Addition::AddSection(out, kOnceHeader, s.once, kOnceEnd, s.onceDone, Addition::Separator::Before);
        // Has lines left only if a [once] header was met but no end line followed: AddSection then
        // declines, and the records join the open section at the end. After a new section was made
        // the list is empty. The moving lines below work alike.
        for (std::string &added : s.once) out.push_back(std::move(added));
        Addition::AddSection(out, kMovingHeader, s.moving, kMovingEnd, s.movingDone, Addition::Separator::Before);
        for (std::string &added : s.moving) out.push_back(std::move(added));
    };
    return change;
}

} // namespace pc
