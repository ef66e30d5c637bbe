#pragma once

#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "events/event_record.h"
#include "events/store/rewrite.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace pc::fuzz {

// An oracle that fails aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? void(0) : ::pc::fuzz::Fail(#condition, __FILE__, __LINE__))

// The input read front to back: a few leading bytes steer the run, the rest is content.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t byte() { return used_ < size_ ? data_[used_++] : 0; }

    std::string_view rest() {
        const std::string_view text(reinterpret_cast<const char *>(data_) + used_, size_ - used_);
        used_ = size_;
        return text;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// The lines the reader gets from these bytes of memo.ini, in the format found
// in them, as strings the models can keep.
inline std::vector<std::string> LinesOf(std::string_view bytes) {
    const EventFile file = DecodeEventFile(std::string(bytes));
    return {file.Lines().begin(), file.Lines().end()};
}

// The bytes with every line end (CR LF, lone LF, lone CR) as `end` and the
// last line ended: what reading and writing back unchanged must give.
inline std::string WithLineEnds(std::string_view bytes, std::string_view end) {
    std::string out;
    out.reserve(bytes.size() + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += end;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') out += end;
    return out;
}

inline std::string WithCrLf(std::string_view bytes) { return WithLineEnds(bytes, "\r\n"); }

// Views as strings a check can keep and compare.
inline std::vector<std::string> Strings(const std::vector<std::string_view> &lines) {
    return {lines.begin(), lines.end()};
}

// The lines of a text as a reader must find them, split a character at a time.
inline std::vector<std::string> ModelLines(std::string_view text) {
    std::vector<std::string> lines;
    const std::string ended = WithLineEnds(text, "\n");
    std::size_t start = 0;
    for (std::size_t i = 0; i < ended.size(); ++i)
        if (ended[i] == '\n') {
            lines.emplace_back(ended, start, i - start);
            start = i + 1;
        }
    return lines;
}

inline bool SameRecord(const EventRecord &a, const EventRecord &b) {
    return a.Name == b.Name && a.Day == b.Day && a.Month == b.Month && a.Year == b.Year && a.Lead == b.Lead;
}

// True when `part` can be had from `whole` by leaving lines out.
inline bool IsSubsequence(const std::vector<std::string> &part, const std::vector<std::string> &whole) {
    std::size_t next = 0;
    for (const std::string &line : whole)
        if (next < part.size() && part[next] == line) ++next;
    return next == part.size();
}

} // namespace pc::fuzz
