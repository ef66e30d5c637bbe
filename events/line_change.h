#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A writer's change. `each` gets every old line in order and appends what is
// to stand in its place (nothing, the line itself, a replacement, or the line
// and added lines); `atEnd`, when set, may append lines after the last one.
// Both only append: a rewrite encodes and clears `out` after each call.
struct LineChange {
    std::function<void(std::string_view line, std::vector<std::string> &out)> each;
    std::function<void(std::vector<std::string> &out)> atEnd;
    // When set, asked under the lock with the lines just read: false when the
    // change no longer fits them (another program changed or removed what it
    // is about); nothing is written then.
    std::function<bool(const std::vector<std::string_view> &lines)> applies = nullptr;
};

// The lines a change gives for the old lines, as a rewrite writes them; a
// change without `each` keeps every line.
std::vector<std::string> ApplyLineChange(const std::vector<std::string_view> &lines, const LineChange &change);

// The one walk of a change: each old line in order, then the end, `take`
// called with `out` after each, so a writer that encodes as it goes never
// holds the new lines, only their bytes.
template <typename Take>
void RunLineChange(const std::vector<std::string_view> &lines, const LineChange &change, std::vector<std::string> &out,
                   Take take) {
    for (const std::string_view line : lines) {
        if (change.each)
            change.each(line, out);
        else
            out.emplace_back(line);
        take();
    }
    if (change.atEnd) change.atEnd(out);
    take();
}

// What a rewrite made of a record it changed: the record's section (0 for the
// first read, 1 for the second, kOnceSection or kMovingSection of
// events/dated_sections.h) and the hash of its line before
// (EventLineHash), and the hash of the line that took its place, or nothing
// when it was removed. A record that some unchanged line of its section
// still repeats exactly is not listed: its line still stands.
struct RecordFate {
    int section = 0;
    std::uint64_t before = 0;
    std::optional<std::uint64_t> after;
};
using RecordFates = std::vector<RecordFate>;

} // namespace pc
