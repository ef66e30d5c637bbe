#include "ics/ics_import.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "editor/event_edit.h"
#include "events/control_characters.h"
#include "events/dated_sections.h"
#include "events/section_walk.h"
#include "ics/ics_record.h"

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

namespace pc {

namespace {

constexpr long long kDaySeconds = 24 * 60 * 60;
constexpr int kLongestLead = 365; // the editor's limit
// The lines libical parses: dates, rules, durations and alarm times, all
// short in a real file. Within these bounds libical's cost stays linear in
// the line (its parameter search runs on to the value for every parameter,
// and a list costs it a scan of the rest of the line per item).
constexpr std::size_t kMaxParsedLine = 1024;
constexpr int kMaxParameters = 8;
constexpr std::size_t kMaxDepth = 100;
// No record line takes more characters, and no character more than four
// bytes of an escaped text value: a longer name is refused unread, and a
// longer UID is cut.
constexpr std::size_t kMaxNameCharacters = 32767;
constexpr std::size_t kMaxTextValue = 4 * kMaxNameCharacters;
constexpr std::size_t kMaxFoldedLine = 256 * 1024;
// Of a refused event's name: enough for the report's 80 characters.
constexpr std::size_t kReportedStart = 1024;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A text of the file inside a reason: only when it is short printable ASCII,
// else the reason goes without it.
std::string Shown(std::string_view text) {
    const bool plain = !text.empty() && text.size() <= 40 &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return plain ? " «" + std::string(text) + "»" : std::string();
}

// A date or time as the line writes it: no time zone is looked up, which
// would cost libical a search of the system's zone files for every line.
icaltimetype WrittenTime(icalproperty *property) { return icalvalue_get_datetime(icalproperty_get_value(property)); }

long long DayNumberOf(const icaltimetype &time) { return DayNumber(time.year, time.month, time.day); }

// A time in UTC on this machine's clock, where its date is the one the
// user lives by; a time of a named zone or a floating one as written (its
// own wall clock), which needs no zone looked up.
icaltimetype LocalTime(icaltimetype time) {
    if (time.is_date || !icaltime_is_utc(time)) return time;
    const std::time_t moment = icaltime_as_timet(time);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    time.zone = nullptr;
    return time;
}

long long SecondsOfDay(const icaltimetype &time) {
    return time.is_date ? 0 : time.hour * 3600LL + time.minute * 60LL + time.second;
}

long long DurationSeconds(const icaldurationtype &duration) {
    const long long seconds = duration.weeks * 7LL * kDaySeconds + duration.days * kDaySeconds +
                              duration.hours * 3600LL + duration.minutes * 60LL + duration.seconds;
    return duration.is_neg ? -seconds : seconds;
}

// ---------------------------------------------------------------- lines

// The text cut into content lines, unfolded. The line end is LF or CR LF;
// only in a text without any LF is it a lone CR. Elsewhere a CR is part of
// the line, so that it cannot cut a name short unseen.
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text), end_(text.find('\n') != std::string_view::npos ? '\n' : '\r') {}

    // The next line; false after the last. A folded line is kept up to
    // kMaxFoldedLine bytes, longer than any line the import reads needs.
    bool Next(std::string_view &line) {
        if (at_ >= text_.size()) return false;
        line = Physical();
        bool joined = false;
        cut_ = false;
        // A line that begins with a blank or a tab goes on the one before.
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            if (!joined) joined_.assign(line.substr(0, kMaxFoldedLine));
            joined = true;
            const std::string_view more = Physical().substr(1);
            cut_ = cut_ || line.size() > kMaxFoldedLine || joined_.size() + more.size() > kMaxFoldedLine;
            joined_.append(more.substr(0, kMaxFoldedLine - joined_.size()));
        }
        if (joined) line = joined_;
        return true;
    }

    // Whether the last line was folded and cut short.
    bool Cut() const { return cut_; }

private:
    std::string_view Physical() {
        const void *found = std::memchr(text_.data() + at_, end_, text_.size() - at_);
        const std::size_t stop =
            found ? static_cast<std::size_t>(static_cast<const char *>(found) - text_.data()) : text_.size();
        std::string_view line = text_.substr(at_, stop - at_);
        if (end_ == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        at_ = stop + 1;
        return line;
    }

    std::string_view text_;
    char end_;
    std::size_t at_ = 0;
    std::string joined_;
    bool cut_ = false;
};

// name *(";" parameter) ":" value, the value after the first ":" outside quotes.
struct ContentLine {
    std::string_view name;
    std::string_view parameters; // each after its ";", up to the value's ":"
    std::string_view value;
    int parameterCount = 0;
};

std::optional<ContentLine> SplitContentLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '-' || line[i] == '_'))
        ++i;
    if (i == 0 || i == line.size() || (line[i] != ':' && line[i] != ';')) return std::nullopt;
    ContentLine content;
    content.name = line.substr(0, i);
    const std::size_t parameters = i;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line[i] == ';')
            ++content.parameterCount;
        else if (!quoted && line[i] == ':')
            break;
    }
    if (i == line.size()) return std::nullopt;
    content.parameters = line.substr(parameters, i - parameters);
    content.value = line.substr(i + 1);
    return content;
}

