#pragma once

class QWidget;

namespace pc {

// Puts a window in the middle of its screen.
void CentreOnScreen(QWidget *window);

} // namespace pc
