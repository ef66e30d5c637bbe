#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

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

// The program's 32 x 32 icon: a calendar sheet.
QIcon AppIcon();

// Puts a window in the middle of its screen.
void CentreOnScreen(QWidget *window);

} // namespace pc
