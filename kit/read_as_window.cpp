/*
 * Marks chosen windows with a dynamic property, which an accessibility factory checks to report
 * them with the Window role.
 */
#include "kit/read_as_window.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pc {

namespace {

constexpr char kReadAsWindow[] = "pcReadAsWindow";

QAccessibleInterface *WindowFactory(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    // A null result leaves the object to Qt's other factories.
    if (!widget || !widget->isWindow() || !widget->property(kReadAsWindow).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void ReadAsWindow(QWidget *window) {
    // The static initialiser runs once, so further windows do not install the factory again.
    static const bool installed = (QAccessible::installFactory(WindowFactory), true);
    Q_UNUSED(installed);
    window->setProperty(kReadAsWindow, true);
}

} // namespace pc
