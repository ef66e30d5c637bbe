#pragma once

#include <QString>

#include <filesystem>

class QWidget;

namespace pc {

struct FileError;

// Tells the user something and waits until it has been read; tests record it.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    virtual void tell(const QString &text, const QString &title) = 0;
};

// A modal message box with one OK button and no icon.
class MessageBoxNotifier final : public UserNotifier {
public:
    explicit MessageBoxNotifier(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void tell(const QString &text, const QString &title) override;

private:
    QWidget *parent_;
};

// Tells that a rewrite of the event file failed, why, and that the file
// stayed as it was: "Не удалось <what> в файл memo.ini: <reason>. …".
void TellRewriteFailed(UserNotifier &notifier, const QString &what, const std::filesystem::path &memoPath,
                       const FileError &error);

} // namespace pc
