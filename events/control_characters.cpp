/*
 * Finds control characters in UTF-8 text and writes them out visibly. The finder compares bytes
 * without decoding, while EscapeControls copies printable ASCII directly and decodes the rest to
 * tell sound characters, controls and broken bytes apart. The two differ on tab: the finder
 * reports it, the escaper leaves it as it is.
 */
#include "events/control_characters.h"

#include "events/cp1251.h"

namespace pc {

namespace {

bool IsEscaped(char32_t cp) { return (cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp <= 0x9F); }

void AppendEscape(std::string &out, unsigned code) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

} // namespace

bool HoldsControlCharacter(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(utf8[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += text[i++];
            continue;
        }
        const std::optional<char32_t> cp = NextUtf8CodePoint(text, i);
        if (!cp) {
            // Only the first byte is taken as broken: what follows may be sound.
            AppendEscape(out, c);
            // The decoder has moved i past the bytes it looked at, so i is set back: D0 41 gives
            // \xD0 and then the letter A, which would otherwise be lost.
            i = start + 1;
        } else if (IsEscaped(*cp)) {
            AppendEscape(out, static_cast<unsigned>(*cp));
        } else {
            out.append(text, start, i - start);
        }
    }
    return out;
}

} // namespace pc
