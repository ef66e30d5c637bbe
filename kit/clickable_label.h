#pragma once

#include <QLabel>

#include <functional>

namespace pc {

// A label that reports a click: press and release on it with the left button.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Called on every click.
    void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
    void Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
    std::function<void()> onClick_;
};

} // namespace pc
