#pragma once

#include "calendar/year_grid.h"

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// A holiday whose date follows a rule each year: a count of days from
// Easter (of the Russian church, or the Western one), or the n-th or last
// weekday of a month. Written by hand without a comma:
//   "Пасха", "Пасха-48", "Пасха+49"          Orthodox Easter and days from it
//   "Западная Пасха", "Западная Пасха-2"     the same from Western Easter
//   "последнее воскресенье ноября", "второе воскресенье августа",
//   "третий понедельник января"             an ordinal (первый … пятый or
//                                           последний, in any gender), a
//                                           weekday and a month's genitive
struct MovingRule {
    enum class Kind : unsigned char { OrthodoxEaster, WesternEaster, Weekday };
    static constexpr int kLast = -1;

    Kind kind = Kind::OrthodoxEaster;
    int offset = 0;  // Easter rules: days after Easter, negative before
    int ordinal = 0; // weekday rules: 1 to 5, or kLast
    int weekday = 0; // 1 Monday to 7 Sunday
    int month = 0;   // 1 to 12

    bool operator==(const MovingRule &) const = default;
};

// The years a rule is computed for: the calendar's, and the year after the
// last, into which a reminder's lead reaches.
inline constexpr int kFirstRuleYear = 1900;
inline constexpr int kLastRuleYear = 2100;

// Nothing for a text of no rule, and for an Easter rule whose date could
// leave its Easter's year in some year of kFirstRuleYear..kLastRuleYear.
std::optional<MovingRule> ParseMovingRule(std::string_view text);

// The rule as ParseMovingRule reads it back, the ordinal in its weekday's gender.
std::string MovingRuleText(const MovingRule &rule);

// Easter as a Gregorian date, for the years kFirstRuleYear..kLastRuleYear:
// the Russian church's from the Julian computus (13 days on to 2099, 14 in
// 2100), and the Western church's.
Date OrthodoxEaster(int year);
Date WesternEaster(int year);

// The rule's date in the year; nothing when that year has no such day (a
// fifth weekday the month lacks) or the year is outside the rule years.
std::optional<Date> MovingDate(const MovingRule &rule, int year);

} // namespace pc
