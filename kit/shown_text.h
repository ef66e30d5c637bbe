#pragma once

#include <QString>

#include <string_view>

namespace pc {

// Characters of a line that a control shows; a longer line is cut there and
// ends in "…". Far wider than any control, and a name of megabytes would
// otherwise be held and laid out in full.
inline constexpr qsizetype kShownCharacters = 1000;

// UTF-8 text as a QString made at its size: fromUtf8 takes room for a
// character per byte, twice a Cyrillic text's, and a name or line may be
// megabytes.
QString Utf8AtSize(std::string_view utf8);

// The first kShownCharacters characters of a UTF-8 line, cut at a
// character's start, followed by "…" when the line is longer.
QString ShownText(std::string_view utf8);

} // namespace pc
