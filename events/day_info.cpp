/*
 * Works out what a click on a day cell tells, and words the anniversary of a memorable date. Both
 * public entries run the same internal routine, so a gathered list and messages handed over singly
 * agree in content and order. That routine collects the day's dated records first, then walks the
 * ordinary event records and slots the collected ones in behind the last record of the matching
 * kind. Only the dated messages are held back; ordinary matches go to the sink at once.
 */
#include "events/day_info.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/section_walk.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pc {

std::string AnniversaryText(std::string_view name, std::string_view recordYear, std::optional<long long> shownYear,
                            Exclaimed exclaimed) {
    const auto happened = ParseWholeNumber(recordYear);
    std::string text(name);
    // Without both years there is no anniversary to count: the name alone.
    if (!shownYear || !happened) return text;
    // Shown 2024 against recorded 1978 gives 46, an anniversary; against 2030 it gives -6, worded
    // as 6 years ahead; equal years give 0 and the last text.
    const long long d = *shownYear - *happened;
    const char *mark = exclaimed == Exclaimed::Yes ? "!)" : ")";
    if (d > 0) return text + " (" + std::to_string(d) + "-я годовщина" + mark;
    if (d < 0) return text + " (за " + std::to_string(-d) + " лет до наступления" + mark;
    return text + " (Это произошло в этом году" + mark;
}

namespace {

// The messages of the [once] and [moving] records of the day, in file order.
struct DatedMessages {
    std::vector<DayMessage> moving;
    std::vector<DayMessage> once;
};

DatedMessages DatedMessagesOf(const std::vector<std::string_view> &lines, const Date &day) {
    DatedMessages messages;
    if (day.day == 0) return messages;
    // The loop keeps the whole temporary alive through its records member, and the names are
    // copied because the messages outlive these views.
    for (const DatedRecord &record : ReadDatedRecords(lines).records) {
        // A record with no date in that year yields an empty optional, which never equals the day,
        // so it is skipped too.
        if (record.DateIn(day.year) != day) continue;
        if (record.section == kMovingSection)
            messages.moving.push_back({"Праздник!", std::string(record.name)});
        else
            messages.once.push_back({"Знаменательная дата!", std::string(record.name)});
    }
    return messages;
}

// Fields as views into the lines: only the records of the day are copied.
void Messages(const std::vector<std::string_view> &lines, int cellIndex, const std::string &caption, int cellYear,
              const std::string &yearText, const Date &today, const DayMessageSink &sink) {
    const int month = MonthOfDayCell(cellIndex);
    DatedMessages dated = DatedMessagesOf(lines, {cellYear, month, LaidOutDay(caption)});
    const auto tell = [&sink](std::vector<DayMessage> &messages) {
        for (const DayMessage &message : messages) sink(message);
        messages.clear();
    };
    // Where the two kinds of the first two sections end, found first: the
    // boxes are shown as they are found.
    std::size_t records = 0, lastNational = 0, lastPersonal = 0;
    // Positions count from 1 across both kinds, so 0 means no record of that kind. They must
    // number the records just as the second walk does. With no dated messages the walk is skipped,
    // as there is nothing to place.
    if (!dated.moving.empty() || !dated.once.empty())
        WalkRecordLines(lines, [&](std::string_view, int, bool isPersonal) {
            (isPersonal ? lastPersonal : lastNational) = ++records;
            return true;
        });
    if (lastNational == 0) tell(dated.moving);

    std::size_t record = 0;
    SectionFieldWalk(lines, [&](const EventFields &fields, bool isPersonal) {
        ++record;
        // The day is compared as text, the month as a number.
        if (caption == fields.Day) {
            // A record without a numeric month says nothing about any day.
            const auto recordMonth = ParseNumber(fields.Month);
            if (recordMonth && *recordMonth == month) {
                if (isPersonal)
                    sink({"Знаменательная дата!",
                          AnniversaryText(fields.Name, fields.Year, ParseWholeNumber(yearText), Exclaimed::Yes)});
                else
                    sink({"Праздник!", std::string(fields.Name)});
            }
        }
        if (record == lastNational) tell(dated.moving);
        if (record == lastPersonal) tell(dated.once);
        return true;
    });
    // Telling a list empties it, so this repeats nothing and delivers only what found no place,
    // such as [once] messages when no personal record exists.
    tell(dated.moving);
    tell(dated.once);
    const auto day = ParseWholeNumber(caption);
    if (day && *day == today.day && month == today.month) sink({"Текущий день", "Сегодняшнее число"});
}

} // namespace

std::vector<DayMessage> DayInfoMessages(const std::vector<std::string_view> &lines, int cellIndex,
                                        const std::string &caption, int cellYear, const std::string &yearText,
                                        const Date &today) {
    std::vector<DayMessage> messages;
    Messages(lines, cellIndex, caption, cellYear, yearText, today,
             [&messages](const DayMessage &m) { messages.push_back(m); });
    return messages;
}

void ForEachDayInfoMessage(const std::vector<std::string_view> &lines, int cellIndex, const std::string &caption,
                           int cellYear, const std::string &yearText, const Date &today, const DayMessageSink &sink) {
    Messages(lines, cellIndex, caption, cellYear, yearText, today, sink);
}

} // namespace pc
