#include "ics/ics_export.h"

#include "calendar/calendar.h"
#include "calendar/moving_rule.h"
#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/event_record.h"
#include "events/line_cursor.h"
#include "ics/ics_record.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

namespace pc {

namespace {

// The year keeps its default for a national record. As that year is a leap year, a holiday on 29
// February passes the length check.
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

// The null date is already marked as a date without a time, which is what makes the events all-day
// ones.
icaltimetype DateOf(int year, int month, int day) {
    icaltimetype date = icaltime_null_date();
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}

// The marker value ends a list in a libical rule, so an array filled with it is an empty list.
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
    // A day of -1 counts from the end of the month: the 29th in 2024, the 28th in 2023. Other
    // dates need no such parts, because a yearly rule takes its month and day from DTSTART.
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

// Freeing a component also frees its properties and the components inside it, so only the
// outermost one needs an owner.
struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};

std::string Text(const char *text) { return text ? std::string(text) : std::string(); }

std::string IsoDate(int year, int month, int day) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return date;
}

// The FNV-1a hash of the section, name and date (or rule) as a UID: the
// same on every machine and in every build.
std::string Uid(std::string_view section, std::string_view name, std::string_view when, int occurrence) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0x1F; // a field separator, so "ab"+"c" differs from "a"+"bc"
        hash *= 1099511628211ull;
    };
    add(section);
    add(name);
    add(when);
    char uid[64];
    if (occurrence > 1)
        std::snprintf(uid, sizeof uid, "%016llx-%d@perpetual-calendar", static_cast<unsigned long long>(hash),
                      occurrence);
    else
        std::snprintf(uid, sizeof uid, "%016llx@perpetual-calendar", static_cast<unsigned long long>(hash));
    return uid;
}

// "BYDAY=-1SU" of the last Sunday, "BYDAY=2MO" of the second Monday.
std::string WeekdayRuleText(const MovingRule &rule) {
    static constexpr const char *kDays[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return "FREQ=YEARLY;BYMONTH=" + std::to_string(rule.month) + ";BYDAY=" + std::to_string(rule.ordinal) +
           kDays[rule.weekday - 1];
}

// The dates of a rule no recurrence rule can say, after the first, as one
// RDATE line; most calendar programs read these, as none reads a rule of
// its own.
std::string ExtraDatesLine(const std::vector<Date> &dates) {
    std::string line = "RDATE;VALUE=DATE:";
    for (std::size_t i = 1; i < dates.size(); ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", dates[i].year, dates[i].month, dates[i].day);
        if (i > 1) line += ',';
        line += date;
    }
    return FoldedLine(line);
}

} // namespace

std::string IcsUid(bool isPersonal, std::string_view name, int day, int month, int year, int occurrence) {
    return Uid(isPersonal ? "personal" : "national", name, IsoDate(isPersonal ? year : 0, month, day), occurrence);
}

