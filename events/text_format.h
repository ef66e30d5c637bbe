#pragma once

#include <string_view>

namespace pc {

// How memo.ini stores its text. The program writes Windows-1251 with CR LF;
// a file a text editor saved as UTF-8, or with LF line ends, is kept so.
enum class TextEncoding { Cp1251, Utf8, Utf8Bom };
enum class LineEnd { CrLf, Lf };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Cp1251;
    LineEnd lineEnd = LineEnd::CrLf;
    bool operator==(const TextFormat &) const = default;
};

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// UTF-8 with a byte-order mark, or valid UTF-8 holding a byte above 0x7F; any
// other file (pure ASCII among them) is Windows-1251. LF when the file has an
// LF and no CR at all; otherwise, also without any line end, CR LF. One pass
// at most over the bytes; a Windows-1251 file usually ends it at its first
// Cyrillic letters.
TextFormat DetectTextFormat(std::string_view bytes);

// The text after the byte-order mark when the format has one.
std::string_view TextBody(std::string_view bytes, const TextFormat &format);

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The line end's bytes.
std::string_view LineEndBytes(LineEnd end);

} // namespace pc
