#include "ics/ics_import.h"

#include "editor/event_edit.h"
#include "events/control_characters.h"
#include "events/section_walk.h"

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <tuple>

namespace pc {

namespace {

constexpr int kDaySeconds = 24 * 60 * 60;
constexpr int kLongestLead = 365; // the editor's limit

struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};

bool HasAny(const short *values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; }

bool IsJust(const short *values, int value) { return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

// The section a category names: the export writes "national" or "personal".
std::optional<bool> CategorySection(icalcomponent *event) {
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
        const char *value = icalproperty_get_categories(p);
        std::string_view rest = value ? value : "";
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string_view one = rest.substr(0, comma);
            while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
            while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
            if (EqualsAsciiNoCase(one, "national")) return false;
            if (EqualsAsciiNoCase(one, "personal")) return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return std::nullopt;
}

// The longest alarm before the start in whole days, rounded up; 0 for none.
// Alarms at a fixed time, after the start or tied to the end are not leads.
int LeadDays(icalcomponent *event) {
    int longest = 0;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger) continue;
        icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
        if (related && icalparameter_get_related(related) == ICAL_RELATED_END) continue;
        const icaltriggertype when = icalproperty_get_trigger(trigger);
        if (!icaltime_is_null_time(when.time)) continue;
        const int seconds = icaldurationtype_as_int(when.duration);
        if (seconds >= 0) continue;
        const long long before = -static_cast<long long>(seconds);
        longest =
            std::max(longest, static_cast<int>(std::min<long long>((before + kDaySeconds - 1) / kDaySeconds, 1000000)));
    }
    return longest;
}

// Why a yearly rule is not one date every year; nothing when it is.
std::optional<std::string> YearlyRuleFault(const icalrecurrencetype &rule, const icaltimetype &start) {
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

// The entry of one VEVENT, or why it is refused.
std::optional<std::string> ReadEvent(icalcomponent *event, bool nationalByDefault, IcsEntry &entry) {
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) return "изменённое повторение";
    icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProperty) return "нет даты начала";
    const icaltimetype start = icalproperty_get_dtstart(startProperty);
    if (!start.is_date) return "событие со временем";
    if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) ||
        icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaltimetype end = icalcomponent_get_dtend(event);
        icaltimetype next = start;
        icaltime_adjust(&next, 1, 0, 0, 0);
        if (!icaltime_is_null_time(end) && icaltime_compare(end, next) > 0) return "длится больше одного дня";
    }

    bool yearly = false;
    int rules = 0;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        if (++rules > 1) return "несколько правил повторения";
        if (auto fault = YearlyRuleFault(icalproperty_get_rrule(p), start)) return fault;
        yearly = true;
    }

    // A one-off event has a year, which only a personal date keeps.
    entry.isPersonal = yearly ? CategorySection(event).value_or(!nationalByDefault) : true;
    entry.record.Day = std::to_string(start.day);
    entry.record.Month = std::to_string(start.month);
    if (entry.isPersonal) entry.record.Year = std::to_string(start.year);
    if (int lead = LeadDays(event)) {
        if (lead > kLongestLead) {
            entry.note = "напоминание за " + std::to_string(lead) + " дн. сокращено до " + std::to_string(kLongestLead);
            lead = kLongestLead;
        }
        entry.record.Lead = std::to_string(lead);
    }
    if (!DateCheck(entry.record.Day, entry.record.Month, entry.record.Year, entry.record.Lead, entry.isPersonal))
        return "год " + entry.record.Year + " вне 1900–2099";
    return std::nullopt;
}

void CollectEvents(icalcomponent *component, bool nationalByDefault, IcsReading &reading) {
    if (icalcomponent_isa(component) != ICAL_VEVENT_COMPONENT) return;
    IcsEntry entry;
    const char *summary = icalcomponent_get_summary(component);
    entry.record.Name = summary ? summary : "";
    std::optional<std::string> why;
    if (entry.record.Name.empty())
        why = "нет названия";
    else
        why = ReadEvent(component, nationalByDefault, entry);
    if (why)
        reading.refused.push_back({entry.record.Name, std::move(*why)});
    else
        reading.entries.push_back(std::move(entry));
}

// Why the editor would refuse the name, in the file's format.
std::optional<std::string> NameFault(const IcsEntry &entry, const TextFormat &format) {
    const std::string &name = entry.record.Name;
    if (name.find(',') != std::string::npos) return "в названии запятая";
    if (name.starts_with("End") || name.starts_with('\'') || name.starts_with('['))
        return "название начинается с «End», «'» или «[»";
    if (HoldsControlCharacter(name)) return "в названии управляющий знак";
    if (!CheckedEventLine(entry.record, entry.isPersonal, format))
        return "в названии знаки, которых нет в кодировке файла, или оно слишком длинное";
    return std::nullopt;
}

using RecordKey = std::tuple<bool, std::string, std::string, std::string, std::string>;

RecordKey KeyOf(bool isPersonal, std::string_view name, std::string_view day, std::string_view month,
                std::string_view year) {
    return {isPersonal, std::string(name), std::string(day), std::string(month),
            isPersonal ? std::string(year) : std::string()};
}

} // namespace

