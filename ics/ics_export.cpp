#include "ics/ics_export.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/event_record.h"
#include "events/line_cursor.h"
#include "ics/ics_record.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>

namespace pc {

namespace {

struct RecordDate {
    int day = 0;
    int month = 0;
    int year = kNationalIcsYear;
};

// The date a record stands on, or why the calendar would not show it there.
std::optional<std::string> CheckRecordDate(const EventFields &fields, bool isPersonal, RecordDate &date) {
    // The month as the highlighting reads it, the day as the grid writes it.
    const std::optional<double> month = ParseNumber(fields.Month);
    if (!month || *month != std::floor(*month) || *month < 1 || *month > 12) return "месяц не число от 1 до 12";
    date.month = static_cast<int>(*month);
    date.day = LaidOutDay(fields.Day);
    if (date.day == 0) return "день не число от 1 до 31 без нуля впереди";
    if (isPersonal) {
        const std::optional<long long> year = ParseWholeNumber(fields.Year);
        // libical writes no date past the year 3000 (it gives 00000000T000000).
        if (!year || *year < 1 || *year > 3000) return "год не целое число от 1 до 3000";
        date.year = static_cast<int>(*year);
    }
    if (date.day > DaysInMonth(date.year, date.month))
        return isPersonal && date.month == 2 && date.day == 29 ? "29 февраля в невисокосном году"
                                                               : "в этом месяце нет такого дня";
    return std::nullopt;
}

icaltimetype DateOf(int year, int month, int day) {
    icaltimetype date = icaltime_null_date();
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}

void ClearRule(short *values, int size) {
    for (int i = 0; i < size; ++i) values[i] = ICAL_RECURRENCE_ARRAY_MAX;
}

// Every year on the date. 29 February: RFC 5545 drops the years without
// it, so the rule names the last day of February instead, which is the
// 28th in those years.
icalrecurrencetype YearlyRule(const RecordDate &date) {
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    if (date.month == 2 && date.day == 29) {
        ClearRule(rule.by_month, ICAL_BY_MONTH_SIZE);
        ClearRule(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        rule.by_month[0] = 2;
        rule.by_month_day[0] = -1;
    }
    return rule;
}

// Whether the import gives the record back from the date and the alarm
// alone: fields spelt as it spells them, within the editor's limits.
bool StandardFieldsGiveBack(const EventFields &fields, bool isPersonal, const RecordDate &date) {
    if (fields.Day != std::to_string(date.day) || fields.Month != std::to_string(date.month)) return false;
    if (isPersonal && (fields.Year != std::to_string(date.year) || date.year < 1900 || date.year > 2099)) return false;
    if (fields.Lead.empty()) return true;
    const std::optional<int> days = ExportedAlarmDays(fields.Lead);
    return days && *days >= 1 && *days <= 365 && fields.Lead == std::to_string(*days) && fields.Lead != "0";
}

// A content line folded at 75 bytes, never inside a UTF-8 sequence.
std::string FoldedLine(std::string_view line) {
    std::string folded;
    std::size_t limit = 75;
    while (line.size() > limit) {
        std::size_t cut = limit;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        folded.append(line.substr(0, cut)).append("\r\n ");
        line.remove_prefix(cut);
        limit = 74; // after the blank that marks the fold
    }
    return folded.append(line).append("\r\n");
}

// The record's own fields, where the date and the alarm do not give them back.
std::string FieldsLine(const EventFields &fields, bool isPersonal) {
    std::string value = std::string(fields.Day) + ',' + std::string(fields.Month) + ',';
    if (isPersonal) value.append(fields.Year) += ',';
    value.append(fields.Lead);
    return FoldedLine(std::string(kIcsFieldsProperty) + ':' + EscapeIcsText(value));
}

struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};

std::string Text(const char *text) { return text ? std::string(text) : std::string(); }

} // namespace

std::string IcsUid(bool isPersonal, std::string_view name, int day, int month, int year, int occurrence) {
    // FNV-1a: a hash that is the same on every machine and in every build.
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0x1F; // a field separator, so "ab"+"c" differs from "a"+"bc"
        hash *= 1099511628211ull;
    };
    add(isPersonal ? "personal" : "national");
    add(name);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", isPersonal ? year : 0, month, day);
    add(date);
    char uid[64];
    if (occurrence > 1)
        std::snprintf(uid, sizeof uid, "%016llx-%d@perpetual-calendar", static_cast<unsigned long long>(hash),
                      occurrence);
    else
        std::snprintf(uid, sizeof uid, "%016llx@perpetual-calendar", static_cast<unsigned long long>(hash));
    return uid;
}

