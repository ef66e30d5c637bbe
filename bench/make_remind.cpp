// Prints the events of a generated memo.ini of N events as a remind(1) file,
// so both programs can be given the same work: each event with a lead is a
// yearly reminder with that many days of warning, whose message is its name
// followed by remind's "today", "tomorrow" or "in D days' time".
// With --calendar, every event is a plain yearly reminder whose message is
// its name, for remind's calendars (-s) beside --agenda, which lists every
// event, with a lead or not.
// Usage: make_remind [--calendar] N > events.rem

#include "bench/event_generator.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// remind reads "%" and "[" in a message as substitutions.
std::string Escaped(const std::string &name) {
    std::string out;
    for (const char c : name) {
        if (c == '%' || c == '[') out += c;
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    const bool calendar = argc == 3 && std::strcmp(argv[1], "--calendar") == 0;
    if (calendar) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    const std::optional<std::size_t> count = pc::bench::CountArgument(argc, argv);
    if (!count) {
        std::fprintf(stderr, "usage: %s [--calendar] N > events.rem\n", argv[0]);
        return 2;
    }
    static constexpr const char *kMonth[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string out;
    for (const pc::bench::GeneratedEvent &event : pc::bench::GenerateEvents(*count).events) {
        if (calendar) {
            out += "REM " + std::to_string(event.day) + " " + kMonth[event.month - 1] + " MSG " + Escaped(event.name) +
                   "\n";
            continue;
        }
        // An event without a lead is never listed by the scan; it stays in
        // the file, as a comment, so both programs read as many lines.
        if (event.lead == 0) {
            out += "# " + pc::bench::EventLine(event) + "\n";
            continue;
        }
        out += "REM " + std::to_string(event.day) + " " + kMonth[event.month - 1] + " +" + std::to_string(event.lead) +
               " MSG " + Escaped(event.name) + " %b\n";
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
