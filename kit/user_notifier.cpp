#include "kit/user_notifier.h"

#include "events/store/file_error_text.h"
#include "events/store/rewrite.h"
#include "kit/toolkit_translations.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace pc {

void MessageBoxNotifier::Tell(const QString &text, const QString &title, QWidget *asker) {
    // The box belongs to the asker's window: a box of the main window's
    // would bring that one forward over the editor that asked.
    const QPointer<QWidget> window = asker ? asker->window() : nullptr;
    LoadToolkitTranslations();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, window);
    box.setObjectName("MessageBox");
    // No picture anywhere, the style's one on the OK button included.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
}

void TellRewriteFailed(UserNotifier &notifier, QWidget *asker, const QString &what,
                       const std::filesystem::path &memoPath, const FileError &error) {
    const std::string text = RewriteFailureText(what.toStdString(), memoPath.filename().string(), error);
    notifier.Tell(QString::fromStdString(text), QStringLiteral("Ошибка!"), asker);
}

} // namespace pc
