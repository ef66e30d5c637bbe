#pragma once

namespace pc {

// Installs the toolkit's own Russian translations (qtbase_ru.qm from
// Debian's qt6-translations-l10n) at the first call, so that its standard
// dialogs and buttons speak Russian; later calls do nothing. Called before
// each standard dialog is made and not at start: reading them costs a start
// time and memory. Without the file the toolkit stays in English.
void LoadToolkitTranslations();

// Whether they are installed.
bool ToolkitTranslationsLoaded();

} // namespace pc