namespace {

// One all-day event as the export writes it.
struct ExportedEvent {
    std::string uid;
    std::string name;
    const char *category = "personal";
    icaltimetype start{};
    std::optional<icalrecurrencetype> rule;
    std::optional<int> alarmDays;
    std::string ownLines; // content lines of this program's own, before any alarm
};

std::string WrittenEvent(const ExportedEvent &exported, const icaltimetype &now) {
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    // Each event is written out and freed at once: a tree of the whole
    // calendar would cost many times the file in memory.
    const std::unique_ptr<icalcomponent, ComponentFree> owned(event);
    icalcomponent_add_property(event, icalproperty_new_uid(exported.uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(event, icalproperty_new_dtstart(exported.start));
    icaltimetype end = exported.start;
    icaltime_adjust(&end, 1, 0, 0, 0);
    icalcomponent_add_property(event, icalproperty_new_dtend(end));
    if (exported.rule) icalcomponent_add_property(event, icalproperty_new_rrule(*exported.rule));
    icalcomponent_add_property(event, icalproperty_new_summary(exported.name.c_str()));
    icalcomponent_add_property(event, icalproperty_new_categories(exported.category));
    // A date to remember, not time taken.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (exported.alarmDays) {
        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(exported.name.c_str()));
        // In days, not seconds: the most days a lead is written with are
        // more seconds than an int holds.
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration.is_neg = 1;
        trigger.duration.days = static_cast<unsigned int>(*exported.alarmDays);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
    }
    char *text = icalcomponent_as_ical_string_r(event);
    std::string written = Text(text);
    std::free(text);
    // libical escapes no comma in a property of its own: those lines are
    // written here, among the properties, before any alarm.
    if (!exported.ownLines.empty()) {
        std::size_t at = written.find("\r\nBEGIN:VALARM\r\n");
        at = at == std::string::npos ? written.rfind("END:VEVENT") : at + 2;
        written.insert(at, exported.ownLines);
    }
    return written;
}

// The dates of a rule in the calendar's years.
std::vector<Date> RuleDates(const MovingRule &rule) {
    std::vector<Date> dates;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        if (const std::optional<Date> date = MovingDate(rule, year)) dates.push_back(*date);
    return dates;
}

} // namespace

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
    // The same record twice in a section still gives two distinct events.
    const auto uniqueUid = [&uidsGiven](const auto &uidOf) {
        const std::string first = uidOf(1);
        const int occurrence = ++uidsGiven[first];
        return occurrence == 1 ? first : uidOf(occurrence);
    };
    std::string events;
    const auto exportRecord = [&](const EventFields &fields, bool isPersonal) {
        RecordDate date;
        if (const auto why = CheckRecordDate(fields, isPersonal, date)) return *why;
        // What the import would refuse, and what RFC 5545 forbids (control characters).
        if (auto why = RecordFault(CopyFields(fields), isPersonal, format)) return std::move(*why);
        ExportedEvent event;
        event.uid = uniqueUid([&](int occurrence) {
            return IcsUid(isPersonal, fields.Name, date.day, date.month, date.year, occurrence);
        });
        event.name = std::string(fields.Name);
        event.category = isPersonal ? "personal" : "national";
        event.start = DateOf(date.year, date.month, date.day);
        event.rule = YearlyRule(date);
        // A lead of 0 reminds a year ahead; the fields line gives the 0 back.
        event.alarmDays = ExportedAlarmDays(fields.Lead);
        if (!StandardFieldsGiveBack(fields, isPersonal, date)) event.ownLines = FieldsLine(fields, isPersonal);
        events += WrittenEvent(event, now);
        ++result.events;
        return std::string();
    };
    // A [once] record is one all-day event; a [moving] one yearly, by its
    // weekday rule, or, of Easter, its dates written out beside the rule.
    const auto exportDated = [&](const DatedRecord &record) {
        if (auto why = DatedRecordFault(record.name, std::string(record.line), format)) return std::move(*why);
        ExportedEvent event;
        event.name = std::string(record.name);
        event.alarmDays = record.lead; // 0: on the day itself
        if (record.section == kOnceSection) {
            const Date &date = record.date;
            event.uid = uniqueUid([&](int occurrence) {
                return Uid("once", record.name, IsoDate(date.year, date.month, date.day), occurrence);
            });
            event.start = DateOf(date.year, date.month, date.day);
        } else {
            const std::string ruleText = MovingRuleText(record.rule);
            event.uid = uniqueUid([&](int occurrence) { return Uid("moving", record.name, ruleText, occurrence); });
            event.category = "national";
            const std::vector<Date> dates = RuleDates(record.rule);
            if (dates.empty()) return std::string("правило не даёт ни одной даты в 1900–2099");
            event.start = DateOf(dates.front().year, dates.front().month, dates.front().day);
            if (record.rule.kind == MovingRule::Kind::Weekday) {
                event.rule = icalrecurrencetype_from_string(WeekdayRuleText(record.rule).c_str());
            } else {
                event.ownLines =
                    ExtraDatesLine(dates) + FoldedLine(std::string(kIcsRuleProperty) + ':' + EscapeIcsText(ruleText));
            }
        }
        events += WrittenEvent(event, now);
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

    // Then [once] and [moving], as their readers find them.
    DatedSectionTracker tracker;
    bool open = false;
    for (const std::string_view line : lines) {
        const DatedLine kind = tracker.Next(line);
        if (kind == DatedLine::OnceHeader || kind == DatedLine::MovingHeader) open = true;
        if (kind == DatedLine::OnceEnd || kind == DatedLine::MovingEnd) open = false;
        if (kind != DatedLine::OnceRecord && kind != DatedLine::MovingRecord) continue;
        const int section = kind == DatedLine::OnceRecord ? kOnceSection : kMovingSection;
        std::string why;
        if (line.starts_with('\'')) {
            why = "ремарка";
        } else if (std::optional<DatedRecord> record = ParseDatedRecord(line, section)) {
            record->line = line;
            why = exportDated(*record);
        } else {
            why = section == kOnceSection ? "не запись даты: Название,День,Месяц,Год,Напоминание"
                                          : "не запись праздника: Название,Правило,Напоминание";
        }
        if (!why.empty()) result.leftOut.push_back({std::string(line), std::move(why)});
    }
    if (open) result.complete = false;

    // The events go in before the calendar's end line.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    result.text = Text(text);
    std::free(text);
    const std::size_t end = result.text.rfind("END:VCALENDAR");
    result.text.insert(end == std::string::npos ? result.text.size() : end, events);
    return result;
}

} // namespace pc
