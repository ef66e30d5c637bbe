#pragma once

#include "calendar/year_grid.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A memorable date's name with its anniversary counted in shownYear, as the
// day's box tells it ("Иван (46-я годовщина!)"), or without the "!" as a list
// shows it; the name alone without both years.
enum class Exclaimed { Yes, No };
std::string AnniversaryText(std::string_view name, std::string_view recordYear, std::optional<long long> shownYear,
                            Exclaimed exclaimed);

struct DayMessage {
    std::string title;
    std::string text;
};

// What a click on a day cell tells, in the order the boxes come: the
// holidays and memorable dates of that day in file order, the [moving]
// holidays right after the last holiday of the first two sections and the
// [once] dates right after their last memorable date, then today's note.
// cellYear is the year laid out, whose [once] and [moving] dates the cells
// show; yearText is the year box, in which anniversaries are counted.
std::vector<DayMessage> DayInfoMessages(const std::vector<std::string_view> &lines, int cellIndex,
                                        const std::string &caption, int cellYear, const std::string &yearText,
                                        const Date &today);

// The same messages handed over one at a time as they are found: a day of a
// million events would otherwise hold a million messages at once.
using DayMessageSink = std::function<void(const DayMessage &message)>;
void ForEachDayInfoMessage(const std::vector<std::string_view> &lines, int cellIndex, const std::string &caption,
                           int cellYear, const std::string &yearText, const Date &today, const DayMessageSink &sink);

} // namespace pc
