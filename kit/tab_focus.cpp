#include "kit/tab_focus.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QWidget>

namespace pc {

namespace {

bool TakesTabFocus(const QWidget *w, const QWidget *window) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window) && w->isEnabled() &&
           !w->focusProxy() && w->window() == window;
}

// The one button of an exclusive group that Tab stops at: the selected one,
// or the first that can take the focus when none is.
const QWidget *GroupStop(const QAbstractButton *button, const QWidget *window) {
    const QButtonGroup *group = button->group();
    if (!group || !group->exclusive()) return button;
    if (const QAbstractButton *checked = group->checkedButton(); checked && TakesTabFocus(checked, window))
        return checked;
    for (const QAbstractButton *member : group->buttons())
        if (TakesTabFocus(member, window)) return member;
    return button;
}

const QWidget *TabStop(const QWidget *w, const QWidget *window) {
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return button ? GroupStop(button, window) : w;
}

} // namespace

bool MoveTabFocus(QWidget *window, bool next) {
    QWidget *focus = window->focusWidget();
    // Where the focus stands counts as its group's stop.
    const QWidget *from = focus ? TabStop(focus, window) : window;
    QWidget *w = const_cast<QWidget *>(from);
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from) return false;
        if (TakesTabFocus(w, window) && TabStop(w, window) == w) break;
    }
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace pc
