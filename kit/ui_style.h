#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace pc {

// The one face of the interface: a sans-serif font with Cyrillic glyphs at
// 8.25 points, given in pixels (11 at 96 dpi) so the fixed layout holds.
QFont UiFont(bool bold);

// Gives a new control its name, by which tests and screen readers find it.
template <typename T> T *Named(T *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

// Gives a widget the regular weight of the interface font.
void MakeRegular(QWidget *widget);

// Sets a button's caption, breaking it onto more lines at blanks where it is
// wider than the button; the accessible name keeps the caption on one line.
void SetButtonCaption(QAbstractButton *button, const QString &caption);

// Moves the keyboard focus to the next (or previous) stop of a window's tab
// order. A group of option buttons is one stop, at its selected button, from
// either side; the arrow keys move within the group.
bool MoveTabFocus(QWidget *window, bool next);

// Lets screen readers take a top-level widget for the window it is, named by
// its title; a plain widget would be only a filler to them.
void ReadAsWindow(QWidget *window);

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

// Puts a window in the middle of its screen.
void CentreOnScreen(QWidget *window);

} // namespace pc
