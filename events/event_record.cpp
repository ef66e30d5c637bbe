#include "events/event_record.h"

#include <array>

namespace pc {

EventRecord ParseEventLine(std::string_view line, bool isPersonal) {
    EventRecord record;
    if (line.starts_with('\'')) return record;

    std::array<std::string *, 5> fields{};
    if (isPersonal)
        fields = {&record.Name, &record.Day, &record.Month, &record.Year, &record.Lead};
    else
        fields = {&record.Name, &record.Day, &record.Month, &record.Lead, nullptr};

    std::size_t start = 0;
    for (std::string *field : fields) {
        if (!field) break;
        const std::size_t comma = line.find(',', start);
        *field = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return record;
}

} // namespace pc
