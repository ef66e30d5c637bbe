// The readers of memo.ini on any file content, in start-up order: the week
// option, the year shown with its event colours, the reminder scan.
// Bytes 0-1: the displayed year, 900..3099 (the scan refuses some of them);
// byte 2: today's month, 0..13; byte 3: today's day, 0..32; byte 4: today's
// year next to the displayed one; byte 5: the record after which a walk is
// stopped. The rest is the file.

#include "fuzz_support.h"
#include "reference_walk.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/highlight_events.h"
#include "events/section_walk.h"
#include "events/text_format.h"
#include "reminders/reminder_scan.h"

#include <algorithm>
#include <cmath>

using namespace pc;
using namespace pc::fuzz;

namespace {

bool SameGrid(const YearGrid &a, const YearGrid &b) {
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const DayCell &x = a.days[k];
        const DayCell &y = b.days[k];
        if (x.text != y.text || x.visible != y.visible || x.bold != y.bold || x.color != y.color) return false;
    }
    for (int w = 0; w < YearGrid::kWeekCells; ++w)
        if (a.weeks[w].text != b.weeks[w].text || a.weeks[w].visible != b.weeks[w].visible) return false;
    for (int h = 0; h < YearGrid::kHeaderCells; ++h)
        if (a.headers[h].text != b.headers[h].text || a.headers[h].visible != b.headers[h].visible) return false;
    for (int m = 0; m < YearGrid::kMonths; ++m)
        if (a.months[m].caption != b.months[m].caption || a.months[m].visible != b.months[m].visible) return false;
    return a.weekHeadingVisible == b.weekHeadingVisible && a.monthNames == b.monthNames &&
           a.weekdayNames == b.weekdayNames && a.weekCounter == b.weekCounter && a.weekLimit == b.weekLimit;
}

// The month of a record as the highlighting takes it: a whole number 1..12.
std::optional<int> WholeMonth(const EventRecord &record) {
    const std::optional<double> month = ParseNumber(record.Month);
    if (!month || *month != std::floor(*month) || *month < 1 || *month > 12) return std::nullopt;
    return static_cast<int>(*month);
}

void CheckWalk(const std::vector<std::string> &lines, const ModelWalk &model, std::size_t stopAfter) {
    std::vector<std::pair<EventRecord, bool>> seen;
    const WalkEnd end = SectionWalk(LineViews(lines), [&seen](const EventRecord &record, bool isPersonal) {
        seen.emplace_back(record, isPersonal);
        return true;
    });
    FUZZ_CHECK(end == model.end);
    FUZZ_CHECK(seen.size() == model.records.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        FUZZ_CHECK(SameRecord(seen[i].first, model.records[i].record));
        FUZZ_CHECK(seen[i].second == model.records[i].isPersonal);
    }

    // A step that says stop is not asked again.
    std::size_t calls = 0;
    const WalkEnd stopped =
        SectionWalk(LineViews(lines), [&calls, stopAfter](const EventRecord &, bool) { return ++calls <= stopAfter; });
    if (model.records.size() > stopAfter) {
        FUZZ_CHECK(stopped == WalkEnd::Stopped);
        FUZZ_CHECK(calls == stopAfter + 1);
    } else {
        FUZZ_CHECK(stopped == model.end);
        FUZZ_CHECK(calls == model.records.size());
    }
}

// The cell of a date in the laid-out year, -1 for none.
int CellOfDate(const YearGrid &grid, const Date &date) {
    for (int k = YearGrid::kCellsPerMonth * (date.month - 1); k < YearGrid::kCellsPerMonth * date.month; ++k)
        if (grid.days[k].text == std::to_string(date.day)) return k;
    return -1;
}

