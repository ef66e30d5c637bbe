/*
 * Lists named dates one to a line, padded so that the names start in one column. AgendaDays cuts
 * the span at the calendar's last day, and AgendaPrintout uses it again to learn the widest
 * countdown before it writes the first line. Widths are counted in characters, as a Cyrillic
 * letter takes two bytes in UTF-8.
 */
#include "cli/agenda_printout.h"

#include "calendar/calendar.h"
#include "cli/year_printout.h"
#include "events/control_characters.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

constexpr const char *kWeekdays[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
constexpr std::string_view kToday = "сегодня";

std::string DaysAhead(long long days) {
    return days == 0 ? std::string(kToday) : "через " + std::to_string(days) + " дн.";
}

// Characters, not bytes.
std::size_t Width(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

} // namespace

int AgendaDays(const Date &first, int days) {
    // Both ends count: from 30.12.2099 left is 2, so 7 days become 2.
    const long long left = DayNumber(kLastYear, 12, 31) - DayNumber(first.year, first.month, first.day) + 1;
    return static_cast<int>(std::clamp<long long>(days, 0, left));
}

std::string AgendaPrintout(const std::vector<NamedDate> &named, const Date &first, int days, bool colours) {
    const long long from = DayNumber(first.year, first.month, first.day);
    // The farthest day has the widest countdown: 7 days end at "через 6 дн.", 11 characters.
    const std::size_t column = std::max(Width(kToday), Width(DaysAhead(std::max(AgendaDays(first, days) - 1, 0))));
    std::string out;
    out.reserve(named.size() * 64);
    for (const NamedDate &date : named) {
        const long long day = DayNumber(date.date.year, date.date.month, date.date.day);
        char when[16];
        std::snprintf(when, sizeof when, "%02d.%02d.%04d ", date.date.day, date.date.month, date.date.year);
        out += when;
        out += kWeekdays[WeekdayOf(day) - 1];
        out += "  ";
        const std::string ahead = DaysAhead(day - from);
        out += ahead;
        // Unsigned arithmetic: the dates must lie within the span, or a wider countdown would wrap
        // the count.
        out.append(column - Width(ahead) + 2, ' ');
        const char *colour = RoleColour(IsHoliday(date.kind) ? ColorRole::National : ColorRole::Personal);
        if (colours) out.append("\x1b[").append(colour).append("m");
        out += EscapeControls(date.text);
        if (colours) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

} // namespace pc
