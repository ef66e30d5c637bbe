/*
 * Collects a change's new lines in one vector, as its take never clears them.
 */
#include "events/line_change.h"

namespace pc {

std::vector<std::string> ApplyLineChange(const std::vector<std::string_view> &lines, const LineChange &change) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    RunLineChange(lines, change, out, [] {});
    return out;
}

} // namespace pc