// Colouring touches nothing but the colours of the cells a record names, in
// file order, and gives up at the first record without a usable month.
// Then, in a file without such a fault, the [moving] dates of the grid's
// year as holidays where no personal colour is, and its [once] dates as
// memorable ones.
void CheckHighlight(const YearGrid &before, const YearGrid &after, bool result, const ModelWalk &model,
                    const DatedRecords &dated) {
    YearGrid expected = before;
    bool complete = model.end == WalkEnd::Complete;
    for (const WalkedRecord &walked : model.records) {
        const std::optional<int> month = WholeMonth(walked.record);
        if (!month) {
            complete = false;
            break;
        }
        for (int k = YearGrid::kCellsPerMonth * (*month - 1); k < YearGrid::kCellsPerMonth * *month; ++k)
            if (expected.days[k].text == walked.record.Day)
                expected.days[k].color = walked.isPersonal ? ColorRole::Personal : ColorRole::National;
    }
    for (const int section : {kMovingSection, kOnceSection}) {
        if (!complete) break;
        for (const DatedRecord &record : dated.records) {
            const std::optional<Date> date = record.DateIn(before.year);
            const int k = record.section == section && date ? CellOfDate(expected, *date) : -1;
            if (k < 0) continue;
            ColorRole &color = expected.days[k].color;
            if (section == kOnceSection)
                color = ColorRole::Personal;
            else if (color != ColorRole::Personal)
                color = ColorRole::National;
        }
    }
    FUZZ_CHECK(result == complete);
    FUZZ_CHECK(SameGrid(after, expected));
}