// 200000 as "200 000".
std::string Grouped(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

bool IsBlank(std::string_view line) { return Trimmed(line).empty(); }

// A component's name as BEGIN and END give it: blanks around it dropped,
// upper case; past its first 1,024 bytes no name is known, all alike.
std::string ComponentName(std::string_view value) {
    std::string name(Trimmed(value).substr(0, 1024));
    std::transform(name.begin(), name.end(), name.begin(), UpperAscii);
    return name;
}

// Why libical is not given a line of a date, rule or alarm time.
std::optional<std::string> ParsedLineFault(std::string_view name, const ContentLine &content, std::string_view line,
                                           bool listed) {
    const std::string what = "строка " + std::string(name);
    if (line.size() > kMaxParsedLine) return what + " длиннее " + std::to_string(kMaxParsedLine) + " байт";
    if (content.parameterCount > kMaxParameters)
        return "в строке " + std::string(name) + " больше " + std::to_string(kMaxParameters) + " параметров";
    if (!listed && content.value.find(',') != std::string_view::npos)
        return "в строке " + std::string(name) + " несколько значений";
    return std::nullopt;
}

// ---------------------------------------------------------------- libical

// libical on one content line at a time, with one parser for all of them:
// each fault it finds is the fault of a known line, and nothing it would
// print about the structure can arise, as that has been checked before.
class PropertyParser {
public:
    // With errors fatal, libical would abort the program on a bad value.
    PropertyParser() : parser_(icalparser_new()) { icalerror_set_errors_are_fatal(0); }
    ~PropertyParser() { icalparser_free(parser_); }
    PropertyParser(const PropertyParser &) = delete;
    PropertyParser &operator=(const PropertyParser &) = delete;

    // Moves the line's properties into the component; false, and nothing
    // moved, when libical finds any fault in the line.
    bool ParseInto(std::string_view line, icalcomponent *into) {
        Feed("BEGIN:VEVENT");
        Feed(line);
        const Component wrapper(Feed("END:VEVENT"));
        if (!wrapper || icalcomponent_count_errors(wrapper.get()) > 0) return false;
        bool any = false;
        while (icalproperty *property = icalcomponent_get_first_property(wrapper.get(), ICAL_ANY_PROPERTY)) {
            icalcomponent_remove_property(wrapper.get(), property);
            icalcomponent_add_property(into, property);
            any = true;
        }
        return any;
    }

private:
    icalcomponent *Feed(std::string_view line) {
        buffer_.assign(line);
        return icalparser_add_line(parser_, buffer_.data());
    }

    icalparser *parser_;
    std::string buffer_;
};

// An alarm's time: libical reads the value, the one parameter that
// matters here (RELATED) is read with the line. Far cheaper than a parse of
// the line, which counts in a file of nothing but alarms.
struct Trigger {
    icaltriggertype when;
    bool fromEnd = false;
};

std::optional<Trigger> ReadTrigger(std::string_view line) {
    const std::optional<ContentLine> content = SplitContentLine(line);
    if (!content || ParsedLineFault("TRIGGER", *content, line, false)) return std::nullopt;
    Trigger trigger;
    std::string_view rest = content->parameters;
    while (!rest.empty()) {
        rest.remove_prefix(1); // the ";"
        std::size_t end = 0;
        for (bool quoted = false; end < rest.size() && (quoted || rest[end] != ';'); ++end)
            if (rest[end] == '"') quoted = !quoted;
        const std::string_view parameter = rest.substr(0, end);
        rest.remove_prefix(end);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        if (!EqualsAsciiNoCase(Trimmed(parameter.substr(0, equals)), "RELATED")) continue;
        std::string_view value = Trimmed(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (EqualsAsciiNoCase(value, "END"))
            trigger.fromEnd = true;
        else if (!EqualsAsciiNoCase(value, "START"))
            return std::nullopt;
    }
    trigger.when = icaltriggertype_from_string(std::string(Trimmed(content->value)).c_str());
    if (icaltriggertype_is_bad_trigger(trigger.when)) return std::nullopt;
    return trigger;
}

// ---------------------------------------------------------------- events

struct RawAlarm {
    std::string trigger; // the first TRIGGER line, cut past the longest libical is given
    int triggers = 0;
};

// What one VEVENT holds of what the import reads; the rest is not kept.
struct RawEvent {
    std::optional<std::string> fault;
    std::optional<std::string> summary, uid, fields; // escaped values of the first of each
    std::optional<std::string> rule;                 // of kIcsRuleProperty, escaped
    std::optional<bool> section;                     // the first category naming one: personal or not
    std::vector<std::string> parsed;                 // whole lines of DTSTART, DTEND, DURATION, RRULE
    std::vector<RawAlarm> alarms;
    bool cancelled = false;
    bool allDay = false; // as Outlook marks an all-day event from midnight to midnight
    bool changedOccurrence = false, extraDates = false, exceptionDates = false, exceptionRule = false;
    // The RDATEs as day numbers while they are plain dates, as the export
    // writes a rule's, and no more than a rule has.
    std::vector<long long> extraDays;
    bool plainExtraDates = true;
};

constexpr std::size_t kRuleYears = kLastYear - kFirstYear + 1;

// The dates of an RDATE line, kept while they are plain dates (VALUE=DATE,
// YYYYMMDD) and no more than one rule has in the calendar's years.
void ReadExtraDates(RawEvent &raw, std::string_view parameters, std::string_view value, bool cut) {
    if (!raw.plainExtraDates) return;
    raw.plainExtraDates = !cut && EqualsAsciiNoCase(parameters, ";VALUE=DATE");
    while (raw.plainExtraDates) {
        const std::size_t comma = value.find(',');
        const std::string_view date = Trimmed(value.substr(0, comma));
        int digits[8] = {};
        bool plain = date.size() == 8 && raw.extraDays.size() < kRuleYears;
        for (std::size_t i = 0; plain && i < 8; ++i) {
            plain = date[i] >= '0' && date[i] <= '9';
            digits[i] = date[i] - '0';
        }
        const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
        const int month = digits[4] * 10 + digits[5], day = digits[6] * 10 + digits[7];
        raw.plainExtraDates = plain && IsRealDate(year, month, day);
        if (!raw.plainExtraDates) break;
        raw.extraDays.push_back(DayNumber(year, month, day));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

// A list in a libical rule ends with the marker value, so one that begins with it is empty.
bool HasAny(const short *values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; }

bool IsJust(const short *values, int value) { return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX; }

// Why a yearly rule is not one date every year; nothing when it is.
std::optional<std::string> YearlyRuleFault(const icalrecurrencetype &rule, const icaltimetype &start) {
    if (rule.rscale && !EqualsAsciiNoCase(rule.rscale, "GREGORIAN"))
        return "повторяется по календарю" + Shown(rule.rscale) + ", не по григорианскому";
    if (rule.freq == ICAL_WEEKLY_RECURRENCE) return "еженедельное событие";
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1) return "повторяется не каждый год";
    if (rule.count > 0 || !icaltime_is_null_time(rule.until)) return "повторение ограничено сроком";
    if (HasAny(rule.by_second) || HasAny(rule.by_minute) || HasAny(rule.by_hour) || HasAny(rule.by_day) ||
        HasAny(rule.by_year_day) || HasAny(rule.by_week_no) || HasAny(rule.by_set_pos))
        return "повторяется не в одну дату";
    if (HasAny(rule.by_month) && !IsJust(rule.by_month, start.month)) return "повторяется не в одну дату";
    // The export's 29 February: the last day of February every year.
    const bool lastOfFebruary = start.month == 2 && start.day == 29 && IsJust(rule.by_month_day, -1);
    if (HasAny(rule.by_month_day) && !IsJust(rule.by_month_day, start.day) && !lastOfFebruary)
        return "повторяется не в одну дату";
    return std::nullopt;
}

// The rule of a yearly rule on the n-th or last weekday of one month
// (FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU); nothing for any other rule.
std::optional<MovingRule> WeekdayRuleOf(const icalrecurrencetype &rule) {
    if (rule.rscale && !EqualsAsciiNoCase(rule.rscale, "GREGORIAN")) return std::nullopt;
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1) return std::nullopt;
    if (rule.count > 0 || !icaltime_is_null_time(rule.until)) return std::nullopt;
    if (HasAny(rule.by_second) || HasAny(rule.by_minute) || HasAny(rule.by_hour) || HasAny(rule.by_month_day) ||
        HasAny(rule.by_year_day) || HasAny(rule.by_week_no) || HasAny(rule.by_set_pos))
        return std::nullopt;
    if (!HasAny(rule.by_month) || HasAny(rule.by_month + 1) || !HasAny(rule.by_day) || HasAny(rule.by_day + 1))
        return std::nullopt;
    if (icalrecurrencetype_month_is_leap(rule.by_month[0])) return std::nullopt;
    MovingRule weekdays;
    weekdays.kind = MovingRule::Kind::Weekday;
    weekdays.month = icalrecurrencetype_month_month(rule.by_month[0]);
    weekdays.ordinal = icalrecurrencetype_day_position(rule.by_day[0]);
    // libical counts from Sunday (1) to Saturday (7).
    const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[0]));
    weekdays.weekday = weekday == ICAL_SUNDAY_WEEKDAY ? 7 : weekday - 1;
    const bool ordinal = (weekdays.ordinal >= 1 && weekdays.ordinal <= 5) || weekdays.ordinal == MovingRule::kLast;
    if (!ordinal || weekdays.month < 1 || weekdays.month > 12 || weekdays.weekday < 1 || weekdays.weekday > 7)
        return std::nullopt;
    return weekdays;
}

