#pragma once

#include <QRadioButton>

namespace pc {

// An option button that takes a click anywhere in its rectangle, as the
// layout gives it, not only on its indicator and text.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace pc
