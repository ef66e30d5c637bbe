#pragma once

#include <QString>

class QWidget;

namespace pc {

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

} // namespace pc