// Whether the date is one the weekday rule gives.
bool FallsOnRule(const MovingRule &rule, const icaltimetype &date) {
    if (date.month != rule.month || WeekdayOf(DayNumberOf(date)) != rule.weekday) return false;
    return rule.ordinal == MovingRule::kLast ? date.day + 7 > DaysInMonth(date.year, date.month)
                                             : (date.day - 1) / 7 + 1 == rule.ordinal;
}

// The rule of this program's own export of a [moving] record: the one its
// property names, when the start and the RDATEs are that rule's dates of
// kFirstYear..kLastYear, each once.
std::optional<MovingRule> OwnRuleOf(const RawEvent &raw, const icaltimetype &start) {
    if (!raw.rule || !raw.plainExtraDates) return std::nullopt;
    const std::optional<MovingRule> rule = ParseMovingRule(UnescapeIcsText(*raw.rule));
    if (!rule) return std::nullopt;
    std::vector<long long> dates = raw.extraDays;
    dates.push_back(DayNumberOf(start));
    std::sort(dates.begin(), dates.end());
    std::vector<long long> ruled;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        if (const std::optional<Date> date = MovingDate(*rule, year))
            ruled.push_back(DayNumber(date->year, date->month, date->day));
    return dates == ruled ? rule : std::nullopt;
}

// Why the start is no date of the calendar, in words.
std::optional<std::string> DateFault(const icaltimetype &start) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", start.year, start.month, start.day);
    if (start.month < 1 || start.month > 12) return "в дате начала " + std::string(date) + " нет такого месяца";
    if (start.day < 1 || start.day > DaysInMonth(start.year, start.month))
        return "в дате начала " + std::string(date) + " нет такого дня" +
               (start.month == 2 && start.day == 29 ? ": год не високосный" : "");
    return std::nullopt;
}

// The section a category value names: the export writes "national" or "personal".
std::optional<bool> CategorySection(std::string_view value) {
    const auto section = [](std::string_view escaped) -> std::optional<bool> {
        const std::string one = UnescapeIcsText(escaped);
        if (EqualsAsciiNoCase(Trimmed(one), "national")) return false;
        if (EqualsAsciiNoCase(Trimmed(one), "personal")) return true;
        return std::nullopt;
    };
    // The values are split at the commas that are not escaped.
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == ',') {
            if (auto found = section(value.substr(start, i - start))) return found;
            start = i + 1;
        }
    }
    return section(value.substr(std::min(start, value.size())));
}

// The alarms as a lead in whole days before the date.
struct AlarmLead {
    std::optional<int> days;
    std::vector<std::string> notes;
    std::optional<long long> soleOffset; // seconds from the start, when there is just one alarm
};

class EventReader {
public:
    explicit EventReader(bool nationalByDefault) : national_(nationalByDefault) {}

