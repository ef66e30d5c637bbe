// The records of [once] and [moving] and the rules on any bytes. First
// byte: bit 0 chooses [moving]. The rest is the line.

#include "fuzz_support.h"

#include "calendar/calendar.h"
#include "calendar/moving_rule.h"
#include "events/dated_sections.h"

using namespace pc;
using namespace pc::fuzz;

namespace {

// A rule gives, in every year it is computed for, a real date in that year,
// on its weekday and in its month for a weekday rule.
void CheckRuleDates(const MovingRule &rule) {
    for (int year = kFirstRuleYear; year <= kLastRuleYear; ++year) {
        const std::optional<Date> date = MovingDate(rule, year);
        if (rule.kind != MovingRule::Kind::Weekday) FUZZ_CHECK(date.has_value());
        if (!date) {
            FUZZ_CHECK(rule.ordinal == 5);
            continue;
        }
        FUZZ_CHECK(date->year == year && IsRealDate(date->year, date->month, date->day));
        if (rule.kind == MovingRule::Kind::Weekday) {
            FUZZ_CHECK(date->month == rule.month);
            FUZZ_CHECK(WeekdayOf(DayNumber(date->year, date->month, date->day)) == rule.weekday);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const int section = input.byte() & 1 ? kMovingSection : kOnceSection;
    const std::string_view line = input.rest();

    // The line as a rule: what is read is written so that it reads back the same.
    if (const std::optional<MovingRule> rule = ParseMovingRule(line)) {
        FUZZ_CHECK(ParseMovingRule(MovingRuleText(*rule)) == rule);
        CheckRuleDates(*rule);
    }

    const std::optional<DatedRecord> record = ParseDatedRecord(line, section);
    if (!record) return 0;
    FUZZ_CHECK(record->section == section);
    FUZZ_CHECK(!record->lead || (*record->lead >= 0 && *record->lead <= kMaxDatedLead));
    FUZZ_CHECK(record->name.find(',') == std::string_view::npos);
    // A record rebuilt from what was read is read as the same record.
    const std::string rebuilt = section == kOnceSection ? BuildOnceLine(record->name, record->date, record->lead)
                                                        : BuildMovingLine(record->name, record->rule, record->lead);
    const std::optional<DatedRecord> again = ParseDatedRecord(rebuilt, section);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->name == record->name && again->lead == record->lead);
    if (section == kOnceSection) {
        FUZZ_CHECK(again->date == record->date);
        FUZZ_CHECK(record->date.year >= kFirstYear && record->date.year <= kLastYear);
        FUZZ_CHECK(IsRealDate(record->date.year, record->date.month, record->date.day));
    } else {
        FUZZ_CHECK(again->rule == record->rule);
    }
    return 0;
}
