#pragma once

#include <string>
#include <string_view>

namespace pc {

// Whether UTF-8 text holds a control character: C0 (tab included), DEL or
// C1 (U+0080 to U+009F). A name holding one is refused: a terminal or a
// notification would act on it, and the file's readers could split at it.
bool HoldsControlCharacter(std::string_view utf8);

// The text as a terminal or a notification may show it: every control
// character but tab, and every byte that is not part of a UTF-8 sequence,
// written as \xHH (its code in hex); the rest as it is.
std::string EscapeControls(std::string_view text);

} // namespace pc