    // The entry of one event, or why it is refused.
    std::optional<std::string> Read(const RawEvent &raw, IcsEntry &entry);

private:
    // The day an event falls on, as its alarms are read: the seconds are
    // counted from the date's midnight.
    struct Day {
        icaltimetype start;
        long long startSeconds = 0; // of a timed event
        long long length = 0;       // to its end
        bool yearly = false;
        std::optional<MovingRule> rule; // of a yearly one on a rule's dates
        bool dated = false;             // for [once] or [moving], where a lead of 0 is the day itself
    };
    AlarmLead ReadAlarms(const RawEvent &raw, const Day &day);
    long long AbsoluteOffset(const icaltimetype &time, const Day &day) const;

    bool national_;
    PropertyParser parser_;
};

// The reason for a date, rule or duration line libical could not read.
std::string ParseFault(std::string_view line) {
    const std::optional<ContentLine> content = SplitContentLine(line);
    const std::string_view name = content ? content->name : std::string_view();
    const std::string shown = content ? Shown(content->value) : std::string();
    if (EqualsAsciiNoCase(name, "DTSTART")) return "дата начала" + shown + " не в виде ГГГГММДД";
    if (EqualsAsciiNoCase(name, "DTEND")) return "дата конца" + shown + " не в виде ГГГГММДД";
    if (EqualsAsciiNoCase(name, "DURATION")) return "длительность" + shown + " не по правилам iCalendar";
    return "правило повторения" + shown + " не разобрано";
}

// The record exactly as the export wrote it, when the event still says
// what the record says; nothing otherwise (changed elsewhere since).
std::optional<EventRecord> ExportedRecord(const RawEvent &raw, const std::string &name, const icaltimetype &start,
                                          bool isPersonal, const AlarmLead &lead) {
    const std::string value = UnescapeIcsText(*raw.fields);
    std::vector<std::string> parts;
    for (std::size_t at = 0;; ++at) {
        const std::size_t comma = value.find(',', at);
        parts.push_back(value.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma;
    }
    if (parts.size() != (isPersonal ? 4u : 3u)) return std::nullopt;
    EventRecord record{name, parts[0], parts[1], isPersonal ? parts[2] : std::string(), parts.back()};
    if (LaidOutDay(record.Day) != start.day) return std::nullopt;
    const std::optional<double> month = ParseNumber(record.Month);
    if (!month || *month != start.month) return std::nullopt;
    if (isPersonal && ParseWholeNumber(record.Year) != std::optional<long long>(start.year)) return std::nullopt;
    const std::optional<int> alarm = ExportedAlarmDays(record.Lead);
    if (alarm ? lead.soleOffset != std::optional<long long>(-*alarm * kDaySeconds) : !raw.alarms.empty())
        return std::nullopt;
    return record;
}

std::optional<std::string> EventReader::Read(const RawEvent &raw, IcsEntry &entry) {
    if (entry.record.Name.empty()) return "нет названия";
    if (raw.changedOccurrence) return "изменённое повторение";
    if (raw.cancelled) return "событие отменено (STATUS:CANCELLED)";

    const Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    for (const std::string &line : raw.parsed)
        if (!parser_.ParseInto(line, event.get())) return ParseFault(line);
    icalproperty *startProperty = icalcomponent_get_first_property(event.get(), ICAL_DTSTART_PROPERTY);
    if (!startProperty) return "нет даты начала";
    Day day;
    const icaltimetype written = WrittenTime(startProperty);
    // An all-day event as Outlook marks it, from midnight to midnight as written.
    const bool timed = !written.is_date && !(raw.allDay && SecondsOfDay(written) == 0);
    day.start = timed ? LocalTime(written) : written;
    icaltimetype &start = day.start;
    if (timed && icalcomponent_get_first_property(event.get(), ICAL_RRULE_PROPERTY)) return "событие со временем";
    day.startSeconds = SecondsOfDay(start);
    if (!timed) start.is_date = 1;
    if (auto why = DateFault(start)) return why;

    // The seconds from the start's midnight to the end, on the clock as written.
    std::optional<long long> end;
    if (icalproperty *endProperty = icalcomponent_get_first_property(event.get(), ICAL_DTEND_PROPERTY)) {
        const icaltimetype time = timed ? LocalTime(WrittenTime(endProperty)) : WrittenTime(endProperty);
        end = (DayNumberOf(time) - DayNumberOf(start)) * kDaySeconds + SecondsOfDay(time);
    } else if (icalproperty *duration = icalcomponent_get_first_property(event.get(), ICAL_DURATION_PROPERTY)) {
        end = day.startSeconds + DurationSeconds(icalproperty_get_duration(duration));
    }
    if (end && *end > kDaySeconds) return "длится больше одного дня";
    // Of the day the event takes; a timed event without an end ends as it starts.
    if (timed)
        day.length = std::max(end.value_or(0), day.startSeconds);
    else
        day.length = end && *end > 0 ? *end : kDaySeconds;

    int rules = 0;
    for (icalproperty *p = icalcomponent_get_first_property(event.get(), ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event.get(), ICAL_RRULE_PROPERTY)) {
        if (++rules > 1) return "несколько правил повторения";
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (std::optional<MovingRule> weekdays = WeekdayRuleOf(rule)) {
            // RFC 5545 leaves the dates of a rule the start is not on undefined.
            if (!FallsOnRule(*weekdays, start)) return "дата начала не по правилу повторения";
            day.rule = weekdays;
        } else if (auto fault = YearlyRuleFault(rule, start)) {
            return fault;
        }
        day.yearly = true;
    }
    // Each would be dropped: the calendar holds one date a year, or a rule
    // of its own, which its own export writes out as dates.
    if (raw.extraDates) {
        if (rules > 0 || timed || !(day.rule = OwnRuleOf(raw, start)))
            return "у события есть дополнительные даты (RDATE), а в календаре одна дата";
        day.yearly = true;
    }
    if (raw.exceptionDates) return "у повторения есть исключённые даты (EXDATE), календарь их не хранит";
    if (raw.exceptionRule) return "у повторения есть правило исключений (EXRULE), календарь его не хранит";

    // A one-off event has a year, which [once] keeps.
    if (day.rule)
        entry.section = kMovingSection;
    else if (day.yearly)
        entry.section = raw.section.value_or(!national_) ? kPersonalIcsSection : kNationalIcsSection;
    else
        entry.section = kOnceSection;
    const bool isPersonal = entry.section == kPersonalIcsSection;
    day.dated = entry.section == kOnceSection || entry.section == kMovingSection;
    const AlarmLead lead = ReadAlarms(raw, day);
    if (!day.dated && raw.fields)
        if (auto record = ExportedRecord(raw, entry.record.Name, start, isPersonal, lead)) {
            entry.record = std::move(*record);
            return std::nullopt;
        }

    if (day.rule) {
        entry.rule = *day.rule;
    } else {
        entry.record.Day = std::to_string(start.day);
        entry.record.Month = std::to_string(start.month);
    }
    if (isPersonal || entry.section == kOnceSection) entry.record.Year = std::to_string(start.year);
    if (lead.days) entry.record.Lead = std::to_string(*lead.days);
    if (timed) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", start.hour, start.minute);
        entry.note = "время " + std::string(time) + " не перенесено";
    }
    for (const std::string &note : lead.notes) entry.note += (entry.note.empty() ? "" : "; ") + note;
    // Day, month and lead are within the limits by now.
    const bool inYears = entry.section == kOnceSection
                             ? start.year >= kFirstYear && start.year <= kLastYear
                             : day.rule || DateCheck(entry.record.Day, entry.record.Month, entry.record.Year,
                                                     entry.record.Lead, isPersonal);
    if (!inYears) return "год " + entry.record.Year + " вне 1900–2099";
    return std::nullopt;
}

