#pragma once

#include <cstdint>
#include <filesystem>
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

struct FileError {
    std::string operation; // what failed, e.g. "rename"
    int code = 0;          // errno, one of the codes below, kUntrustedLink, or 0 for a fault of the content
};

// Beside errno values: the change's `applies` refused the current content.
inline constexpr int kChangedMeanwhile = -1;
// A write into the file was cut and cannot be put right now (its journal or
// copy cannot be read, or the file not written back): nothing is written over it.
inline constexpr int kCutWritePending = -3;
// The guarded copy's name is taken by the copy that another event file's
// journal keeps: it is neither removed nor overwritten.
inline constexpr int kCopyOfAnotherFile = -4;
// The file has other names, and a write into it through one of them was cut:
// it is half written until a program of that name's folder puts it right.
inline constexpr int kCutElsewhere = -5;

// What a rewrite made of a record it changed: the record's section (0 for the
// first read, 1 for the second) and the hash of its line before
// (EventLineHash), and the hash of the line that took its place, or nothing
// when it was removed. A record that some unchanged line of its section
// still repeats exactly is not listed: its line still stands.
struct RecordFate {
    int section = 0;
    std::uint64_t before = 0;
    std::optional<std::uint64_t> after;
};
using RecordFates = std::vector<RecordFate>;

// Rewrites memo.ini through its change, under the exclusive lock of its
// folder, applied to the content read under that lock; EWOULDBLOCK when
// another program held the lock for the whole wait. The guarded copy
// (temp.ini for memo.ini) holds the old content while the rewrite runs and
// is removed afterwards. The new content is written to a
// sibling file, flushed and renamed over the target, so memo.ini is at every
// moment either the whole old or the whole new content. On failure memo.ini
// is untouched, no temporary file is left, and the error is returned. When
// `fates` is given, a rewrite that succeeds fills it with what became of the
// records it changed, so that a writer can follow its own changes.
std::optional<FileError> RewriteEventFile(const std::filesystem::path &memoPath, const LineChange &change,
                                          RecordFates *fates = nullptr);

} // namespace pc
