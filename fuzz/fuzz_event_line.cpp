// The line parser on any bytes. First byte: bit 0 chooses the personal
// section. The rest is the line.

#include "fuzz_support.h"

using namespace pc;
using namespace pc::fuzz;

namespace {

std::vector<std::string_view> SplitAtCommas(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        pieces.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

std::string Piece(const std::vector<std::string_view> &pieces, std::size_t i) {
    return i < pieces.size() ? std::string(pieces[i]) : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input input(data, size);
    const bool isPersonal = input.byte() & 1;
    const std::string_view line = input.rest();

    const EventRecord record = ParseEventLine(line, isPersonal);

    if (line.starts_with('\'')) {
        FUZZ_CHECK(SameRecord(record, EventRecord{}));
        return 0;
    }

    // The pieces between commas, by position; the fourth is Year only in the personal section.
    const std::vector<std::string_view> pieces = SplitAtCommas(line);
    EventRecord expected{Piece(pieces, 0), Piece(pieces, 1), Piece(pieces, 2), {}, {}};
    if (isPersonal) {
        expected.Year = Piece(pieces, 3);
        expected.Lead = Piece(pieces, 4);
    } else {
        expected.Lead = Piece(pieces, 3);
    }
    FUZZ_CHECK(SameRecord(record, expected));

    // Joined with "," again, the fields give the line up to the comma that
    // ends the section's last field, with a comma for each field it lacked.
    std::string joined = record.Name + ',' + record.Day + ',' + record.Month + ',';
    joined += isPersonal ? record.Year + ',' + record.Lead : record.Lead;
    const std::size_t commasWanted = isPersonal ? 4 : 3;
    std::size_t end = 0;
    std::size_t commas = 0;
    while (end < line.size() && !(line[end] == ',' && commas == commasWanted)) {
        if (line[end] == ',') ++commas;
        ++end;
    }
    FUZZ_CHECK(joined == std::string(line.substr(0, end)) + std::string(commasWanted - commas, ','));
    return 0;
}
