#pragma once

#include <QFont>

class QWidget;

namespace pc {

// The one face of the interface: a sans-serif font with Cyrillic glyphs at
// 8.25 points, given in pixels (11 at 96 dpi) so the fixed layout holds.
QFont UiFont(bool bold);

// Gives a widget the regular weight of the interface font.
void MakeRegular(QWidget *widget);

} // namespace pc
