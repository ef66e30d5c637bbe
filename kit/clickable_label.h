#pragma once

#include <QLabel>

#include <functional>

namespace pc {

// A label that reports a click: press and release on it with the left button.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // What screen readers are told about the label, worked out only when
    // one asks; the label also offers them its click as the press action.
    void setDescriber(std::function<QString()> describe);
    QString description() const { return describe_ ? describe_() : QString(); }
    bool hasDescriber() const { return bool(describe_); }

    // Called on every click; a plain callback, so that hundreds of day cells
    // need no signal connection apiece.
    void setClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
    void click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
    std::function<QString()> describe_;
    std::function<void()> onClick_;
};

} // namespace pc
