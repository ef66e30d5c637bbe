#include "calendar/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace pc {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Scanned {
    bool ok = false;
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    bool hasPoint = false;
};

Scanned Scan(std::string_view text) {
    Scanned scanned;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        scanned.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    scanned.whole = text.substr(start, i - start);
    if (i < text.size() && text[i] == '.') {
        scanned.hasPoint = true;
        std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        scanned.fraction = text.substr(fractionStart, i - fractionStart);
    }
    while (i < text.size() && text[i] == ' ') ++i;
    scanned.ok = i == text.size() && (!scanned.whole.empty() || !scanned.fraction.empty());
    return scanned;
}

} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    // Days, months and leads as the file holds them: a few plain digits,
    // most often one or two.
    if (text.size() == 1 && IsDigit(text[0])) return static_cast<double>(text[0] - '0');
    if (text.size() == 2 && IsDigit(text[0]) && IsDigit(text[1]))
        return static_cast<double>(10 * (text[0] - '0') + (text[1] - '0'));
    if (!text.empty() && text.size() <= 3) {
        int value = 0;
        bool digits = true;
        for (const char c : text) {
            digits = digits && IsDigit(c);
            value = value * 10 + (c - '0');
        }
        if (digits) return static_cast<double>(value);
    }
    const Scanned scanned = Scan(text);
    if (!scanned.ok) return std::nullopt;
    // Up to 15 digits a whole number is exact as a double, the value
    // from_chars would give; days, months and leads all take this way.
    if (!scanned.hasPoint && scanned.whole.size() <= 15) {
        long long whole = 0;
        for (const char c : scanned.whole) whole = whole * 10 + (c - '0');
        const double value = static_cast<double>(whole);
        return scanned.negative ? -value : value;
    }
    std::string digits(scanned.whole.empty() ? "0" : scanned.whole);
    if (scanned.hasPoint) {
        digits += '.';
        digits += scanned.fraction;
    }
    // from_chars ignores the C locale, which the GUI sets from the environment.
    double value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return scanned.negative ? -value : value;
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
    const Scanned scanned = Scan(text);
    if (!scanned.ok || scanned.hasPoint || scanned.whole.empty()) return std::nullopt;
    // Anything longer cannot be a year, a day or a lead; keep clear of overflow.
    std::size_t first = scanned.whole.find_first_not_of('0');
    if (first != std::string_view::npos && scanned.whole.size() - first > 15) return std::nullopt;
    long long value = 0;
    for (char c : scanned.whole) value = value * 10 + (c - '0');
    return scanned.negative ? -value : value;
}

std::optional<long long> ParseClampedWholeNumber(std::string_view text, long long low, long long high) {
    const Scanned scanned = Scan(text);
    if (!scanned.ok || scanned.hasPoint || scanned.whole.empty()) return std::nullopt;
    if (const std::optional<long long> value = ParseWholeNumber(text)) return std::clamp(*value, low, high);
    // More digits than ParseWholeNumber reads: beyond any range it is clamped to.
    return scanned.negative ? low : high;
}

} // namespace pc
