#include "events/event_record.h"

#include <cstring>

namespace pc {

EventFields SplitEventLine(std::string_view line, bool isPersonal) {
    EventFields fields;
    if (line.empty() || line.front() == '\'') return fields;

    // The name, the long field, is found with memchr; the short numbers
    // after it are split in one pass of pointers, with none of substr's
    // checks: every start-up and redraw splits each line of the file. What
    // follows the last field's comma is dropped.
    const char *const end = line.data() + line.size();
    const auto *comma = static_cast<const char *>(std::memchr(line.data(), ',', line.size()));
    if (!comma) {
        fields.Name = line;
        return fields;
    }
    fields.Name = std::string_view(line.data(), static_cast<std::size_t>(comma - line.data()));
    std::string_view *const order[] = {&fields.Day, &fields.Month, isPersonal ? &fields.Year : &fields.Lead,
                                       &fields.Lead};
    const std::size_t count = isPersonal ? 4 : 3;
    std::size_t field = 0;
    const char *start = comma + 1;
    for (const char *at = start; at != end; ++at) {
        if (*at != ',') continue;
        *order[field] = std::string_view(start, static_cast<std::size_t>(at - start));
        if (++field == count) return fields;
        start = at + 1;
    }
    *order[field] = std::string_view(start, static_cast<std::size_t>(end - start));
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
