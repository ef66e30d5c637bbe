#include "events/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace pc {

namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char32_t kCyrillicA = 0x0410;

char32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xC0) return kHigh[byte - 0x80];
    return kCyrillicA + (byte - 0xC0);
}

// The UTF-8 form of every byte, built once: up to three bytes and, in the
// fourth, their number, so that a form is copied whole and the output then
// advanced by its length. Plain arrays and pointers in the loops below keep
// 1 MB files quick also in unoptimised sanitizer builds.
struct Utf8Table {
    char bytes[256][4] = {};

    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = CodePointOf(static_cast<unsigned char>(b));
            char *out = bytes[b];
            if (cp < 0x80) {
                out[0] = static_cast<char>(cp);
                out[3] = 1;
            } else if (cp < 0x800) {
                out[0] = static_cast<char>(0xC0 | (cp >> 6));
                out[1] = static_cast<char>(0x80 | (cp & 0x3F));
                out[3] = 2;
            } else {
                // The code page holds nothing beyond the Basic Multilingual Plane.
                out[0] = static_cast<char>(0xE0 | (cp >> 12));
                out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (cp & 0x3F));
                out[3] = 3;
            }
        }
    }

    unsigned Length(unsigned char byte) const { return static_cast<unsigned char>(bytes[byte][3]); }

    // Copies the byte's form to `to` (four bytes written) and returns what follows it.
    char *Put(char *to, unsigned char byte) const {
        std::memcpy(to, bytes[byte], 4);
        return to + Length(byte);
    }
};

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

const Utf8Table &Utf8Of() {
    static const Utf8Table table;
    return table;
}

std::optional<unsigned char> ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp >= kCyrillicA && cp < kCyrillicA + 64) return static_cast<unsigned char>(0xC0 + (cp - kCyrillicA));
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace

std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t &i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int n = 0; n < extra; ++n) {
        if (i >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

std::string DecodeCp1251(std::string_view bytes) {
    std::string out;
    AppendCp1251(out, bytes);
    return out;
}

void AppendCp1251(std::string &out, std::string_view bytes) {
    const Utf8Table &table = Utf8Of();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();

    // Every byte gives one UTF-8 byte, each from 0x80 up a second, and the
    // few of 0x80..0xBF beyond U+07FF a third. Eight bytes at a time: most
    // files are ASCII and Cyrillic letters (0xC0..0xFF) only.
    std::size_t size = n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        size += (((word >> 7) & kLowBits) * kLowBits) >> 56;
        // Bit 7 set and bit 6 clear: a byte of 0x80..0xBF.
        if ((word & ~(word << 1) & kHighBits) != 0)
            for (std::size_t j = i; j < i + 8; ++j) size += table.Length(in[j]) == 3;
    }
    for (std::size_t j = i; j < n; ++j) size += table.Length(in[j]) - 1;

    const std::size_t start = out.size();
    // Room for the last form's padding, cut off again below.
    out.resize(start + size + 3);
    char *to = out.data() + start;
    i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if ((word & kHighBits) == 0) {
            std::memcpy(to, in + i, 8);
            to += 8;
            continue;
        }
        for (std::size_t j = i; j < i + 8; ++j) to = table.Put(to, in[j]);
    }
    for (; i < n; ++i) to = table.Put(to, in[i]);
    out.resize(start + size);
}

std::optional<std::string> EncodeCp1251(std::string_view utf8) {
    std::string out;
    if (!AppendEncodedCp1251(out, utf8)) return std::nullopt;
    return out;
}

bool AppendEncodedCp1251(std::string &out, std::string_view utf8) {
    // One byte for each character, and a character has one byte that is not
    // a continuation byte: room for that many, not for the UTF-8 bytes, so
    // that a line of megabytes does not grow a writer's buffer twice as far.
    std::size_t characters = 0;
    for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const std::size_t start = out.size();
    out.resize(start + characters);
    char *to = out.data() + start;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p != end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            ++p;
            continue;
        }
        // А..я, most of any Russian text: D0 90..D0 BF and D1 80..D1 8F.
        if (end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            if (lead == 0xD0 && p[1] >= 0x90) {
                *to++ = static_cast<char>(0xC0 + (p[1] - 0x90));
                p += 2;
                continue;
            }
            if (lead == 0xD1 && p[1] <= 0x8F) {
                *to++ = static_cast<char>(0xF0 + (p[1] - 0x80));
                p += 2;
                continue;
            }
        }
        std::size_t i = static_cast<std::size_t>(p - reinterpret_cast<const unsigned char *>(utf8.data()));
        const std::optional<char32_t> cp = NextUtf8CodePoint(utf8, i);
        if (!cp) return false;
        const std::optional<unsigned char> byte = ByteOf(*cp);
        if (!byte) return false;
        *to++ = static_cast<char>(*byte);
        p = reinterpret_cast<const unsigned char *>(utf8.data()) + i;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

} // namespace pc