// An alarm at a fixed time belongs to the occurrence it comes before: the
// first date of the event whose day has not ended at that time.
long long EventReader::AbsoluteOffset(const icaltimetype &time, const Day &event) const {
    const icaltimetype &start = event.start;
    const long long moment = DayNumberOf(time) * kDaySeconds + SecondsOfDay(time);
    const auto occurrence = [&event, &start](long long year) {
        if (event.rule && year <= kLastRuleYear)
            if (const std::optional<Date> date = MovingDate(*event.rule, static_cast<int>(year)))
                return DayNumber(date->year, date->month, date->day) * kDaySeconds;
        return DayNumber(year, start.month, std::min(start.day, DaysInMonth(year, start.month))) * kDaySeconds;
    };
    long long day = DayNumberOf(start) * kDaySeconds;
    if (event.yearly && time.year > start.year) day = occurrence(time.year);
    if (event.yearly && moment >= day + kDaySeconds) day = occurrence(std::max<long long>(time.year, start.year) + 1);
    return moment - day;
}

AlarmLead EventReader::ReadAlarms(const RawEvent &raw, const Day &day) {
    AlarmLead lead;
    const auto note = [&lead](std::string text) {
        if (std::find(lead.notes.begin(), lead.notes.end(), text) == lead.notes.end())
            lead.notes.push_back(std::move(text));
    };
    std::vector<long long> offsets;
    for (const RawAlarm &alarm : raw.alarms) {
        if (alarm.triggers != 1) {
            note(alarm.triggers == 0 ? "напоминание без срока (TRIGGER) не перенесено"
                                     : "напоминание с несколькими сроками (TRIGGER) не перенесено");
            continue;
        }
        const std::optional<Trigger> trigger = ReadTrigger(alarm.trigger);
        if (!trigger) {
            const std::optional<ContentLine> content = SplitContentLine(alarm.trigger);
            note("напоминание" + (content ? Shown(content->value) : std::string()) + " не разобрано и не перенесено");
            continue;
        }
        if (!icaltime_is_null_time(trigger->when.time))
            offsets.push_back(AbsoluteOffset(LocalTime(trigger->when.time), day));
        else
            offsets.push_back(DurationSeconds(trigger->when.duration) +
                              (trigger->fromEnd ? day.length : day.startSeconds));
    }
    if (raw.alarms.size() == 1 && offsets.size() == 1) lead.soleOffset = offsets.front();

    long long before = 0;
    bool onTheDay = false;
    for (const long long offset : offsets) {
        if (offset < 0)
            before = std::max(before, std::min<long long>((-offset + kDaySeconds - 1) / kDaySeconds, 1000000));
        else if (offset < kDaySeconds)
            onTheDay = true;
        else
            note("напоминание после дня события не перенесено");
    }
    if (before > kLongestLead) {
        note("напоминание за " + std::to_string(before) + " дн. сокращено до " + std::to_string(kLongestLead));
        before = kLongestLead;
    }
    if (before > 0) {
        lead.days = static_cast<int>(before);
    } else if (onTheDay && day.dated) {
        lead.days = 0; // the day itself, and only it
    } else if (onTheDay) {
        // A lead of 1 reminds the day before and on the day itself; none
        // reminds on the day alone.
        lead.days = 1;
        note("напоминание в день события поставлено за 1 дн., ближайшее, что напомнит в этот день");
    }
    return lead;
}

// ---------------------------------------------------------------- structure

// The structure of the whole text, checked before libical sees a line:
// BEGIN and END must nest, an event stands right in a calendar, and every
// event that is not taken is listed with the reason.
class CalendarReader {
public:
    explicit CalendarReader(bool nationalByDefault) : events_(nationalByDefault) {}

    IcsReading Read(std::string_view text);

private:
    enum class Kind { Calendar, Event, Alarm, Other };
    struct Frame {
        Kind kind = Kind::Other;
        std::string name;                // upper case
        std::size_t event = kNone;       // the frame of the innermost event open here
        std::unique_ptr<RawEvent> raw{}; // of an event
    };

    void Line(std::string_view line, bool cut);
    void Begin(std::string name);
    void End(const std::string &name);
    void Pop(bool ended);
    void Property(RawEvent &raw, const ContentLine &content, std::string_view line, bool cut);
    void Finish(RawEvent &raw);
    RawEvent *Innermost() {
        return stack_.empty() || stack_.back().event == kNone ? nullptr : stack_[stack_.back().event].raw.get();
    }
    static void Fault(RawEvent *raw, std::string why) {
        if (raw && !raw->fault) raw->fault = std::move(why);
    }
    void Refuse(std::string why) {
        reading_.refusal = std::move(why);
        stopped_ = true;
    }

