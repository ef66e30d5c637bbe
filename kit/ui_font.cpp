/*
 * Builds the interface font anew on each call, so a caller may alter its copy freely.
 */
#include "kit/ui_font.h"

#include <QWidget>

namespace pc {

QFont UiFont(bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void MakeRegular(QWidget *widget) { widget->setFont(UiFont(false)); }

} // namespace pc
