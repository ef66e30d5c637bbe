#pragma once

#include "events/file_lock.h"
#include "events/rewrite.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A rewrite that cannot replace the file without changing who it is (another
// user's file that only a group right lets us write, several hard links)
// writes into it instead. temp.ini then holds a full copy of the old content,
// and the journal, "<file>.journal" beside the real file, records what it
// guards (the sizes and hashes of both contents, and the new one itself), so
// that recovery can tell a write cut short from a later hand edit.
struct RewriteJournal {
    // A roll-back puts the old content back this many bytes at a time.
    static constexpr std::size_t kBlock = 256;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string tempPath; // absolute
    std::size_t oldSize = 0;
    std::uint64_t oldHash = 0;
    std::size_t newSize = 0;
    std::uint64_t newHash = 0;
    std::string newContent;

    std::string Format() const;
    static std::optional<RewriteJournal> Parse(std::string_view text);
};

std::uint64_t ContentHash(std::string_view bytes);

std::filesystem::path JournalPath(const EventFileTarget &target);

// Where a rewrite of the file keeps the old content while it runs.
std::filesystem::path TempIniPath(const std::filesystem::path &memoPath);

// The files a rewrite keeps beside the event file: nothing else may be
// written over them while the calendar is in use.
struct RewriteSideFiles {
    std::filesystem::path temp;
    std::filesystem::path journal;
};
RewriteSideFiles RewriteSideFilesOf(const std::filesystem::path &memoPath);

// True when `file` is what a cut in-place write of `journal` over `old` can
// leave: the new content up to some byte and the old one after it, or, while
// a roll-back runs (a block at a time from the end), one block between the
// two whose every byte is the old or the new one.
bool IsCutWrite(std::string_view file, std::string_view old, const RewriteJournal &journal);

// Writes the new content into the real file, guarded by temp.ini (already
// holding the old content, flushed) and the journal; on failure the old
// content is written back. Removes temp.ini unless recovery still needs it.
// Run under the lock.
std::optional<FileError> WriteInPlace(const EventFileTarget &target, const std::filesystem::path &tempPath,
                                      std::string_view oldBytes, std::string_view newBytes);

// Under the writers' lock, before anything else reads or writes: undoes a
// journal left by an in-place write that did not finish (rolls the file back
// only when it is exactly what that write could leave, the new content whole
// among it), then removes the leftovers of cut rewrites: new-content
// siblings "<file>.tmp-XXXXXX" and a stale temp.ini.
void RecoverInterruptedRewrite(const EventFileTarget &target, const std::filesystem::path &memoPath);

// True when a journal stands beside the file: a reader must let recovery run first.
bool JournalPending(const EventFileTarget &target);

} // namespace pc
