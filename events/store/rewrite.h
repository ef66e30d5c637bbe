#pragma once

#include "events/line_change.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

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
