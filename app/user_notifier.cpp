#include "app/user_notifier.h"

#include <QMessageBox>
#include <QPushButton>

namespace pc {

void MessageBoxNotifier::tell(const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.setObjectName("MessageBox");
    // No picture anywhere, the style's one on the OK button included.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

} // namespace pc
