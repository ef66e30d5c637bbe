#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Windows-1251 bytes to UTF-8. Every byte has a character, so decoding and
// encoding again gives the same bytes (0x98, unassigned, maps to U+0098).
std::string DecodeCp1251(std::string_view bytes);

// Decodes the bytes onto the end of `out`.
void AppendCp1251(std::string &out, std::string_view bytes);

// UTF-8 to Windows-1251; nothing when the text holds a character the code
// page cannot store or is not valid UTF-8.
std::optional<std::string> EncodeCp1251(std::string_view utf8);

// Encodes onto the end of `out`; false, with `out` holding part of the text,
// where EncodeCp1251 gives nothing.
bool AppendEncodedCp1251(std::string &out, std::string_view utf8);

// The code point of the UTF-8 sequence at text[i], moving i past it; nothing,
// with i past the bytes looked at, for a sequence that is not strict UTF-8
// (overlong, a surrogate, past U+10FFFF, cut short). i < text.size().
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t &i);

} // namespace pc