IcsReading ReadIcsEvents(std::string_view text, bool nationalByDefault) {
    IcsReading reading;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The calendars are cut into their events, and libical parses one event
    // at a time: a tree of the whole file would take some twenty times its
    // size in memory. Only a calendar that ends counts, as libical has it.
    enum class Where { Outside, InCalendar, InEvent } where = Where::Outside;
    IcsReading calendar; // the events of the calendar being read
    std::string event;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        // A folded line goes on with a blank or a tab: never a BEGIN or an END.
        std::string_view name = line;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        const auto is = [name](std::string_view wanted) { return EqualsAsciiNoCase(name, wanted); };
        switch (where) {
        case Where::Outside:
            if (is("BEGIN:VCALENDAR")) where = Where::InCalendar;
            break;
        case Where::InCalendar:
            if (is("BEGIN:VEVENT")) {
                where = Where::InEvent;
                event = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
            } else if (is("END:VCALENDAR")) {
                where = Where::Outside;
                reading.isCalendar = true;
                for (IcsEntry &entry : calendar.entries) reading.entries.push_back(std::move(entry));
                for (IcsRefusal &refusal : calendar.refused) reading.refused.push_back(std::move(refusal));
                calendar = {};
            }
            break;
        case Where::InEvent:
            event.append(line).append("\r\n");
            if (!is("END:VEVENT")) break;
            where = Where::InCalendar;
            event += "END:VCALENDAR\r\n";
            if (const std::unique_ptr<icalcomponent, ComponentFree> parsed{icalparser_parse_string(event.c_str())})
                for (icalcomponent *c = icalcomponent_get_first_component(parsed.get(), ICAL_VEVENT_COMPONENT); c;
                     c = icalcomponent_get_next_component(parsed.get(), ICAL_VEVENT_COMPONENT))
                    CollectEvents(c, nationalByDefault, calendar);
            break;
        }
    }
    return reading;
}

IcsImport ImportIcs(const std::filesystem::path &memoPath, std::string_view text, bool nationalByDefault) {
    IcsImport result;
    IcsReading reading = ReadIcsEvents(text, nationalByDefault);
    if (!reading.isCalendar) {
        result.status = IcsImport::Status::NotCalendar;
        return result;
    }
    result.refused = std::move(reading.refused);

    // The names are checked against the file's encoding as the editor checks them.
    TextFormat format;
    {
        const EventFile content = ReadEventFile(memoPath, LineText::Undecoded);
        if (content.status() != ReadStatus::Ok) {
            result.status = IcsImport::Status::Unreadable;
            result.readStatus = content.status();
            return result;
        }
        format = content.format();
    }
    std::vector<IcsEntry> candidates;
    for (IcsEntry &entry : reading.entries) {
        if (auto why = NameFault(entry, format))
            result.refused.push_back({entry.record.Name, std::move(*why)});
        else
            candidates.push_back(std::move(entry));
    }

    // Which are new is decided under the writer's lock, on the lines it rewrites.
    std::vector<IcsEntry> added, present;
    std::string missing;
    bool asked = false;
    LineChange change;
    change.applies = [&](const std::vector<std::string_view> &lines) {
        asked = true;
        added.clear();
        present.clear();
        missing.clear();
        std::set<RecordKey> known;
        SectionLineWalk(lines, [&known](const SectionEntry &e) {
            known.insert(KeyOf(e.isPersonal, e.fields.Name, e.fields.Day, e.fields.Month, e.fields.Year));
            return true;
        });
        for (IcsEntry &entry : candidates) {
            const EventRecord &r = entry.record;
            if (known.insert(KeyOf(entry.isPersonal, r.Name, r.Day, r.Month, r.Year)).second)
                added.push_back(entry);
            else
                present.push_back(entry);
        }
        for (const bool isPersonal : {false, true}) {
            const bool needed = std::any_of(added.begin(), added.end(),
                                            [isPersonal](const IcsEntry &e) { return e.isPersonal == isPersonal; });
            if (needed && std::find(lines.begin(), lines.end(), SectionHeader(isPersonal)) == lines.end())
                missing = SectionHeader(isPersonal);
        }
        return missing.empty() && !added.empty();
    };
    std::array<bool, 2> inserted{}; // by section: only after its first header line
    change.each = [&added, &inserted](std::string_view line, std::vector<std::string> &out) {
        out.emplace_back(line);
        for (const bool isPersonal : {false, true}) {
            if (inserted[isPersonal] || line != SectionHeader(isPersonal)) continue;
            inserted[isPersonal] = true;
            for (const IcsEntry &entry : added)
                if (entry.isPersonal == isPersonal) out.push_back(BuildEventLine(entry.record, isPersonal));
        }
    };

    const std::optional<FileError> error = RewriteEventFile(memoPath, change);
    result.present = std::move(present);
    if (!missing.empty()) {
        result.status = IcsImport::Status::NoSection;
        result.missingSection = missing;
        result.present.clear();
        return result;
    }
    if (error && asked && added.empty()) return result; // nothing new: the file is left as it is
    if (error) {
        result.status = IcsImport::Status::WriteFailed;
        result.error = error;
        result.present.clear();
        return result;
    }
    result.added = std::move(added);
    return result;
}

} // namespace pc
