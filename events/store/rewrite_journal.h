#pragma once

#include "events/store/file_lock.h"
#include "events/store/file_error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace pc {

// A rewrite that cannot replace the file without changing who it is (another
// user's file that only a group right lets us write, several hard links, a
// file mounted on its name) writes into it instead. The guarded copy
// (temp.ini for memo.ini) then holds a full copy of the old content, and the
// journal, "<file>.journal" beside the real file, records what it guards (the
// file, the sizes and hashes of both contents, and the new one itself), so
// that recovery can tell a write cut short from a later hand edit.
struct RewriteJournal {
    // A roll-back puts the old content back this many bytes at a time.
    static constexpr std::size_t kBlock = 256;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string tempPath; // absolute; written for a person to read, never opened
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

// The copy of the old content that a rewrite keeps while it runs, in the
// folder of the name the file was given by: temp.ini for memo.ini, as it has
// always been, "<name>.temp" for a file of any other name, so that two event
// files in one folder never share one.
std::filesystem::path GuardedCopyPath(const std::filesystem::path &memoPath);

// The files a rewrite of the event file keeps beside it while it runs, for a
// command that must never write over one of them.
struct RewriteCompanions {
    std::filesystem::path guardedCopy;
    std::filesystem::path journal;
};
RewriteCompanions RewriteCompanionPaths(const std::filesystem::path &memoPath);

// True when `file` is what a cut in-place write of `journal` over `old` can
// leave: the new content up to some byte and the old one after it, or, while
// a roll-back runs (a block at a time from the end), one block between the
// two whose every byte is the old or the new one.
bool IsCutWrite(std::string_view file, std::string_view old, const RewriteJournal &journal);

// What the journal beside the file asks for, judged on what stands now. Only
// the file's own journal counts: a regular file of its name, owned by a user
// who may write the file, naming this very file (device and inode), whose
// hashes match what stands, with the file's own guarded copy where the old
// content is needed. Nothing a journal names is ever opened.
enum class JournalVerdict {
    None,     // no journal stands
    Finished, // the file's own, and the file is whole: the write had not begun,
              // or its new content stands whole with no copy to go back to
    RollBack, // the file's own, and the write was cut: the old content goes back
    Left,     // not the file's own, or not matching what stands: left as it is
    Unknown,  // the file's own perhaps, but it (or the copy) cannot be read now
};

struct JournalCheck {
    JournalVerdict verdict = JournalVerdict::None;
    std::string old;            // RollBack: the old content, from the guarded copy
    std::filesystem::path copy; // Finished, RollBack: the guarded copy that goes with the journal
};

// `file` and `st`: the file's content and status as just read, under the lock.
JournalCheck CheckJournal(const EventFileTarget &target, const std::filesystem::path &memoPath, std::string_view file,
                          const struct stat &st);

// True when a journal of another event file in the copy's folder names it as
// its guarded copy: a rewrite or recovery of this file leaves it alone.
bool NamedByAnotherJournal(const std::filesystem::path &copy, const std::filesystem::path &ownJournal);

// While a file is written into, an extended attribute of the file itself
// says so: a program that comes by another name (a hard link, the source of
// a mount) finds no journal beside it, and must not take a file cut halfway
// for a whole one. It holds the sizes and hashes of the old and the new content.
inline constexpr const char *kRewriteMarkName = "user.perpetual-calendar.rewrite";

enum class MarkState {
    None,    // no mark (or no such attributes on this file system)
    Whole,   // the content is the old or the new one of the marked write
    Cut,     // neither: the write was cut, and only its own folder's journal can put it right
    Unknown, // the mark cannot be read (errno set)
};

// What the mark on the real file says of `content`, the file as just read.
MarkState CheckRewriteMark(const std::filesystem::path &file, std::string_view content);

// Writes the new content into the real file, guarded by the copy (already
// holding the old content, flushed) and the journal; on failure the old
// content is written back. Removes the copy unless recovery still needs it.
// Run under the lock.
std::optional<FileError> WriteInPlace(const EventFileTarget &target, const std::filesystem::path &copyPath,
                                      std::string_view oldBytes, std::string_view newBytes);

enum class RecoveryResult {
    Clean,  // nothing stands in the way of a rewrite
    Left,   // a journal stands that is not the file's own (or does not match); left, and the file with it
    Failed, // a cut write stands that could not be rolled back now: nothing may be written over it
};

// Under the writers' lock, before anything else reads or writes: undoes a
// journal left by an in-place write that did not finish (rolls the file back
// only when it is exactly what that write could leave), then removes the
// leftovers of cut rewrites: new-content siblings "<file>.tmp-XXXXXX" and a
// stale guarded copy.
RecoveryResult RecoverInterruptedRewrite(const EventFileTarget &target, const std::filesystem::path &memoPath);

// True when something stands at the journal's name: a reader must check it.
bool JournalPending(const EventFileTarget &target);

} // namespace pc
