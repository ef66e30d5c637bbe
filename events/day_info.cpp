/*
 * Turns a clicked day cell into messages by walking the event records and picking those whose day
 * and month match. Both public functions run the same routine and differ only in the sink: one
 * collects into a vector, the other passes each message straight on. The note about today follows
 * the walk, so it comes last.
 */
#include "events/day_info.h"

#include "calendar/number_text.h"
#include "events/section_walk.h"

namespace pc {

namespace {

// The sign of shown year minus event year picks the wording: 2024 against 1941 gives 83, an
// anniversary, while 1930 gives -11, told as 11 years still to go.
std::string PersonalText(const EventFields &record, const std::string &yearText) {
    const auto shown = ParseWholeNumber(yearText);
    const auto happened = ParseWholeNumber(record.Year);
    const std::string name(record.Name);
    // Without both years there is no anniversary to count: the name alone.
    if (!shown || !happened) return name;
    const long long d = *shown - *happened;
    if (d > 0) return name + " (" + std::to_string(d) + "-я годовщина!)";
    if (d < 0) return name + " (за " + std::to_string(-d) + " лет до наступления!)";
    return name + " (Это произошло в этом году!)";
}

// Fields as views into the lines: only the records of the day are copied.
void Messages(const std::vector<std::string_view> &lines, int cellIndex, const std::string &caption,
              const std::string &yearText, const Date &today, const DayMessageSink &sink) {
    // The caption holds only the day, so the month has to come from the cell's position.
    const int month = MonthOfDayCell(cellIndex);
    SectionFieldWalk(lines, [&](const EventFields &record, bool isPersonal) {
        // Days are compared as text, so a record's "07" does not match the caption "7"; months are
        // compared as numbers.
        if (caption != record.Day) return true;
        // A record without a numeric month says nothing about any day.
        const auto recordMonth = ParseNumber(record.Month);
        if (!recordMonth || *recordMonth != month) return true;
        if (isPersonal)
            sink({"Знаменательная дата!", PersonalText(record, yearText)});
        else
            sink({"Праздник!", std::string(record.Name)});
        return true;
    });
    // A caption that is no whole number gives no note.
    const auto day = ParseWholeNumber(caption);
    if (day && *day == today.day && month == today.month) sink({"Текущий день", "Сегодняшнее число"});
}

} // namespace

std::vector<DayMessage> DayInfoMessages(const std::vector<std::string_view> &lines, int cellIndex,
                                        const std::string &caption, const std::string &yearText, const Date &today) {
    std::vector<DayMessage> messages;
    Messages(lines, cellIndex, caption, yearText, today, [&messages](const DayMessage &m) { messages.push_back(m); });
    return messages;
}

void ForEachDayInfoMessage(const std::vector<std::string_view> &lines, int cellIndex, const std::string &caption,
                           const std::string &yearText, const Date &today, const DayMessageSink &sink) {
    Messages(lines, cellIndex, caption, yearText, today, sink);
}

} // namespace pc
