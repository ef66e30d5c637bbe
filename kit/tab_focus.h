#pragma once

class QWidget;

namespace pc {

// Moves the keyboard focus to the next (or previous) stop of a window's tab
// order. A group of option buttons is one stop, at its selected button, from
// either side; the arrow keys move within the group.
bool MoveTabFocus(QWidget *window, bool next);

} // namespace pc
