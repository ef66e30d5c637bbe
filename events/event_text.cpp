#include "events/event_text.h"

#include "events/cp1251.h"

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// Gives each line of the text to `line` in order: CR LF, a lone LF and a lone
// CR each end one, and a last line without an end still counts. memchr finds
// the ends; each byte is looked at about twice whatever the mix of ends.
template <typename LineStep> void ForEachLine(std::string_view text, LineStep line) {
    const char *const begin = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t lf = 0; // the first LF at or after start, or size; stale once start passes it
    bool lfKnown = false;
    while (start != size) {
        if (!lfKnown || lf < start) {
            const void *found = std::memchr(begin + start, '\n', size - start);
            lf = found ? static_cast<std::size_t>(static_cast<const char *>(found) - begin) : size;
            lfKnown = true;
        }
        const void *found = std::memchr(begin + start, '\r', lf - start);
        const std::size_t stop = found ? static_cast<std::size_t>(static_cast<const char *>(found) - begin) : lf;
        line(text.substr(start, stop - start));
        if (stop == size) break;
        start = stop + 1;
        if (begin[stop] == '\r' && start != size && begin[start] == '\n') ++start;
    }
}

// Whether the byte at `at` ends a line: an LF, or a CR not followed by LF.
inline unsigned char EndsLine(const unsigned char *at) {
    return static_cast<unsigned char>((at[0] == '\n') | ((at[0] == '\r') & (at[1] != '\n')));
}

// How many lines ForEachLine gives, counted without splitting: each LF and
// each CR not followed by LF ends one, and a last line without an end
// counts. Blocks of a fixed length, which g++ turns into vector code also at
// -O2; a plain loop over the bytes was not, and took 14 instructions a byte.
std::size_t CountLines(std::string_view text) {
    if (text.empty()) return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t last = text.size() - 1;
    constexpr std::size_t kBlock = 64; // its count fits in a byte
    std::size_t ends = 0;
    std::size_t i = 0;
    for (; i + kBlock <= last; i += kBlock) {
        unsigned char block = 0;
        for (std::size_t j = 0; j < kBlock; ++j) block = static_cast<unsigned char>(block + EndsLine(bytes + i + j));
        ends += block;
    }
    for (; i < last; ++i) ends += EndsLine(bytes + i);
    // The last byte either ends the last line or belongs to one without an end.
    return ends + 1;
}

// A line of a UTF-8 file onto the end of `out`; one that is not valid UTF-8
// is taken for Windows-1251, so nothing is lost and nothing invalid passes on.
void AppendUtf8Line(std::string &out, std::string_view line) {
    if (IsValidUtf8(line))
        out += line;
    else
        AppendCp1251(out, line);
}

} // namespace

const std::vector<std::string> &DefaultEventLines() {
    static const std::vector<std::string> lines = {
        "!!! Внимание! Заголовок и метка окончания блока должны оставаться неизменными (\"[XXX]\" и \"End [XXX]\")",
        "знак апострофа в начале строки: ' означает ремарку.",
        "Синтаксис:",
        "Название события,дата,месяц,год-если событие в разделе [personal],количество дней за которое будет "
        "выдаваться напоминание",
        "Если дата и месяц меньше 10 - нули перед числами не ставятся!!!",
        "Год задаётся четырьмя цифрами!!!",
        " ",
        "[national]",
        "Новый Год,1,1,7",
        "Похмелье после Нового Года,2,1,",
        "Рождество,7,1,7",
        "Международный женский день,8,3,7",
        "День солидарности трудящихся,1,5,10",
        "Отходняк после Дня солидарности трудящихся,2,5",
        "День Великой Победы,9,5,7",
        "День Независимости,12,6,7",
        "День Согласия и Примирения,7,11,10",
        "День Конституции,12,12,7",
        "End [national]",
        " ",
        "[personal]",
        "День рождения бабушки,23,8,1941,15",
        "End [personal]",
        " ",
        "[week]",
        "First",
        "End [week]",
    };
    return lines;
}

