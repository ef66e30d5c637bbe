#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <optional>
#include <utility>

class QDBusPendingCallWatcher;

namespace pc {

// Puts a message among the desktop's notifications; tests stand in their own.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the lines under the title in place of the notification shown
    // before, if any; never waits for the desktop.
    virtual void Notify(const QString &title, const QStringList &lines) = 0;
    // Takes the notification shown last away, if it is still there.
    virtual void Withdraw() = 0;

signals:
    // The user activated the notification shown last.
    void activated();
};

// The desktop's notification service, org.freedesktop.Notifications. Without
// a bus or without the service nothing is shown, and nothing waits for them.
class DBusDesktopNotifier final : public DesktopNotifier {
    Q_OBJECT

public:
    // On the session bus, connected at the first notification, so that a
    // start without one is not held up.
    explicit DBusDesktopNotifier(QObject *parent = nullptr);
    // On a bus of the caller's.
    explicit DBusDesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    void Notify(const QString &title, const QStringList &lines) override;
    void Withdraw() override;

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    bool HaveBus();
    // Sends what is waiting, one call at a time: a Notify must know the id
    // of the one it replaces.
    void SendNext();
    void CapabilitiesAnswered(QDBusPendingCallWatcher *watcher);
    void NotifyAnswered(QDBusPendingCallWatcher *watcher);

    std::optional<QDBusConnection> bus_;
    bool busTried_ = false;
    std::optional<std::pair<QString, QStringList>> waiting_;
    // Counts the notifications asked for, and which of them the running
    // question about the server was asked for.
    quint64 asked_ = 0;
    quint64 askedWhenAsking_ = 0;
    bool callRunning_ = false;
    bool withdrawWhenAnswered_ = false;
    // Whether the server reads markup in the body, once it has told.
    std::optional<bool> markup_;
    uint shownId_ = 0;
};

// No more lines than this go into one notification; the rest are counted.
inline constexpr int kMaxNotifiedLines = 20;
// A line of the body has at most this many characters, and the body this
// many bytes of UTF-8; what is cut ends in "…".
inline constexpr int kMaxNotifiedLineLength = 200;
inline constexpr int kMaxNotificationBytes = 4096;

// The notification's body: the lines in order, at most kMaxNotifiedLines and
// then how many more, their control characters shown escaped, each line and
// the whole within the bounds above, escaped for a server that reads markup.
QString NotificationBody(const QStringList &lines, bool markup);

} // namespace pc
