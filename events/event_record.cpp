#include "events/event_record.h"

#include <array>

namespace pc {

EventFields SplitEventLine(std::string_view line, bool isPersonal) {
    EventFields fields;
    if (line.starts_with('\'')) return fields;

    std::array<std::string_view *, 5> order{};
    if (isPersonal)
        order = {&fields.Name, &fields.Day, &fields.Month, &fields.Year, &fields.Lead};
    else
        order = {&fields.Name, &fields.Day, &fields.Month, &fields.Lead, nullptr};

    std::size_t start = 0;
    for (std::string_view *field : order) {
        if (!field) break;
        const std::size_t comma = line.find(',', start);
        *field = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

EventRecord ParseEventLine(std::string_view line, bool isPersonal) {
    const EventFields fields = SplitEventLine(line, isPersonal);
    return {std::string(fields.Name), std::string(fields.Day), std::string(fields.Month), std::string(fields.Year),
            std::string(fields.Lead)};
}

} // namespace pc
