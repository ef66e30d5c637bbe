#include "kit/user_notifier.h"

#include "events/file_error_text.h"
#include "events/rewrite.h"
#include "kit/toolkit_translations.h"

#include <QMessageBox>
#include <QPushButton>

namespace pc {

void MessageBoxNotifier::tell(const QString &text, const QString &title) {
    LoadToolkitTranslations();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.setObjectName("MessageBox");
    // No picture anywhere, the style's one on the OK button included.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

void TellRewriteFailed(UserNotifier &notifier, const QString &what, const std::filesystem::path &memoPath,
                       const FileError &error) {
    const std::string text = RewriteFailureText(what.toStdString(), memoPath.filename().string(), error);
    notifier.tell(QString::fromStdString(text), QStringLiteral("Ошибка!"));
}

} // namespace pc
