#include "events/event_record.h"

#include <array>

namespace pc {

EventFields SplitEventLine(std::string_view line, bool isPersonal) {
    EventFields fields;
    if (line.starts_with('\'')) return fields;

    const std::array<std::string_view *, 5> order =
        isPersonal ? std::array{&fields.Name, &fields.Day, &fields.Month, &fields.Year, &fields.Lead}
                   : std::array{&fields.Name, &fields.Day, &fields.Month, &fields.Lead, &fields.Year};
    const std::size_t count = isPersonal ? 5 : 4;

    // The name, the long field, is found with memchr; the short numbers
    // after it are split in one pass. What follows the last field's comma is dropped.
    const std::size_t nameEnd = line.find(',');
    fields.Name = line.substr(0, nameEnd);
    if (nameEnd == std::string_view::npos) return fields;
    std::size_t field = 1;
    std::size_t start = nameEnd + 1;
    for (std::size_t i = start; i < line.size(); ++i) {
        if (line[i] != ',') continue;
        *order[field] = line.substr(start, i - start);
        if (++field == count) return fields;
        start = i + 1;
    }
    *order[field] = line.substr(start);
    return fields;
}

EventRecord CopyFields(const EventFields &fields) {
    return {std::string(fields.Name), std::string(fields.Day), std::string(fields.Month), std::string(fields.Year),
            std::string(fields.Lead)};
}

EventRecord ParseEventLine(std::string_view line, bool isPersonal) {
    return CopyFields(SplitEventLine(line, isPersonal));
}

std::string BuildEventLine(const EventRecord &record, bool isPersonal) {
    std::string line = record.Name + ',' + record.Day + ',' + record.Month + ',';
    if (isPersonal) line += record.Year + ',';
    return line + record.Lead;
}

} // namespace pc
