#pragma once

#include "events/line_change.h"
#include "events/store/file_error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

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
