#pragma once

#include "events/event_text.h"
#include "events/store/file_names.h"

#include <filesystem>

namespace pc {

// True when the path can be opened for reading as a regular file.
bool FileExists(const std::filesystem::path &path);

enum class EnsureResult { Existed, Created, Failed };

// Writes the default content when nothing of that name exists. Never
// replaces an existing entry, even one that cannot be opened.
EnsureResult EnsureEventFile(const std::filesystem::path &memoPath);

// The one reader of memo.ini: the whole file read and closed, under the
// readers' lock; it never writes or removes anything, not even to put right
// a cut write (see Journal()). Opening never blocks (a FIFO is refused). CR LF, a lone LF
// and a lone CR each end a line, and a last line without a line end still
// counts. A Windows-1251 file is decoded whole into one buffer, which the
// code page allows as it maps no byte to CR or LF but those two; in UTF-8 a
// line that is not valid UTF-8 (an old Windows-1251 line in a file with a
// byte-order mark) is decoded as Windows-1251, so every line comes out valid
// and is written back in UTF-8.
EventFile ReadEventFile(const std::filesystem::path &memoPath, LineText text = LineText::Decoded,
                        KeepBytes keep = KeepBytes::No);

} // namespace pc
