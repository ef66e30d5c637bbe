#pragma once

#include "app/year_view.h"

class QAccessibleInterface;

namespace pc {

// Lets screen readers find the year view's interface; installed once.
void InstallYearViewAccessibility();

// Whether a screen reader listens now: as QAccessible::isActive(), followed
// through Qt's activation notice, which is also how a test stands for one.
bool ReadersListen();

// A shown cell of the view as readers see it: a month frame as a grouping
// of its cells, every other cell as a label read by its text.
QAccessibleInterface *MakeYearCellAccessible(YearView *view, YearView::Kind kind, int index);

} // namespace pc
