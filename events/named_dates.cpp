/*
 * Lists the dates that event records name within a span of days. Yearly records and dated records
 * are each tried in every year the span touches; one shared filter drops what falls outside, and a
 * sort by day and then by record order gives the result.
 */
#include "events/named_dates.h"

#include "calendar/calendar.h"
#include "events/dated_sections.h"
#include "events/day_info.h"
#include "events/highlight_events.h"
#include "events/section_walk.h"

#include <algorithm>
#include <optional>

namespace pc {

namespace {

// A candidate with its sort keys: the day number first, then the record's place in the walks.
struct Found {
    long long day;
    std::size_t order;
    NamedDate named;
};

} // namespace

std::vector<NamedDate> NamedDatesBetween(const std::vector<std::string_view> &lines, const Date &first, int days) {
    std::vector<Found> found;
    if (days <= 0) return {};
    const long long from = DayNumber(first.year, first.month, first.day);
    const long long to = from + days; // exclusive
    // The last day inside the span bounds the years to try: 5 days from 30 December 2023 end on 3
    // January 2024, so a 1 January record is tried in both years and only its 2024 date passes the
    // filter.
    const Date last = DateOfDayNumber(to - 1);
    std::size_t order = 0;
    const auto add = [&](const Date &date, NamedKind kind, std::string_view name, std::string text) {
        const long long day = DayNumber(date.year, date.month, date.day);
        if (day < from || day >= to) return;
        found.push_back({day, order, {date, kind, std::string(name), std::move(text)}});
    };

    SectionFieldWalk(lines, [&](const EventFields &record, bool isPersonal) {
        ++order;
        const RecordDate date = ReadRecordDate(record);
        // Unlike the colouring, which stops at a bad month, this skips the record and goes on.
        if (date.day == 0 || date.month == 0) return true;
        for (int year = first.year; year <= last.year; ++year) {
            if (!IsRealDate(year, date.month, date.day)) continue;
            const Date on{year, date.month, date.day};
            if (isPersonal)
                add(on, NamedKind::Personal, record.Name,
                    AnniversaryText(record.Name, record.Year, year, Exclaimed::No));
            else
                add(on, NamedKind::National, record.Name, std::string(record.Name));
        }
        return true;
    });
    const DatedRecords dated = ReadDatedRecords(lines);
    for (const DatedRecord &record : dated.records) {
        // The count runs on from the first walk, so on a shared day the dated records come after
        // the yearly ones.
        ++order;
        const NamedKind kind = record.section == kOnceSection ? NamedKind::Once : NamedKind::Moving;
        for (int year = first.year; year <= last.year; ++year)
            if (const std::optional<Date> date = record.DateIn(year))
                add(*date, kind, record.name, std::string(record.name));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.day != b.day ? a.day < b.day : a.order < b.order; });
    std::vector<NamedDate> out;
    out.reserve(found.size());
    for (Found &f : found) out.push_back(std::move(f.named));
    return out;
}

} // namespace pc
