/*
 * Works out how a file's bytes store text: the encoding and the line ends. One scan checks for
 * UTF-8 and notes whether a byte above 0x7F was met; detection needs both answers, while the plain
 * validity check drops the second. A byte-order mark settles the encoding without a scan.
 */
#include "events/text_format.h"

#include <cstdint>
#include <cstring>

namespace pc {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The length of the valid sequence at p, 0 when there is none.
std::size_t SequenceLength(const unsigned char *p, const unsigned char *end) {
    const unsigned char lead = *p;
    const std::size_t left = static_cast<std::size_t>(end - p);
    auto tail = [p](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
    // take one byte.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !tail(1) || !tail(2)) return 0;
        // 0xE0 0x9F 0xBF would be U+07FF, which fits in two bytes, so the second byte must start
        // at 0xA0.
        if (lead == 0xE0 && p[1] < 0xA0) return 0; // overlong
        if (lead == 0xED && p[1] > 0x9F) return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !tail(1) || !tail(2) || !tail(3)) return 0;
        if (lead == 0xF0 && p[1] < 0x90) return 0; // overlong
        if (lead == 0xF4 && p[1] > 0x8F) return 0; // past U+10FFFF
        return 4;
    }
    return 0;
}

// Where the valid UTF-8 at the start of the text ends; the end of the text
// when all of it is valid. ASCII goes eight bytes at a time.
const unsigned char *ValidPrefixEnd(std::string_view text, bool &sawHigh) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p != end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A top bit set in any of the eight bytes fails this test, whatever the byte order;
            // the loop then goes byte by byte up to that one.
            if ((word & kHighBits) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        sawHigh = true;
        const std::size_t length = SequenceLength(p, end);
        if (length == 0) return p;
        p += length;
    }
    return end;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    bool sawHigh = false;
    return ValidPrefixEnd(text, sawHigh) == reinterpret_cast<const unsigned char *>(text.data()) + text.size();
}

TextFormat DetectTextFormat(std::string_view bytes) {
    TextFormat format;
    if (bytes.starts_with(kUtf8Bom)) {
        format.encoding = TextEncoding::Utf8Bom;
    } else {
        bool sawHigh = false;
        const auto *end = ValidPrefixEnd(bytes, sawHigh);
        // Pure ASCII passes the scan too, so sawHigh is what keeps it from being called UTF-8.
        if (sawHigh && end == reinterpret_cast<const unsigned char *>(bytes.data()) + bytes.size())
            format.encoding = TextEncoding::Utf8;
    }
    // A single CR rules out LF: "a\r\nb\n" stays CR LF.
    if (!bytes.empty() && std::memchr(bytes.data(), '\r', bytes.size()) == nullptr &&
        std::memchr(bytes.data(), '\n', bytes.size()) != nullptr)
        format.lineEnd = LineEnd::Lf;
    return format;
}

std::string_view TextBody(std::string_view bytes, const TextFormat &format) {
    if (format.encoding == TextEncoding::Utf8Bom && bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    return bytes;
}

std::string_view LineEndBytes(LineEnd end) { return end == LineEnd::Lf ? "\n" : "\r\n"; }

} // namespace pc
