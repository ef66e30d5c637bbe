#pragma once

namespace pc {

// What --version prints, UTF-8; --help is the table's (options/option_texts.h).
const char *VersionText();

} // namespace pc
