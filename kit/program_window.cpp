/*
 * Enter, Tab and the first show are intercepted here by overriding the widget's event handlers;
 * whatever they don't handle goes on to QWidget.
 */
#include "kit/program_window.h"

#include "kit/centring.h"
#include "kit/read_as_window.h"
#include "kit/tab_focus.h"

#include <QKeyEvent>
#include <QPushButton>

namespace pc {

ProgramWindow::ProgramWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    ReadAsWindow(this);
}

// The window's own default button; the windows it owns have theirs.
QPushButton *ProgramWindow::DefaultButton() const {
    // The search is recursive and also reaches buttons inside owned windows, hence the window()
    // test.
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button->isDefault() && button->window() == this) return button;
    return nullptr;
}

void ProgramWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without a default button, Enter goes to QWidget even when a push button has the focus.
        if (QPushButton *fallback = DefaultButton()) {
            auto *focused = qobject_cast<QPushButton *>(focusWidget());
            (focused ? focused : fallback)->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void ProgramWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Later shows, such as after hiding, keep the place the user moved the window to.
    if (centred_) return;
    centred_ = true;
    CentreOnScreen(this);
}

bool ProgramWindow::focusNextPrevChild(bool next) { return MoveTabFocus(this, next); }

} // namespace pc