    EventReader events_;
    std::vector<Frame> stack_;
    std::unordered_map<std::string, int> open_; // the names of the open frames, with their count
    IcsReading reading_;
    IcsReading calendar_; // the events of the open calendar, taken when it ends
    std::size_t begun_ = 0;
    bool stopped_ = false;
};

IcsReading CalendarReader::Read(std::string_view text) {
    if (text.size() > kMaxIcsBytes) {
        reading_.refusal = "файл больше " + std::to_string(kMaxIcsBytes / 1024 / 1024) + " МиБ";
        return std::move(reading_);
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    LineReader lines(text);
    std::string_view line;
    while (!stopped_ && lines.Next(line)) Line(line, lines.Cut());
    if (stopped_) {
        IcsReading refused;
        refused.isCalendar = reading_.isCalendar;
        refused.refusal = std::move(reading_.refusal);
        return refused;
    }
    while (!stack_.empty()) Pop(false);
    return std::move(reading_);
}

void CalendarReader::Line(std::string_view line, bool cut) {
    if (IsBlank(line)) return;
    RawEvent *event = Innermost();
    if (event && std::memchr(line.data(), '\0', line.size())) Fault(event, "в событии нулевой байт");
    const std::optional<ContentLine> content = SplitContentLine(line);
    const Kind top = stack_.empty() ? Kind::Other : stack_.back().kind;
    if (!content) {
        if (event && (top == Kind::Event || top == Kind::Alarm))
            Fault(event, "в событии строка не по правилам iCalendar (не «ИМЯ:значение»)");
        return;
    }
    if (content->parameterCount == 0 && EqualsAsciiNoCase(content->name, "BEGIN"))
        return Begin(ComponentName(content->value));
    if (content->parameterCount == 0 && EqualsAsciiNoCase(content->name, "END"))
        return End(ComponentName(content->value));
    if (top == Kind::Event && !event->fault) {
        Property(*event, *content, line, cut);
    } else if (top == Kind::Alarm && !event->fault && EqualsAsciiNoCase(content->name, "TRIGGER")) {
        if (RawAlarm &alarm = event->alarms.back(); alarm.triggers++ == 0)
            alarm.trigger = line.substr(0, kMaxParsedLine + 1);
    } else if (top == Kind::Event && EqualsAsciiNoCase(content->name, "SUMMARY") && !event->summary) {
        event->summary = std::string(content->value.substr(0, kReportedStart)); // for the report
    }
}

void CalendarReader::Property(RawEvent &raw, const ContentLine &content, std::string_view line, bool cut) {
    const auto is = [&content](std::string_view name) { return EqualsAsciiNoCase(content.name, name); };
    const auto first = [&content](std::optional<std::string> &value) {
        if (!value) value = std::string(content.value.substr(0, kMaxTextValue));
    };
    static const std::string tooLong = "длиннее " + std::to_string(kMaxFoldedLine / 1024) + " КиБ";
    if (is("SUMMARY")) {
        if (!raw.summary && (cut || content.value.size() > kMaxTextValue)) {
            raw.summary = std::string(content.value.substr(0, kReportedStart));
            Fault(&raw, content.value.size() > kMaxTextValue
                            ? "название длиннее " + Grouped(kMaxNameCharacters) + " знаков"
                            : "строка SUMMARY " + tooLong);
        }
        first(raw.summary);
    } else if (is("UID")) {
        first(raw.uid);
    } else if (is(kIcsFieldsProperty)) {
        if (!cut && content.value.size() <= kMaxTextValue) first(raw.fields);
    } else if (is("CATEGORIES")) {
        if (cut) Fault(&raw, "строка CATEGORIES " + tooLong);
        if (!raw.section) raw.section = CategorySection(content.value);
    } else if (is("STATUS")) {
        raw.cancelled = raw.cancelled || EqualsAsciiNoCase(Trimmed(content.value), "CANCELLED");
    } else if (is("X-MICROSOFT-CDO-ALLDAYEVENT")) {
        raw.allDay = EqualsAsciiNoCase(Trimmed(content.value), "TRUE");
    } else if (is("RECURRENCE-ID")) {
        raw.changedOccurrence = true;
    } else if (is("RDATE")) {
        raw.extraDates = true;
        ReadExtraDates(raw, content.parameters, content.value, cut);
    } else if (is(kIcsRuleProperty)) {
        if (!cut && content.value.size() <= kMaxTextValue) first(raw.rule);
    } else if (is("EXDATE")) {
        raw.exceptionDates = true;
    } else if (is("EXRULE")) {
        raw.exceptionRule = true;
    } else {
        for (const std::string_view name : {"DTSTART", "DTEND", "DURATION", "RRULE"}) {
            if (!is(name)) continue;
            // Each may stand once (a rule once here): libical is given no
            // more lines than an event can use.
            const bool again = std::any_of(raw.parsed.begin(), raw.parsed.end(), [name](const std::string &kept) {
                return EqualsAsciiNoCase(std::string_view(kept).substr(0, name.size()), name) &&
                       kept.size() > name.size() && (kept[name.size()] == ':' || kept[name.size()] == ';');
            });
            if (again)
                Fault(&raw, name == "RRULE" ? "несколько правил повторения"
                                            : "в событии несколько строк " + std::string(name));
            else if (auto why = ParsedLineFault(name, content, line, name == "RRULE"))
                Fault(&raw, std::move(*why));
            else
                raw.parsed.emplace_back(line);
        }
    }
}

void CalendarReader::Begin(std::string name) {
    if (stack_.size() >= kMaxDepth)
        return Refuse("компоненты вложены глубже " + std::to_string(kMaxDepth) + " уровней");
    RawEvent *event = Innermost();
    Frame frame;
    frame.name = std::move(name);
    frame.event = stack_.empty() ? kNone : stack_.back().event;
    if (frame.name == "VCALENDAR") {
        // A calendar inside anything is no calendar of the file.
        if (stack_.empty()) {
            frame.kind = Kind::Calendar;
            reading_.isCalendar = true;
        } else {
            Fault(event, "в событии вложен календарь");
        }
    } else if (frame.name == "VEVENT") {
        if (++begun_ > kMaxIcsEvents) return Refuse("в файле больше " + Grouped(kMaxIcsEvents) + " событий");
        frame.kind = Kind::Event;
        frame.raw = std::make_unique<RawEvent>();
        if (stack_.empty()) {
            frame.raw->fault = "событие вне календаря (вне BEGIN:VCALENDAR … END:VCALENDAR)";
        } else if (event) {
            frame.raw->fault = "событие вложено в другое событие";
            Fault(event, "в событии вложено другое событие");
        } else if (stack_.back().kind != Kind::Calendar) {
            frame.raw->fault = "событие внутри компонента" + Shown(stack_.back().name);
        }
        frame.event = stack_.size();
    } else if (frame.name == "VALARM" && !stack_.empty() && stack_.back().kind == Kind::Event) {
        frame.kind = Kind::Alarm;
        stack_.back().raw->alarms.emplace_back();
    }
    ++open_[frame.name];
    stack_.push_back(std::move(frame));
}

void CalendarReader::End(const std::string &name) {
    if (!open_.contains(name)) {
        Fault(Innermost(), "лишняя строка END" + (Shown(name).empty() ? std::string() : ":" + name));
        return;
    }
    // What is still open inside it was never ended.
    while (stack_.back().name != name) Pop(false);
    Pop(true);
}

void CalendarReader::Pop(bool ended) {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (--open_[frame.name] == 0) open_.erase(frame.name);
    switch (frame.kind) {
    case Kind::Calendar:
        for (IcsEntry &entry : calendar_.entries) {
            if (ended)
                reading_.entries.push_back(std::move(entry));
            else
                reading_.refused.push_back({std::move(entry.record.Name), "календарь не закрыт строкой END:VCALENDAR"});
        }
        for (IcsRefusal &refusal : calendar_.refused) reading_.refused.push_back(std::move(refusal));
        calendar_ = {};
        break;
    case Kind::Event:
        if (!ended) Fault(frame.raw.get(), "событие не закрыто строкой END:VEVENT");
        Finish(*frame.raw);
        break;
    case Kind::Alarm:
        if (!ended) Fault(Innermost(), "напоминание не закрыто строкой END:VALARM");
        break;
    case Kind::Other:
        if (!ended) Fault(Innermost(), "вложенный компонент" + Shown(frame.name) + " не закрыт");
        break;
    }
}

void CalendarReader::Finish(RawEvent &raw) {
    IcsReading &into = !stack_.empty() && stack_.front().kind == Kind::Calendar ? calendar_ : reading_;
    IcsEntry entry;
    if (raw.summary) entry.record.Name = UnescapeIcsText(*raw.summary);
    if (raw.fault) {
        std::string name = std::move(entry.record.Name);
        name.resize(std::min(name.size(), name.find('\0')));
        into.refused.push_back({std::move(name), std::move(*raw.fault)});
        return;
    }
    if (raw.uid) entry.uid = UnescapeIcsText(*raw.uid);
    if (auto why = events_.Read(raw, entry))
        into.refused.push_back({std::move(entry.record.Name), std::move(*why)});
    else
        into.entries.push_back(std::move(entry));
}

using RecordKey = std::tuple<int, std::string, std::string, std::string, std::string>;

// A record as the import tells alike ones: its section, name and date (the
// year only where the section has one), or its rule.
RecordKey KeyOf(int section, std::string_view name, std::string_view day, std::string_view month,
                std::string_view year) {
    const bool withYear = section == kPersonalIcsSection || section == kOnceSection;
    return {section, std::string(name), std::string(day), std::string(month),
            withYear ? std::string(year) : std::string()};
}

RecordKey KeyOf(const IcsEntry &entry) {
    const EventRecord &r = entry.record;
    if (entry.section == kMovingSection) return KeyOf(entry.section, r.Name, MovingRuleText(entry.rule), {}, {});
    return KeyOf(entry.section, r.Name, r.Day, r.Month, r.Year);
}

RecordKey KeyOf(const DatedRecord &record) {
    if (record.section == kMovingSection)
        return KeyOf(record.section, record.name, MovingRuleText(record.rule), {}, {});
    return KeyOf(record.section, record.name, std::to_string(record.date.day), std::to_string(record.date.month),
                 std::to_string(record.date.year));
}

// Whether every line the change adds would be read as a record of its
// section: not so in a file whose readers never reach the place after
// [week] (an event section or [week] left open, no second event section).
bool DatedLinesLand(const std::vector<std::string_view> &lines, const LineChange &change, std::size_t once,
                    std::size_t moving) {
    std::array<std::size_t, 2> before{}, after{};
    const auto count = [](DatedSectionTracker &tracker, std::string_view line, std::array<std::size_t, 2> &counts) {
        const DatedLine kind = tracker.Next(line);
        if (kind == DatedLine::OnceRecord) ++counts[0];
        if (kind == DatedLine::MovingRecord) ++counts[1];
    };
    DatedSectionTracker old, changed;
    std::vector<std::string> out;
    const auto take = [&] {
        for (const std::string &line : out) count(changed, line, after);
        out.clear();
    };
    for (const std::string_view line : lines) count(old, line, before);
    RunLineChange(lines, change, out, take);
    return after[0] == before[0] + once && after[1] == before[1] + moving;
}

// Whether the line stands where the specified readers find their sections.
class SpecifiedPlace {
public:
    bool Next(std::string_view line) { return tracker_.Next(line) == DatedLine::Outside && !tracker_.InRegion(); }

private:
    DatedSectionTracker tracker_;
};

} // namespace

