#include "calendar/day_description.h"

#include <array>

namespace pc {

namespace {

// Aligned by hand: the formatter counts bytes, not Cyrillic letters.
// clang-format off
constexpr std::array<const char *, 7> kWeekdays{"понедельник", "вторник", "среда",  "четверг",
                                                "пятница",     "суббота", "воскресенье"};

// The month names in the form that follows a day number.
constexpr std::array<const char *, 12> kMonthsOf{"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                                 "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
// clang-format on

} // namespace

std::string_view WeekdayWord(int weekday) { return kWeekdays[weekday - 1]; }

std::string_view MonthWordAfterDay(int month) { return kMonthsOf[month - 1]; }

std::string DayDescription(const Date &date, int weekdayRow, std::uint8_t events, bool isToday) {
    // Appended piece by piece: GCC 12 takes `" " + std::to_string(...)` for an
    // overlapping copy at -O2 (-Wrestrict).
    std::string text;
    if (weekdayRow >= 0 && weekdayRow < 7) {
        text += kWeekdays[weekdayRow];
        text += ", ";
    }
    text += std::to_string(date.day);
    if (date.month >= 1 && date.month <= 12) {
        text += ' ';
        text += kMonthsOf[date.month - 1];
    }
    text += ' ';
    text += std::to_string(date.year);
    text += " г.";
    if (events & kNationalEvent) text += ", праздник";
    if (events & kPersonalEvent) text += ", памятная дата";
    if (isToday) text += ", сегодня";
    return text;
}

} // namespace pc
