#pragma once

class QWidget;

namespace pc {

// Lets screen readers take a top-level widget for the window it is, named by
// its title; a plain widget would be only a filler to them.
void ReadAsWindow(QWidget *window);

} // namespace pc