IcsExport ExportIcs(const std::vector<std::string_view> &lines, const IcsStamp &stamp, const TextFormat &format) {
    IcsExport result;
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//perpetual-calendar//memo.ini//RU"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    icaltimetype now = icaltime_null_time();
    now.year = stamp.year;
    now.month = stamp.month;
    now.day = stamp.day;
    now.hour = stamp.hour;
    now.minute = stamp.minute;
    now.second = stamp.second;
    now.zone = icaltimezone_get_utc_timezone();

    std::unordered_map<std::string, int> uidsGiven;
    std::string events;
    const auto exportRecord = [&](const EventFields &fields, bool isPersonal) {
        RecordDate date;
        if (const auto why = CheckRecordDate(fields, isPersonal, date)) return *why;
        // What the import would refuse, and what RFC 5545 forbids (control characters).
        if (auto why = RecordFault(CopyFields(fields), isPersonal, format)) return std::move(*why);
        // The same record twice in a section still gives two distinct events.
        const std::string first = IcsUid(isPersonal, fields.Name, date.day, date.month, date.year);
        const int occurrence = ++uidsGiven[first];
        const std::string uid =
            occurrence == 1 ? first : IcsUid(isPersonal, fields.Name, date.day, date.month, date.year, occurrence);

        icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        const std::string name(fields.Name);
        icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
        icaltimetype start = DateOf(date.year, date.month, date.day);
        icalcomponent_add_property(event, icalproperty_new_dtstart(start));
        icaltimetype end = start;
        icaltime_adjust(&end, 1, 0, 0, 0);
        icalcomponent_add_property(event, icalproperty_new_dtend(end));
        icalcomponent_add_property(event, icalproperty_new_rrule(YearlyRule(date)));
        icalcomponent_add_property(event, icalproperty_new_summary(name.c_str()));
        icalcomponent_add_property(event, icalproperty_new_categories(isPersonal ? "personal" : "national"));
        // A date to remember, not time taken.
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        // A lead of 0 reminds a year ahead; the fields line gives the 0 back.
        if (const std::optional<int> lead = ExportedAlarmDays(fields.Lead)) {
            icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(alarm, icalproperty_new_description(name.c_str()));
            // In days, not seconds: the most days a lead is written with are
            // more seconds than an int holds.
            icaltriggertype trigger = icaltriggertype_from_int(0);
            trigger.duration.is_neg = 1;
            trigger.duration.days = static_cast<unsigned int>(*lead);
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_component(event, alarm);
        }
        // Each event is written out and freed at once: a tree of the whole
        // calendar would cost many times the file in memory.
        const std::unique_ptr<icalcomponent, ComponentFree> owned(event);
        char *text = icalcomponent_as_ical_string_r(event);
        std::string written = Text(text);
        std::free(text);
        // libical escapes no comma in a property of its own: the fields line
        // is written here, among the properties, before any alarm.
        if (!StandardFieldsGiveBack(fields, isPersonal, date)) {
            std::size_t at = written.find("\r\nBEGIN:VALARM\r\n");
            at = at == std::string::npos ? written.rfind("END:VEVENT") : at + 2;
            written.insert(at, FieldsLine(fields, isPersonal));
        }
        events += written;
        ++result.events;
        return std::string();
    };

    // The walk of the calendar's readers over the first two sections, which
    // also tells the remark lines it passes over.
    LineCursor reader(lines);
    bool isPersonal = false;
    for (int section = 0; section < 2 && result.complete; ++section) {
        while (result.complete && !reader.Current().starts_with('[')) result.complete = reader.Next();
        if (!result.complete) break;
        if (reader.Current() == "[national]") isPersonal = false;
        if (reader.Current() == "[personal]") isPersonal = true;
        while (!reader.Current().starts_with("End")) {
            if (!reader.Next()) {
                result.complete = false;
                break;
            }
            const std::string_view line = reader.Current();
            if (line.starts_with("End")) break;
            std::string why =
                line.starts_with('\'') ? "ремарка" : exportRecord(SplitEventLine(line, isPersonal), isPersonal);
            if (!why.empty()) result.leftOut.push_back({std::string(line), std::move(why)});
        }
    }

    // The events go in before the calendar's end line.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    result.text = Text(text);
    std::free(text);
    const std::size_t end = result.text.rfind("END:VCALENDAR");
    result.text.insert(end == std::string::npos ? result.text.size() : end, events);
    return result;
}

} // namespace pc
