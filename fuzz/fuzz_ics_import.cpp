// The iCalendar import's reading on any bytes. First byte: bit 0 puts events
// without a category into [national]. The rest is the calendar file.
// Besides crashes: unless the file is refused whole (then with a reason),
// every event the text begins, as a plain model of the lines counts them,
// comes out either taken or refused with a reason; nothing is taken from a
// text without a calendar.

#include "fuzz_support.h"
#include "ics/ics_import.h"

using namespace pc;
using namespace pc::fuzz;

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "BEGIN:VEVENT" in any case, blanks and tabs around the name.
bool BeginsEvent(const std::string &line) {
    if (line.size() < 6) return false;
    std::string head;
    for (std::size_t i = 0; i < 6; ++i) head += Upper(line[i]);
    if (head != "BEGIN:") return false;
    std::size_t first = 6, last = line.size();
    while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
    while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
    std::string name;
    for (std::size_t i = first; i < last; ++i) name += Upper(line[i]);
    return name == "VEVENT";
}

// The lines one character at a time: they end at LF (a CR before it is
// dropped) when the text has an LF, else at CR; a line that starts with a
// blank or a tab goes on the one before, without that character.
std::size_t BegunEvents(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
    std::vector<std::string> physical;
    std::string current;
    for (const char c : text) {
        if (c != end) {
            current += c;
            continue;
        }
        if (end == '\n' && !current.empty() && current.back() == '\r') current.pop_back();
        physical.push_back(current);
        current.clear();
    }
    if (!text.empty() && text.back() != end) {
        if (end == '\n' && !current.empty() && current.back() == '\r') current.pop_back();
        physical.push_back(current);
    }
    std::size_t count = 0;
    std::string logical;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        const std::string &line = physical[i];
        if (i > 0 && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            logical += line.substr(1);
            continue;
        }
        if (i > 0) count += BeginsEvent(logical);
        logical = line;
    }
    if (!physical.empty()) count += BeginsEvent(logical);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const bool national = input.byte() & 1;
    const std::string_view text = input.rest();

    const IcsReading reading = ReadIcsEvents(text, national);
    if (reading.refusal) {
        FUZZ_CHECK(!reading.refusal->empty());
        return 0;
    }
    FUZZ_CHECK(reading.entries.size() + reading.refused.size() == BegunEvents(text));
    for (const IcsRefusal &refusal : reading.refused) FUZZ_CHECK(!refusal.reason.empty());
    if (!reading.isCalendar) FUZZ_CHECK(reading.entries.empty());
    for (const IcsEntry &entry : reading.entries) {
        FUZZ_CHECK(!entry.record.Name.empty());
        // A year only where the section has one, a rule only in [moving].
        const bool withYear = entry.section == kPersonalIcsSection || entry.section == kOnceSection;
        FUZZ_CHECK(withYear != entry.record.Year.empty());
        FUZZ_CHECK((entry.section == kMovingSection) == entry.record.Day.empty());
        FUZZ_CHECK(entry.section != kMovingSection || ParseMovingRule(MovingRuleText(entry.rule)) == entry.rule);
    }
    return 0;
}
