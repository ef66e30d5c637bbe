#pragma once

#include "calendar/moving_rule.h"
#include "calendar/year_grid.h"
#include "events/line_change.h"
#include "events/text_format.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The two optional sections after [week]: [once], dates that happen in one
// year only ("Name,Day,Month,Year,Lead"), and [moving], holidays whose date
// follows a rule ("Name,Rule,Lead"), each closed by its own end line. The
// readers of [national], [personal] and [week] never reach them.

namespace pc {

// Sections as the reminder lines and record fates number them, after the
// first two (0 and 1).
inline constexpr int kOnceSection = 2;
inline constexpr int kMovingSection = 3;

inline constexpr std::string_view kOnceHeader = "[once]";
inline constexpr std::string_view kOnceEnd = "End [once]";
inline constexpr std::string_view kMovingHeader = "[moving]";
inline constexpr std::string_view kMovingEnd = "End [moving]";

// A lead of one of these records: nothing (never reminded) or 0 to 365 days.
inline constexpr int kMaxDatedLead = 365;

enum class DatedLine { Outside, OnceHeader, OnceRecord, OnceEnd, MovingHeader, MovingRecord, MovingEnd };

// Tells line by line where each line of a file stands. The two sections may
// stand after the end of [week], or, in a file without [week], after the end
// of the two event sections; a "[once]" or "[moving]" line before that is no
// header of theirs. Within a section only its exact end line ends it; a
// comment line there is a record line the caller skips.
class DatedSectionTracker {
public:
    DatedLine Next(std::string_view line);
    // Whether the lines so far reached the place of the two sections.
    bool InRegion() const { return phase_ == Phase::Region; }

private:
    enum class Phase { Sections, Week, Region };
    Phase phase_ = Phase::Sections;
    bool inEventSection_ = false;
    int eventSectionEnds_ = 0;
    int open_ = 0; // 0, kOnceSection or kMovingSection
};

// Runs step(section, line, index) for every record line of the two
// sections in file order, comment lines left out: the lines their readers
// and writers look at.
template <typename Step> void ForEachDatedRecordLine(const std::vector<std::string_view> &lines, const Step &step) {
    DatedSectionTracker tracker;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const DatedLine kind = tracker.Next(lines[index]);
        if ((kind == DatedLine::OnceRecord || kind == DatedLine::MovingRecord) && !lines[index].starts_with('\''))
            step(kind == DatedLine::OnceRecord ? kOnceSection : kMovingSection, lines[index], index);
    }
}

struct DatedRecord {
    int section = kOnceSection;
    std::string_view name;
    Date date;                 // [once]
    MovingRule rule;           // [moving]
    std::optional<int> lead;   // nothing: never reminded
    std::string_view line;     // the record's line as read
    std::size_t lineIndex = 0; // its index among the file's lines

    // Its date in the year, if it falls in that year.
    std::optional<Date> DateIn(int year) const;
};

// A record line of one of the sections that cannot be read, skipped alone.
struct UnreadDatedLine {
    int section = kOnceSection;
    std::string_view line;
    std::size_t lineIndex = 0;
};

struct DatedRecords {
    DatedRecords() = default;
    DatedRecords(DatedRecords &&) = default;
    DatedRecords &operator=(DatedRecords &&) = default;
    // A copy's views would point into the original's buffer.
    DatedRecords(const DatedRecords &) = delete;
    DatedRecords &operator=(const DatedRecords &) = delete;

    std::vector<DatedRecord> records; // in file order
    std::vector<UnreadDatedLine> unread;
    // The decoded lines of an undecoded read, which the views point into;
    // never grown once filled, so the views stay valid across a move.
    std::string decoded;
};

// The line of a section as a record; nothing when it cannot be read: a
// [once] record needs a name not beginning with "'" or "End", a day and a
// month without leading zeros making a real date, a four-digit year
// 1900–2099 and an empty lead or one of 0–365; a [moving] record a name, a
// rule (calendar/moving_rule.h) and such a lead. Nothing follows the lead.
std::optional<DatedRecord> ParseDatedRecord(std::string_view line, int section);

// The records of the file's lines as decoded; of an undecoded read
// (LineText::Undecoded) when its format is given: the lines of the two
// sections are then decoded, rules being words, and the views point there.
DatedRecords ReadDatedRecords(const std::vector<std::string_view> &lines, const TextFormat *undecoded = nullptr);

// The lines of such records, nothing trimmed; lead nothing writes it empty.
std::string BuildOnceLine(std::string_view name, const Date &date, std::optional<int> lead);
std::string BuildMovingLine(std::string_view name, const MovingRule &rule, std::optional<int> lead);

// The change that adds record lines at the end of their sections. A missing
// section is created, with a " " line before its header, at the end of the
// file, or for [once] right before an existing [moving]. Every other line
// stays as it is.
LineChange AddDatedRecords(std::vector<std::string> onceLines, std::vector<std::string> movingLines);

} // namespace pc
