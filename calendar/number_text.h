#pragma once

#include <optional>
#include <string_view>

namespace pc {

// Reads a number the way the file and the entry boxes hold them: optional
// blanks around an optional sign, digits and an optional fractional part.
std::optional<double> ParseNumber(std::string_view text);

// As ParseNumber, but only whole numbers without a fractional part.
std::optional<long long> ParseWholeNumber(std::string_view text);

// As ParseWholeNumber, with the value clamped to low..high; here a whole
// number of any length counts: one too long to read (low and high have at
// most 15 digits) is low or high by its sign.
std::optional<long long> ParseClampedWholeNumber(std::string_view text, long long low, long long high);

} // namespace pc
