#include "app/user_notifier.h"

#include <QMessageBox>

namespace pc {

void MessageBoxNotifier::tell(const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.setObjectName("MessageBox");
    box.exec();
}

} // namespace pc
