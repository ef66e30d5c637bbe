#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>

#include <vector>

namespace pc {

// One shape of the program's icon, in the icon's 32 x 32 square.
struct IconPart {
    QPainterPath outline;
    QColor fill;
    QColor stroke; // invalid: no stroke; else one pixel wide
};

// The program's icon as shapes painted in order: a calendar sheet with a red
// band and "31". The window icon and the installed picture files are all
// drawn from these, so they cannot drift apart.
std::vector<IconPart> AppIconParts();

// The program's icon drawn from AppIconParts(), at 32 x 32, and at twice that
// too where the screen is scaled.
QIcon AppIcon();

// The icon drawn from AppIconParts() at size x size pixels.
QImage AppIconImage(int size);

// Shapes as AppIconImage() paints them, at size x size pixels.
QImage PaintIconParts(const std::vector<IconPart> &parts, int size);

// "31" laid out in the interface font and placed on the sheet: what the stored
// outline of AppIconParts() was made from (app_icon_number_writer). Needs the
// font database; nothing calls it at start-up.
QPainterPath AppIconNumberFromFont();

} // namespace pc
