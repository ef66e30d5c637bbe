/*
 * Turns a holiday rule written in Russian into a MovingRule, writes such a rule back as text, and
 * computes its date in a given year. Reading branches on the opening words: the two Easter names
 * lead to an offset parser, other text to the weekday parser. Both check their words before
 * filling a rule, so MovingDate and MovingRuleText can use its fields as indexes and day counts
 * without testing them again. The state kept between calls is the offset bounds, worked out on
 * first use.
 */
#include "calendar/moving_rule.h"

#include "calendar/calendar.h"
#include "calendar/day_description.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace pc {

namespace {

constexpr std::string_view kOrthodox = "Пасха";
constexpr std::string_view kWestern = "Западная Пасха";

// Masculine, feminine and neuter forms of each ordinal; index 0 is "last".
constexpr std::array<std::array<std::string_view, 3>, 6> kOrdinals{{
    {"последний", "последняя", "последнее"},
    {"первый", "первая", "первое"},
    {"второй", "вторая", "второе"},
    {"третий", "третья", "третье"},
    {"четвёртый", "четвёртая", "четвёртое"},
    {"пятый", "пятая", "пятое"},
}};
// Also read without the diaeresis, as it is often typed.
constexpr std::array<std::string_view, 3> kFourthPlain{"четвертый", "четвертая", "четвертое"};

// The grammatical gender of each weekday (1 Monday to 7 Sunday), as an
// index into an ordinal's forms.
constexpr std::array<int, 7> kWeekdayGender{0, 0, 1, 0, 1, 1, 2};

// The number (from 1) whose word the text is, 0 for none.
int NumberOfWord(std::string_view word, int last, std::string_view (*wordOf)(int)) {
    for (int n = 1; n <= last; ++n)
        if (wordOf(n) == word) return n;
    return 0;
}

int DayOfYear(const Date &date) {
    return static_cast<int>(DayNumber(date.year, date.month, date.day) - DayNumber(date.year, 1, 1)) + 1;
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// The offsets an Easter rule may have: its date stays in Easter's year in
// every rule year.
std::pair<int, int> OffsetBounds(Date (*easter)(int)) {
    // Starts wider than a year allows, and each year narrows it. Easter on 23 March 1913 is day
    // 82, so no offset may go below 1 - 82 = -81, which lands on 1 January.
    int lowest = -1000;
    int highest = 1000;
    for (int year = kFirstRuleYear; year <= kLastRuleYear; ++year) {
        const int day = DayOfYear(easter(year));
        lowest = std::max(lowest, 1 - day);
        highest = std::min(highest, DaysInYear(year) - day);
    }
    return {lowest, highest};
}

std::optional<int> ParseOffset(std::string_view text) {
    if (text.empty()) return 0;
    // A sign and one to three characters after it, so the value cannot overflow an int; a bare
    // "48" without a sign is no offset.
    if (text.size() < 2 || text.size() > 4 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 1, end, value);
    // Reading must reach the end: "+4x" stops at the x and is refused.
    if (error != std::errc() || stop != end) return std::nullopt;
    return text[0] == '-' ? -value : value;
}

std::optional<MovingRule> ParseEaster(std::string_view text, MovingRule::Kind kind, std::string_view word) {
    const std::optional<int> offset = ParseOffset(text.substr(word.size()));
    if (!offset) return std::nullopt;
    // Each scan computes 201 Easters, so it runs once, at the first Easter text with a readable
    // offset, and the result is kept.
    static const std::pair<int, int> orthodox = OffsetBounds(&OrthodoxEaster);
    static const std::pair<int, int> western = OffsetBounds(&WesternEaster);
    const std::pair<int, int> &bounds = kind == MovingRule::Kind::OrthodoxEaster ? orthodox : western;
    if (*offset < bounds.first || *offset > bounds.second) return std::nullopt;
    MovingRule rule;
    rule.kind = kind;
    rule.offset = *offset;
    return rule;
}

template <typename Table> int IndexIn(const Table &table, std::string_view word) {
    const auto found = std::find(table.begin(), table.end(), word);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

std::optional<MovingRule> ParseWeekday(std::string_view text) {
    // Splits at the first two spaces. A doubled space leaves an empty word or a month word that
    // starts with a space, and a further space stays in the month word; none of these match a
    // name, so the text is refused.
    const std::size_t first = text.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view ordinalWord = text.substr(0, first);
    const std::string_view weekdayWord = text.substr(first + 1, second - first - 1);
    const std::string_view monthWord = text.substr(second + 1);

    int ordinal = -1;
    // The row found is the ordinal itself, whichever gender was typed. Agreement with the weekday
    // is not checked; MovingRuleText writes the agreeing form.
    for (std::size_t n = 0; n < kOrdinals.size() && ordinal < 0; ++n)
        if (IndexIn(kOrdinals[n], ordinalWord) >= 0) ordinal = static_cast<int>(n);
    if (ordinal < 0 && IndexIn(kFourthPlain, ordinalWord) >= 0) ordinal = 4;
    const int weekday = NumberOfWord(weekdayWord, 7, &WeekdayWord);
    const int month = NumberOfWord(monthWord, 12, &MonthWordAfterDay);
    if (ordinal < 0 || weekday == 0 || month == 0) return std::nullopt;

    MovingRule rule;
    rule.kind = MovingRule::Kind::Weekday;
    // Row 0 holds the words for "last", which a rule marks as kLast; MovingRuleText maps it back
    // to the row.
    rule.ordinal = ordinal == 0 ? MovingRule::kLast : ordinal;
    rule.weekday = weekday;
    rule.month = month;
    return rule;
}

} // namespace

std::optional<MovingRule> ParseMovingRule(std::string_view text) {
    if (text.starts_with(kWestern)) return ParseEaster(text, MovingRule::Kind::WesternEaster, kWestern);
    if (text.starts_with(kOrthodox)) return ParseEaster(text, MovingRule::Kind::OrthodoxEaster, kOrthodox);
    return ParseWeekday(text);
}

std::string MovingRuleText(const MovingRule &rule) {
    if (rule.kind != MovingRule::Kind::Weekday) {
        std::string text(rule.kind == MovingRule::Kind::OrthodoxEaster ? kOrthodox : kWestern);
        if (rule.offset > 0) text += '+';
        // A negative number brings its own minus, and zero adds nothing, which ParseOffset reads
        // back as 0.
        if (rule.offset != 0) text += std::to_string(rule.offset);
        return text;
    }
    const int ordinal = rule.ordinal == MovingRule::kLast ? 0 : rule.ordinal;
    std::string text(kOrdinals[ordinal][kWeekdayGender[rule.weekday - 1]]);
    text.append(" ").append(WeekdayWord(rule.weekday)).append(" ").append(MonthWordAfterDay(rule.month));
    return text;
}

Date OrthodoxEaster(int year) {
    // The Julian computus gives a Julian date in March or April.
    const int a = year % 4;
    const int b = year % 7;
    const int c = year % 19;
    const int d = (19 * c + 15) % 30;
    // As d is at most 29, the 34 keeps the dividend positive. For 2025 d = 14 and e = 2, so the
    // sum 130 gives month 4 and day 7: 7 April Julian.
    const int e = (2 * a + 4 * b - d + 34) % 7;
    const int month = (d + e + 114) / 31;
    const int day = (d + e + 114) % 31 + 1;
    // The calendars part by one more day in each century year the Gregorian
    // calendar does not take as leap: 13 days from 1900, 14 from March 2100.
    const int apart = year / 100 - year / 400 - 2;
    // The Julian date is counted as if it were Gregorian, then shifted: 7 April 2025 plus 13 days
    // is 20 April.
    return DateOfDayNumber(DayNumber(year, month, day) + apart);
}

Date WesternEaster(int year) {
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // As h is at most 29 and k at most 3, the 32 keeps this from going negative. For 2025 h = 23,
    // l = 6 and m = 0, so 143 gives month 4 and day 20.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {year, month, day};
}

std::optional<Date> MovingDate(const MovingRule &rule, int year) {
    if (year < kFirstRuleYear || year > kLastRuleYear) return std::nullopt;
    switch (rule.kind) {
    case MovingRule::Kind::OrthodoxEaster:
    case MovingRule::Kind::WesternEaster: {
        const Date easter = rule.kind == MovingRule::Kind::OrthodoxEaster ? OrthodoxEaster(year) : WesternEaster(year);
        // Day numbers carry the offset over month ends: 48 days before 20 April 2025 is 3 March.
        return DateOfDayNumber(DayNumber(easter.year, easter.month, easter.day) + rule.offset);
    }
    case MovingRule::Kind::Weekday: {
        const int days = DaysInMonth(year, rule.month);
        if (rule.ordinal == MovingRule::kLast) {
            const int lastWeekday = WeekdayOf(DayNumber(year, rule.month, days));
            // Steps back from the month's last day. November 2025 ends on a Sunday, so its last
            // Friday is 30 - (7 - 5 + 7) % 7 = 28.
            return Date{year, rule.month, days - (lastWeekday - rule.weekday + 7) % 7};
        }
        const int firstWeekday = WeekdayOf(DayNumber(year, rule.month, 1));
        // Adding 7 keeps the remainder in 0 to 6. January 2025 starts on a Wednesday, so its third
        // Monday is 1 + (1 - 3 + 7) % 7 + 14 = 20.
        const int day = 1 + (rule.weekday - firstWeekday + 7) % 7 + 7 * (rule.ordinal - 1);
        if (day > days) return std::nullopt;
        return Date{year, rule.month, day};
    }
    }
    return std::nullopt;
}

} // namespace pc
