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
};

// Splits a line at every ","; a comment line (first character "'") gives five
// empty fields. The fourth field is Year in the personal section, Lead otherwise.
EventRecord ParseEventLine(std::string_view line, bool isPersonal);

} // namespace pc
