#pragma once

#include <QString>

namespace pc {

// Gives a new control its name, by which tests and screen readers find it.
template <typename T> T *Named(T *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace pc
