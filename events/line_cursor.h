#pragma once

#include <string_view>
#include <vector>

namespace pc {

// The readers' view of the file: one current line, read forward only, so a
// second section is looked for from where the first one ended.
class LineCursor {
public:
    explicit LineCursor(const std::vector<std::string_view> &lines) : lines_(lines) {}

    std::string_view Current() const { return current_; }

    // False at the end of the file; the current line then stays as it was.
    bool Next() {
        if (next_ >= lines_.size()) return false;
        current_ = lines_[next_++];
        return true;
    }

private:
    const std::vector<std::string_view> &lines_;
    std::size_t next_ = 0;
    std::string_view current_;
};

} // namespace pc
