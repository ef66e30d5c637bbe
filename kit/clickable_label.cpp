/*
 * Makes a label act on a left press and release inside it, and opens the same action to screen
 * readers. Setting a describer installs one accessibility factory for the whole program; it
 * answers for labels that have a describer and leaves other objects to Qt. Mouse and press action
 * both end in click(), which calls the handler if there is one.
 */
#include "kit/clickable_label.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace pc {

namespace {

// A described label as a screen reader sees it: its text as the name, the
// description built on demand, and a press action that clicks it.
class DescribedLabelAccessible : public QAccessibleWidget {
public:
    explicit DescribedLabelAccessible(ClickableLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto *label = static_cast<const ClickableLabel *>(widget());
        // A name or description set explicitly on the widget wins over the label's own.
        if (t == QAccessible::Name && label->accessibleName().isEmpty()) return label->text();
        if (t == QAccessible::Description && label->accessibleDescription().isEmpty()) return label->description();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    void doAction(const QString &action) override {
        if (action == pressAction())
            static_cast<ClickableLabel *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *DescribedLabelFactory(const QString &, QObject *object) {
    auto *label = qobject_cast<ClickableLabel *>(object);
    return label && label->hasDescriber() ? new DescribedLabelAccessible(label) : nullptr;
}

} // namespace

void ClickableLabel::setDescriber(std::function<QString()> describe) {
    // The static runs the installation once, however many labels get a describer.
    static const bool installed = (QAccessible::installFactory(DescribedLabelFactory), true);
    Q_UNUSED(installed);
    describe_ = std::move(describe);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event) {
    // Each press overwrites the flag, so a right press after a left one cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // The handler runs last: nothing here uses the label after it.
    if (click) this->click();
}

void ClickableLabel::click() {
    if (onClick_) onClick_();
}

} // namespace pc
