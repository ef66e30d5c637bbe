/*
 * Collects the messages for one clicked day cell. The cell index gives the month and the caption
 * the day; records matching both add a message in the order the walk meets them, and today's own
 * message comes last. The result is empty when nothing matches.
 */
#include "app/day_info.h"

#include "calendar/number_text.h"
#include "events/section_walk.h"

namespace pc {

namespace {

std::string PersonalText(const EventRecord &record, const std::string &yearText) {
    const auto shown = ParseWholeNumber(yearText);
    const auto happened = ParseWholeNumber(record.Year);
    // Without both years there is no anniversary to count: the name alone.
    if (!shown || !happened) return record.Name;
    // With 2024 shown, a record of 2000 gives 24 and reads as the 24th anniversary; one of 2030
    // gives -6, negated so the text says 6 years before.
    const long long d = *shown - *happened;
    if (d > 0) return record.Name + " (" + std::to_string(d) + "-я годовщина!)";
    if (d < 0) return record.Name + " (за " + std::to_string(-d) + " лет до наступления!)";
    return record.Name + " (Это произошло в этом году!)";
}

} // namespace

std::vector<DayMessage> DayInfoMessages(const std::vector<std::string> &lines, int cellIndex,
                                        const std::string &caption, const std::string &yearText, const Date &today) {
    const int month = MonthOfDayCell(cellIndex);
    std::vector<DayMessage> messages;
    SectionWalk(lines, [&](const EventRecord &record, bool isPersonal) {
        const auto recordMonth = ParseNumber(record.Month);
        // A record without a numeric month says nothing about any day.
        if (!recordMonth || caption != record.Day || *recordMonth != month) return true;
        if (isPersonal)
            messages.push_back({"Знаменательная дата!", PersonalText(record, yearText)});
        else
            messages.push_back({"Праздник!", record.Name});
        return true;
    });
    // A caption that is no whole number cannot be today.
    const auto day = ParseWholeNumber(caption);
    if (day && *day == today.day && month == today.month) messages.push_back({"Текущий день", "Сегодняшнее число"});
    return messages;
}

} // namespace pc
