#pragma once

#include <string>
#include <string_view>

namespace pc {

// One line of an event section, every field as text.
struct EventRecord {
    std::string Name;
    std::string Day;
    std::string Month;
    std::string Year;
    std::string Lead;

    bool operator==(const EventRecord &) const = default;
};

// The same fields as views into the line they were split from.
struct EventFields {
    std::string_view Name;
    std::string_view Day;
    std::string_view Month;
    std::string_view Year;
    std::string_view Lead;
};

// Splits a line at every ","; a comment line (first character "'") gives five
// empty fields. The fourth field is Year in the personal section, Lead otherwise.
EventFields SplitEventLine(std::string_view line, bool isPersonal);

// The fields copied out of their line.
EventRecord CopyFields(const EventFields &fields);

// As SplitEventLine, with the fields copied.
EventRecord ParseEventLine(std::string_view line, bool isPersonal);

// The line of a record, its fields joined by ",", nothing trimmed; a national
// line has no year.
std::string BuildEventLine(const EventRecord &record, bool isPersonal);

} // namespace pc