// The lines of the [once] and [moving] records with a lead: each date of
// today's year and the next that lies from 0 to Lead days ahead.
std::vector<std::string> DatedModel(const DatedRecords &dated, const Date &today) {
    std::vector<std::string> expected;
    const long long now = DayNumber(today.year, today.month, today.day);
    for (const DatedRecord &record : dated.records) {
        if (!record.lead) continue;
        for (int year = today.year; year <= today.year + 1; ++year) {
            const std::optional<Date> date = record.DateIn(year);
            if (!date) continue;
            const long long days = DayNumber(date->year, date->month, date->day) - now;
            if (days < 0 || days > *record.lead) continue;
            std::string text = days == 0 ? "Сегодня: " : std::to_string(days) + " дней до: ";
            text += record.name;
            text += record.section == kOnceSection ? "!" : ".";
            expected.push_back(std::move(text));
        }
    }
    return expected;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Each listed line names a record the scan may take (a lead and a month that
// are numbers), in file order: a days-left line ending as its section does,
// then perhaps a today line for an event on today's date.
void CheckReminders(const std::vector<ReminderLine> &listed, const ModelWalk &model, const Date &today) {
    struct Expected {
        bool today;
        std::string text;
    };
    std::vector<Expected> possible;
    for (const WalkedRecord &walked : model.records) {
        const EventRecord &r = walked.record;
        if (r.Lead.empty() || !ParseNumber(r.Lead) || !ParseNumber(r.Month)) continue;
        possible.push_back({false, " дней до: " + r.Name + (walked.section == 0 ? "." : "!")});
        if (r.Day == std::to_string(today.day) && *ParseNumber(r.Month) == today.month)
            possible.push_back({true, "Сегодня: " + r.Name + "."});
    }
    std::size_t next = 0;
    for (const ReminderLine &line : listed) {
        FUZZ_CHECK(line.choice == kEveryBoot);
        const std::string_view text = line.text;
        const bool isToday = text.starts_with("Сегодня: ");
        const std::size_t blank = text.find(' ');
        if (!isToday) FUZZ_CHECK(blank != std::string_view::npos && IsDigits(text.substr(0, blank)));
        const std::string_view wanted = isToday ? text : text.substr(blank);
        while (next < possible.size() && (possible[next].today != isToday || possible[next].text != wanted)) ++next;
        FUZZ_CHECK(next < possible.size());
        ++next;
    }
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kLength[month - 1];
}

// The scan counted in dates instead of grid cells: the days after today in
// the displayed year and the year after it, one count per day, up to the
// event's date or the lead. A lead of 0 ends the walk at once only on a
// month's last day, where the cell after today's is an empty one. Records
// whose day is "00" are left to the other checks: that text matches empty cells.
std::optional<std::vector<std::string>> ScanModel(const ModelWalk &model, int year, const Date &today) {
    std::vector<std::string> expected;
    if (year < 1000 || year > 2998 || today.month < 1 || today.month > 12 || today.day < 1 ||
        today.day > DaysInMonth(year, today.month))
        return expected;
    const bool lastOfMonth = today.day == DaysInMonth(year, today.month);
    for (const WalkedRecord &walked : model.records) {
        const EventRecord &r = walked.record;
        if (r.Lead.empty()) continue;
        const std::optional<double> lead = ParseNumber(r.Lead);
        const std::optional<double> month = ParseNumber(r.Month);
        if (!lead || !month) continue;
        if (r.Day == kEmptyCell) return std::nullopt;
        if (!(*lead == 0 && lastOfMonth)) {
            Date d = today;
            for (int count = 1; d.year <= year + 1; ++count) {
                if (++d.day > DaysInMonth(d.year, d.month)) {
                    d.day = 1;
                    if (++d.month > 12) {
                        d.month = 1;
                        ++d.year;
                    }
                }
                if (d.year > year + 1) break;
                if (r.Day == std::to_string(d.day) && *month == d.month) {
                    expected.push_back(std::to_string(count) + " дней до: " + r.Name +
                                       (walked.section == 0 ? "." : "!"));
                    break;
                }
                if (*lead == count) break;
            }
        }
        if (r.Day == std::to_string(today.day) && *month == today.month) expected.push_back("Сегодня: " + r.Name + ".");
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const int high = input.byte();
    const int displayedYear = 900 + (high << 8 | input.byte()) % 2200;
    Date today;
    today.month = input.byte() % 14;
    today.day = input.byte() % 33;
    today.year = displayedYear + input.byte() % 3 - 1;
    const std::size_t stopAfter = input.byte() % 16;
    const std::string_view file = input.rest();

    // Every byte has a character, and back.
    const std::string cp1251 = DecodeCp1251(file);
    const std::optional<std::string> encoded = EncodeCp1251(cp1251);
    FUZZ_CHECK(encoded && *encoded == file);

    // The format is found once; the byte-order mark belongs to no line.
    const TextFormat format = DetectTextFormat(file);
    const std::string_view body = TextBody(file, format);
    FUZZ_CHECK(body.size() + (format.encoding == TextEncoding::Utf8Bom ? 3 : 0) == file.size());
    FUZZ_CHECK(format.encoding != TextEncoding::Utf8 || IsValidUtf8(body));
    const bool wholeUtf8 = format.encoding != TextEncoding::Cp1251 && IsValidUtf8(body);

    // The reader decodes and splits in one pass: the code page's characters,
    // or valid UTF-8 as it stands.
    const EventFile decoded = DecodeEventFile(std::string(file));
    FUZZ_CHECK(decoded.Status() == ReadStatus::Ok && decoded.Format() == format);
    const std::vector<std::string_view> &views = decoded.Lines();
    const std::vector<std::string> lines(views.begin(), views.end());
    if (format.encoding == TextEncoding::Cp1251) FUZZ_CHECK(lines == ModelLines(cp1251));
    if (wholeUtf8) FUZZ_CHECK(lines == ModelLines(body));
    for (const std::string &line : lines) FUZZ_CHECK(format.encoding == TextEncoding::Cp1251 || IsValidUtf8(line));
    // Undecoded, the same lines in the file's own bytes.
    const EventFile undecoded = DecodeEventFile(std::string(file), LineText::Undecoded);
    FUZZ_CHECK(Strings(undecoded.Lines()) == ModelLines(body));
    FUZZ_CHECK(undecoded.Format() == format && undecoded.Lines().size() == lines.size());
    // And a line of those decoded alone is the line of the decoded read.
    for (std::size_t i = 0; i < lines.size(); ++i)
        FUZZ_CHECK(DecodeEventLine(undecoded.Lines()[i], format) == lines[i]);

    // Reading loses no line and tears none: written back in the file's format,
    // the lines give the file (its mark, then its body) with its line ends
    // made one kind (LF for a file of LF only, CR LF for any other). Lines of a UTF-8 file with a mark that
    // are not valid UTF-8 were read as the code page: they go back as UTF-8.
    const std::optional<std::string> written = EncodeEventLines(lines, format);
    FUZZ_CHECK(written);
    if (format.encoding == TextEncoding::Cp1251 || wholeUtf8)
        FUZZ_CHECK(*written == std::string(file.substr(0, file.size() - body.size())) +
                                   WithLineEnds(body, LineEndBytes(format.lineEnd)));
    else
        FUZZ_CHECK(IsValidUtf8(TextBody(*written, format)) && LinesOf(*written) == lines);
    // A rewrite keeps the format: the next read finds the same.
    FUZZ_CHECK(DetectTextFormat(*written) == format);

    const std::optional<WeekOption> option = ReadWeekOption(views);
    FUZZ_CHECK(option == WeekOptionModel(lines));
    FUZZ_CHECK(ReadWeekOption(undecoded.Lines()) == option);

    const ModelWalk model = WalkModel(lines);
    CheckWalk(lines, model, stopAfter);
    const DatedRecords dated = ReadDatedRecords(views);

    YearGrid grid;
    FillNameTables(grid);
    bool highlighted = false;
    const std::string yearText = std::to_string(displayedYear);
    const std::optional<std::string> shown =
        RedrawYear(grid, yearText, option.value_or(WeekOption::First), today, [&](YearGrid &laidOut) {
            const YearGrid before = laidOut;
            const bool result = HighlightEvents(laidOut, views);
            CheckHighlight(before, laidOut, result, model, dated);
            // The redraw colours from the undecoded bytes.
            YearGrid fromBytes = before;
            FUZZ_CHECK(HighlightEvents(fromBytes, undecoded.Lines(), &format) == result &&
                       SameGrid(fromBytes, laidOut));
            highlighted = true;
            return result;
        });
    FUZZ_CHECK(highlighted);
    FUZZ_CHECK(shown == std::to_string(std::clamp(displayedYear, 1900, 2099)));

    const YearGrid beforeScan = grid;
    const std::vector<ReminderLine> listed = ScanReminders(grid, views, displayedYear, today);
    YearGrid expected = beforeScan;
    if (displayedYear < 1000 || displayedYear > 2998) {
        FUZZ_CHECK(listed.empty());
    } else {
        LayOutYear(expected, displayedYear);
    }
    FUZZ_CHECK(SameGrid(grid, expected));
    // The lines of the first two sections, then those of [once] and [moving].
    const auto firstDated = std::find_if(listed.begin(), listed.end(),
                                         [](const ReminderLine &line) { return line.section >= kOnceSection; });
    const std::vector<ReminderLine> specified(listed.begin(), firstDated);
    std::vector<std::string> datedTexts;
    for (auto line = firstDated; line != listed.end(); ++line) {
        FUZZ_CHECK(line->section >= kOnceSection);
        datedTexts.push_back(line->text);
    }
    CheckReminders(specified, model, today);
    // The scan runs when the layout takes the year and today's day is in it.
    const bool scanRan = displayedYear >= 1000 && displayedYear <= 2998 && today.month >= 1 && today.month <= 12 &&
                         today.day >= 1 && today.day <= pc::DaysInMonth(displayedYear, today.month);
    FUZZ_CHECK(datedTexts == (scanRan ? DatedModel(dated, today) : std::vector<std::string>{}));

    // The start-up's scan of the bytes lists the same, and its walk gathers
    // the colours the redraw gives.
    YearGrid fromBytes = beforeScan;
    EventColours colours;
    const std::vector<ReminderLine> listedFromBytes =
        ScanUndecodedReminders(fromBytes, undecoded.Lines(), format, displayedYear, today, colours);
    FUZZ_CHECK(SameGrid(fromBytes, grid) && listedFromBytes.size() == listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        FUZZ_CHECK(listedFromBytes[i].text == listed[i].text && listedFromBytes[i].section == listed[i].section &&
                   listedFromBytes[i].eventLineHash == listed[i].eventLineHash &&
                   listedFromBytes[i].choice == listed[i].choice);
    YearGrid gathered = grid;
    YearGrid walked = grid;
    FUZZ_CHECK(colours.Apply(gathered) == HighlightEvents(walked, views) && SameGrid(gathered, walked));
    Date scanned = today;
    scanned.year = displayedYear;
    if (const auto expectedLines = ScanModel(model, displayedYear, scanned)) {
        std::vector<std::string> texts;
        for (const ReminderLine &line : specified) texts.push_back(line.text);
        FUZZ_CHECK(texts == *expectedLines);
    }
    return 0;
}
