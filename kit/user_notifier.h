#pragma once

#include <QString>

#include <filesystem>

class QWidget;

namespace pc {

struct FileError;

// Tells the user something and waits until it has been read; tests record it.
// The asker is the window whose operation has something to say.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    virtual void Tell(const QString &text, const QString &title, QWidget *asker) = 0;
};

// A modal message box with one OK button and no icon, centred on the
// asker's window, which is in front again once the box is closed.
class MessageBoxNotifier final : public UserNotifier {
public:
    void Tell(const QString &text, const QString &title, QWidget *asker) override;
};

// Tells that a rewrite of the event file failed, why, and that the file
// stayed as it was: "Не удалось <what> в файл memo.ini: <reason>. …".
void TellRewriteFailed(UserNotifier &notifier, QWidget *asker, const QString &what,
                       const std::filesystem::path &memoPath, const FileError &error);

} // namespace pc
