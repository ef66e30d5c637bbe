#include "events/section_walk.h"

#include <string_view>

namespace pc {

namespace {

// The readers' view of the file: one current line, read forward only.
class LineReader {
public:
    explicit LineReader(const std::vector<std::string> &lines) : lines_(lines) {}

    std::string_view current() const { return current_; }

    // False at the end of the file; the current line then stays as it was.
    bool next() {
        if (next_ >= lines_.size()) return false;
        current_ = lines_[next_++];
        return true;
    }

private:
    const std::vector<std::string> &lines_;
    std::size_t next_ = 0;
    std::string_view current_;
};

} // namespace

WalkEnd SectionWalk(const std::vector<std::string> &lines, const RecordStep &step) {
    LineReader reader(lines);
    bool isPersonal = false;
    for (int section = 0; section < 2; ++section) {
        while (!reader.current().starts_with('['))
            if (!reader.next()) return WalkEnd::FileEnded;
        if (reader.current() == "[national]") isPersonal = false;
        if (reader.current() == "[personal]") isPersonal = true;
        while (!reader.current().starts_with("End")) {
            if (!reader.next()) return WalkEnd::FileEnded;
            const std::string_view line = reader.current();
            if (line.starts_with('\'') || line.starts_with("End")) continue;
            if (!step(ParseEventLine(line, isPersonal), isPersonal)) return WalkEnd::Stopped;
        }
    }
    return WalkEnd::Complete;
}

std::optional<WeekOption> ReadWeekOption(const std::vector<std::string> &lines) {
    LineReader reader(lines);
    while (reader.current() != "[week]")
        if (!reader.next()) return std::nullopt;
    while (!reader.current().starts_with('F'))
        if (!reader.next()) return std::nullopt;
    if (reader.current() == "First") return WeekOption::First;
    if (reader.current() == "Full") return WeekOption::Full;
    return std::nullopt;
}

} // namespace pc