std::string IcsEntryLine(const IcsEntry &entry) {
    const EventRecord &r = entry.record;
    if (entry.section != kMovingSection) return BuildEventLine(r, entry.section != kNationalIcsSection);
    return BuildMovingLine(r.Name, entry.rule, r.Lead.empty() ? std::nullopt : std::optional<int>(std::stoi(r.Lead)));
}

IcsReading ReadIcsEvents(std::string_view text, bool nationalByDefault) {
    return CalendarReader(nationalByDefault).Read(text);
}

IcsImport ImportIcs(const std::filesystem::path &memoPath, std::string_view text, bool nationalByDefault) {
    IcsImport result;
    IcsReading reading = ReadIcsEvents(text, nationalByDefault);
    if (reading.refusal) {
        result.status = IcsImport::Status::Refused;
        result.refusal = std::move(*reading.refusal);
        return result;
    }
    if (!reading.isCalendar) {
        result.status = IcsImport::Status::NotCalendar;
        return result;
    }
    result.refused = std::move(reading.refused);

    const EventStore store(memoPath);
    // As the window does at its start.
    store.EnsureDefault();
    // The names are checked against the file's encoding as the editor checks them.
    TextFormat format;
    {
        const EventFile content = store.ReadFields();
        if (content.Status() != ReadStatus::Ok) {
            result.status = IcsImport::Status::Unreadable;
            result.readStatus = content.Status();
            return result;
        }
        format = content.Format();
    }
    std::vector<IcsEntry> candidates;
    for (IcsEntry &entry : reading.entries) {
        const bool specified = entry.section == kNationalIcsSection || entry.section == kPersonalIcsSection;
        if (auto why = specified ? RecordFault(entry.record, entry.section == kPersonalIcsSection, format)
                                 : DatedRecordFault(entry.record.Name, IcsEntryLine(entry), format))
            result.refused.push_back({entry.record.Name, std::move(*why)});
        else
            candidates.push_back(std::move(entry));
    }

    // Which are new is decided under the writer's lock, on the lines it
    // rewrites: indices into the candidates, which are moved out at the end.
    std::vector<std::size_t> added, present;
    std::string missing;
    bool asked = false;
    LineChange dated; // the records of [once] and [moving], at the ends of their sections
    LineChange change;
    change.applies = [&](const std::vector<std::string_view> &lines) {
        asked = true;
        added.clear();
        present.clear();
        missing.clear();
        std::map<RecordKey, int> inFile;
        SectionLineWalk(lines, [&inFile](const SectionEntry &e) {
            ++inFile[KeyOf(e.isPersonal ? kPersonalIcsSection : kNationalIcsSection, e.fields.Name, e.fields.Day,
                           e.fields.Month, e.fields.Year)];
            return true;
        });
        for (const DatedRecord &record : ReadDatedRecords(lines).records) ++inFile[KeyOf(record)];
        // Alike events of the text are one, unless their UIDs tell them
        // apart (the export's two alike records); each of those takes one
        // record of the file, or is added.
        std::set<std::pair<RecordKey, std::string>> seen;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            RecordKey key = KeyOf(candidates[i]);
            const auto held = inFile.find(key);
            if (!seen.emplace(std::move(key), candidates[i].uid).second) {
                present.push_back(i);
            } else if (held != inFile.end() && held->second > 0) {
                --held->second;
                present.push_back(i);
            } else {
                added.push_back(i);
            }
        }
        std::array<bool, 2> headers{};
        SpecifiedPlace place;
        for (const std::string_view line : lines)
            if (place.Next(line))
                for (const bool isPersonal : {false, true}) headers[isPersonal] |= line == SectionHeader(isPersonal);
        std::vector<std::string> once, moving;
        for (const std::size_t i : added) {
            const int section = candidates[i].section;
            if ((section == kNationalIcsSection || section == kPersonalIcsSection) && !headers[section])
                missing = SectionHeader(section == kPersonalIcsSection);
            if (section == kOnceSection) once.push_back(IcsEntryLine(candidates[i]));
            if (section == kMovingSection) moving.push_back(IcsEntryLine(candidates[i]));
        }
        if (missing.empty() && !(once.empty() && moving.empty()) &&
            !DatedLinesLand(lines, AddDatedRecords(once, moving), once.size(), moving.size()))
            missing = "End [week]";
        dated = AddDatedRecords(std::move(once), std::move(moving));
        return missing.empty() && !added.empty();
    };
    std::array<bool, 2> inserted{}; // by section: only after its first header line
    SpecifiedPlace place;
    change.each = [&](std::string_view line, std::vector<std::string> &out) {
        const bool specified = place.Next(line);
        dated.each(line, out); // the line itself last
        for (const bool isPersonal : {false, true}) {
            if (!specified || inserted[isPersonal] || line != SectionHeader(isPersonal)) continue;
            inserted[isPersonal] = true;
            for (const std::size_t i : added)
                if (candidates[i].section == (isPersonal ? kPersonalIcsSection : kNationalIcsSection))
                    out.push_back(IcsEntryLine(candidates[i]));
        }
    };
    change.atEnd = [&](std::vector<std::string> &out) { dated.atEnd(out); };
    const auto take = [&candidates](const std::vector<std::size_t> &chosen) {
        std::vector<IcsEntry> entries;
        entries.reserve(chosen.size());
        for (const std::size_t i : chosen) entries.push_back(std::move(candidates[i]));
        return entries;
    };

    const std::optional<FileError> error = store.Rewrite(change);
    if (!missing.empty()) {
        result.status = IcsImport::Status::NoSection;
        result.missingSection = missing;
        return result;
    }
    if (error && asked && added.empty()) { // nothing new: the file is left as it is
        result.present = take(present);
        return result;
    }
    if (error) {
        result.status = IcsImport::Status::WriteFailed;
        result.error = error;
        return result;
    }
    result.present = take(present);
    result.added = take(added);
    return result;
}

} // namespace pc
