#pragma once

class QAbstractButton;
class QString;

namespace pc {

// Sets a button's caption, breaking it onto more lines at blanks where it is
// wider than the button; the accessible name keeps the caption on one line.
void SetButtonCaption(QAbstractButton *button, const QString &caption);

} // namespace pc
