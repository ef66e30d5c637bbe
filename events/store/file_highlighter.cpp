#include "events/store/file_highlighter.h"

#include "events/highlight_events.h"
#include "events/store/event_file.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pc {

namespace {

// Files from this size on are kept between redraws, so that a redraw of
// an unchanged file only reads and compares it: below it a redraw takes a
// few milliseconds anyway; above it the copy would weigh on the memory of
// the largest files the read bounds let in.
constexpr std::size_t kKeptFrom = 512 * 1024;
constexpr std::size_t kKeptUpTo = 8 * 1024 * 1024;

// The last file read by one highlighter and what it colours. It is the
// file's whole content that is compared, not its size or times: a file
// rewritten within one tick of the file system's clock keeps both.
struct KeptFile {
    EventFile bytes;
    EventColours colours;
};

} // namespace

Highlighter FileHighlighter(std::filesystem::path memoPath) {
    return [memoPath = std::move(memoPath), kept = std::make_shared<std::optional<KeptFile>>()](YearGrid &grid) {
        // Colouring looks at nothing but ASCII, which the file's own bytes
        // hold as they are: no decoding, but for the lines of [once] and
        // [moving], whose rules are words. The file is read afresh every
        // time, so a change by another program shows at the next redraw.
        if (!*kept) {
            const EventFile content = ReadEventFile(memoPath, LineText::Undecoded, KeepBytes::Yes);
            if (content.Status() != ReadStatus::Ok) return false;
            EventColours colours = GatherEventColours(content.Lines(), &content.Format());
            const bool complete = colours.Apply(grid);
            const std::string_view bytes = content.Bytes();
            if (bytes.size() >= kKeptFrom && bytes.size() <= kKeptUpTo)
                *kept = KeptFile{DecodeEventFile(std::string(bytes), LineText::NoLines), std::move(colours)};
            return complete;
        }
        EventFile read = ReadEventFile(memoPath, LineText::NoLines);
        if (read.Status() != ReadStatus::Ok) return false;
        if ((*kept)->bytes.Bytes() == read.Bytes()) return (*kept)->colours.Apply(grid);
        const EventFile content = DecodeEventFile(std::string(read.Bytes()), LineText::Undecoded);
        if (content.Status() != ReadStatus::Ok) {
            kept->reset();
            return false;
        }
        EventColours colours = GatherEventColours(content.Lines(), &content.Format());
        const bool complete = colours.Apply(grid);
        if (read.Bytes().size() >= kKeptFrom && read.Bytes().size() <= kKeptUpTo)
            *kept = KeptFile{std::move(read), std::move(colours)};
        else
            kept->reset();
        return complete;
    };
}

} // namespace pc
