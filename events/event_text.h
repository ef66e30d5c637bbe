#pragma once

#include "events/text_format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The event file's content in memory: its lines, decoded or not, its bytes
// and its format, and the encoding of lines to write. Nothing here touches
// the disk; the reader and the writers are in events/store/.

namespace pc {

// Far above any real calendar (100,000 events take about 4 MB and as many
// lines); a file beyond either bound is refused instead of being read into
// memory, which keeps a read well under 200 MB whatever the file holds.
inline constexpr std::uintmax_t kMaxEventFileBytes = 16u * 1024u * 1024u;
inline constexpr std::size_t kMaxEventFileLines = 1'000'000;

// The default content, as UTF-8 lines without line ends.
const std::vector<std::string> &DefaultEventLines();

// UntrustedLink: memo.ini is another user's symbolic link in a folder that
// everyone may write; it is not followed. TooLarge: beyond the byte bound;
// TooManyLines: within it, but beyond the line bound.
enum class ReadStatus { Ok, Missing, NotAFile, Unreadable, TooLarge, UntrustedLink, TooManyLines };

// How a read file hands out its lines. Every character below 0x80 is the
// same byte in Windows-1251 and in UTF-8, and no other byte or sequence of
// either stands for one, so a reader that looks only at such characters (line
// starts, commas, numbers, "[week]" and its option, day texts) finds exactly
// the same in the file's own bytes as in the decoded lines; a byte-order mark
// is left out of both. Names and any text shown need the decoded form.
// NoLines: no lines at all, only Bytes(), for a reader that first checks
// whether the file is the one it has already read; the line bound is then
// not checked (TooManyLines is never the status).
enum class LineText { Decoded, Undecoded, NoLines };

// Whether the bytes as read are kept beside the lines: a writer keeps them
// for temp.ini, readers have no use for them.
enum class KeepBytes { No, Yes };

// What a read found of a journal beside the file (events/rewrite_journal.h).
enum class JournalFinding {
    None,
    // A write into the file was cut: the read gave the old content, from its
    // guarded copy, and left the repair to the next writer.
    RolledBack,
    // A journal stands that is not the file's own, or does not match what
    // stands: nothing was done with it, and the user is to be told.
    Left,
};

// The owner and permission bits of the file actually opened (for a symlink,
// its target), which a rewrite gives the new file.
struct FileFacts {
    unsigned mode = 0; // permission bits
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned links = 0; // hard links of the file
};

// The event file as read: one buffer, the lines views into it. A few
// allocations whatever the number of lines, which a redraw at 100,000 events
// needs. Moving it keeps the views valid; copying is not offered.
class EventFile {
public:
    EventFile() = default;
    EventFile(EventFile &&) = default;
    EventFile &operator=(EventFile &&) = default;

    ReadStatus Status() const { return status_; }
    // errno of a failure; EISDIR or EINVAL for no regular file, EFBIG for too large.
    int Error() const { return error_; }
    // The file's own format, for a writer that keeps it.
    const TextFormat &Format() const { return format_; }
    // UTF-8 (or the file's own bytes when undecoded), without line ends and
    // without a byte-order mark; empty unless the status is Ok.
    const std::vector<std::string_view> &Lines() const { return lines_; }
    // The bytes as read, byte-order mark included; empty unless kept.
    std::string_view Bytes() const;
    const FileFacts &Facts() const { return facts_; }
    JournalFinding Journal() const { return journal_; }

private:
    friend EventFile DecodeEventFile(std::string bytes, LineText text, KeepBytes keep);
    // The store's reader fills in what it found of the file on the disk.
    friend class EventFileReader;
    static EventFile Failure(ReadStatus status, int error);

    ReadStatus status_ = ReadStatus::Missing;
    int error_ = 0;
    TextFormat format_;
    FileFacts facts_;
    JournalFinding journal_ = JournalFinding::None;
    // Held by pointer so that a move leaves the views pointing at the same bytes.
    std::unique_ptr<std::string> text_;
    std::unique_ptr<std::string> bytes_; // when kept and not the text itself
    bool textIsBytes_ = false;
    std::vector<std::string_view> lines_;
};

// The same reading of bytes already in memory, as if they were the file's:
// for tools, tests and fuzz targets. The status is Ok or TooManyLines.
EventFile DecodeEventFile(std::string bytes, LineText text = LineText::Decoded, KeepBytes keep = KeepBytes::No);

// A line of an undecoded read (LineText::Undecoded) of a file in that
// format, as the decoded read gives it: for a reader that looks at the
// bytes and needs the text of a few lines only.
std::string DecodeEventLine(std::string_view line, const TextFormat &format);

// Views of lines held as strings elsewhere, for a caller that makes its own.
std::vector<std::string_view> LineViews(const std::vector<std::string> &lines);

// Encodes lines in the format, each followed by its line end, the UTF-8 ones
// after a byte-order mark when the format has one; nothing when a line is
// not valid UTF-8, holds a character Windows-1251 cannot store (for that
// encoding), or a CR or LF of its own (it would come back as more than one
// line). The default is the program's own format: Windows-1251 with CR LF.
std::optional<std::string> EncodeEventLines(const std::vector<std::string> &lines, const TextFormat &format = {});

// EncodeEventLines a line at a time, for a writer that makes its lines as it
// goes: only the bytes are held, not the lines.
class EventLineEncoder {
public:
    explicit EventLineEncoder(const TextFormat &format = {}, std::size_t reserveBytes = 0);
    // Appends the line and its line end; false when EncodeEventLines would
    // refuse the line (what was appended then is no longer of use).
    bool Append(std::string_view line);
    std::size_t Lines() const { return lines_; }
    std::string &Bytes() { return out_; }

private:
    std::string_view end_;
    bool utf8_;
    std::size_t lines_ = 0;
    std::string out_;
};

} // namespace pc
