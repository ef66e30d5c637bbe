/*
 * Holds the two-line version text; PC_VERSION must be a string literal to join its neighbours.
 */
#include "cli/terminal_texts.h"

#ifndef PC_VERSION
#error "PC_VERSION is set by the build"
#endif

namespace pc {

const char *VersionText() {
    return "perpetual-calendar (Вечный календарь) " PC_VERSION "\n"
           "Календарь на 1900–2099 годы с праздниками, памятными датами и напоминаниями.\n";
}

} // namespace pc
