#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline constexpr const char *kEventFileName = "memo.ini";
inline constexpr const char *kTempFileName = "temp.ini";

// Far above any real calendar (100,000 events take about 4 MB); a larger file
// is refused instead of being read into memory.
inline constexpr std::uintmax_t kMaxEventFileBytes = 64u * 1024u * 1024u;

// True when the path can be opened for reading as a regular file.
bool FileExists(const std::filesystem::path &path);

// The default content, as UTF-8 lines without line ends.
const std::vector<std::string> &DefaultEventLines();

enum class EnsureResult { Existed, Created, Failed };

// Writes the default content when nothing of that name exists. Never
// replaces an existing entry, even one that cannot be opened.
EnsureResult EnsureEventFile(const std::filesystem::path &memoPath);

enum class ReadStatus { Ok, Missing, NotAFile, Unreadable, TooLarge };

struct EventFileContent {
    ReadStatus status = ReadStatus::Missing;
    std::vector<std::string> lines; // UTF-8, without line ends
};

// Reads the whole file and closes it. Opening never blocks (a FIFO is refused).
EventFileContent ReadEventFile(const std::filesystem::path &memoPath);

// Splits decoded text into lines; CR LF, a lone LF and a lone CR each end a
// line, and a last line without a line end still counts.
std::vector<std::string> SplitLines(std::string_view text);

// Encodes lines as Windows-1251, each followed by CR LF; nothing when a line
// holds a character the code page cannot store.
std::optional<std::string> EncodeEventLines(const std::vector<std::string> &lines);

} // namespace pc