EventFile EventFile::Failure(ReadStatus status, int error) {
    EventFile file;
    file.status_ = status;
    file.error_ = error;
    return file;
}

std::string_view EventFile::Bytes() const {
    if (bytes_) return *bytes_;
    if (textIsBytes_ && text_) return *text_;
    return {};
}

EventFile DecodeEventFile(std::string bytes, LineText text, KeepBytes keep) {
    EventFile file;
    file.format_ = DetectTextFormat(bytes);
    const std::size_t bomSize = bytes.size() - TextBody(bytes, file.format_).size();
    const std::string_view body = std::string_view(bytes).substr(bomSize);
    // Without lines there is nothing the line bound guards.
    const std::size_t lines = text == LineText::NoLines ? 0 : CountLines(body);
    if (lines > kMaxEventFileLines) return EventFile::Failure(ReadStatus::TooManyLines, EFBIG);

    auto decoded = std::make_unique<std::string>();
    std::size_t start = 0;
    const bool asItIs =
        text != LineText::Decoded || (file.format_.encoding != TextEncoding::Cp1251 &&
                                      (file.format_.encoding == TextEncoding::Utf8 || IsValidUtf8(body)));
    if (asItIs) {
        // Already what the readers want; without a mark the detection has
        // found it valid.
        *decoded = std::move(bytes);
        start = bomSize;
        file.textIsBytes_ = keep == KeepBytes::Yes || text == LineText::NoLines;
    } else {
        if (file.format_.encoding == TextEncoding::Cp1251) {
            *decoded = DecodeCp1251(bytes);
        } else {
            decoded->reserve(bytes.size() + bytes.size() / 2);
            ForEachLine(body, [&decoded](std::string_view line) {
                AppendUtf8Line(*decoded, line);
                *decoded += '\n';
            });
        }
        if (keep == KeepBytes::Yes) file.bytes_ = std::make_unique<std::string>(std::move(bytes));
    }
    file.text_ = std::move(decoded);
    file.status_ = ReadStatus::Ok;
    if (text == LineText::NoLines) return file;
    file.lines_.reserve(lines);
    ForEachLine(std::string_view(*file.text_).substr(start),
                [&file](std::string_view line) { file.lines_.push_back(line); });
    return file;
}

std::string DecodeEventLine(std::string_view line, const TextFormat &format) {
    // A UTF-8 file's lines are taken as they are when valid, as the whole read takes them.
    if (format.encoding != TextEncoding::Cp1251 && IsValidUtf8(line)) return std::string(line);
    return DecodeCp1251(line);
}

std::vector<std::string_view> LineViews(const std::vector<std::string> &lines) { return {lines.begin(), lines.end()}; }

EventLineEncoder::EventLineEncoder(const TextFormat &format, std::size_t reserveBytes)
    : end_(LineEndBytes(format.lineEnd)), utf8_(format.encoding != TextEncoding::Cp1251) {
    out_.reserve(reserveBytes);
    if (format.encoding == TextEncoding::Utf8Bom) out_ += kUtf8Bom;
}

bool EventLineEncoder::Append(std::string_view line) {
    // Two memchr scans; find_first_of would call memchr once per character.
    if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) return false;
    if (utf8_) {
        if (!IsValidUtf8(line)) return false;
        out_ += line;
    } else if (!AppendEncodedCp1251(out_, line)) {
        return false;
    }
    out_ += end_;
    ++lines_;
    return true;
}

std::optional<std::string> EncodeEventLines(const std::vector<std::string> &lines, const TextFormat &format) {
    std::size_t size = format.encoding == TextEncoding::Utf8Bom ? kUtf8Bom.size() : 0;
    for (const std::string &line : lines) size += line.size() + LineEndBytes(format.lineEnd).size();
    EventLineEncoder encoder(format, size);
    for (const std::string &line : lines)
        if (!encoder.Append(line)) return std::nullopt;
    return std::move(encoder.Bytes());
}

} // namespace pc
