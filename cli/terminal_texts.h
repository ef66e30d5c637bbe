#pragma once

namespace pc {

// What --help and --version print, UTF-8.
const char *HelpText();
const char *VersionText();

} // namespace pc
