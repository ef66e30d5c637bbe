/*
 * Shows one desktop notification at a time through asynchronous D-Bus calls. Notify() keeps the
 * newest title and lines in waiting_, and SendNext() passes them on when no call is running, first
 * asking the server whether it reads markup. Each answer clears callRunning_ and leads back to
 * SendNext(), so requests made during a call shrink to the latest one. shownId_ links the steps:
 * the next notification replaces the one with that id, Withdraw() closes it, and the server's
 * signals are matched against it.
 */
#include "kit/desktop_notifier.h"

#include "events/control_characters.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

#include <vector>

namespace pc {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage Call(const QString &method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

// "ещё 1 напоминание", "ещё 3 напоминания", "ещё 25 напоминаний".
QString MoreReminders(int count) {
    // The last digit chooses the form, except for 11 to 14: 21 takes "напоминание" and 22
    // "напоминания", but 11 and 12 take "напоминаний".
    const int lastTwo = count % 100, last = count % 10;
    const char *word = (lastTwo >= 11 && lastTwo <= 14) ? "напоминаний"
                       : last == 1                      ? "напоминание"
                       : (last >= 2 && last <= 4)       ? "напоминания"
                                                        : "напоминаний";
    return QStringLiteral("…и ещё %1 %2").arg(count).arg(QString::fromUtf8(word));
}

// A session bus is looked for where libdbus looks, and nowhere else: with
// neither, it would try to launch one.
bool SessionBusExpected() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

const QString kCut = QStringLiteral("…");

// The number of UTF-16 units of the first `count` characters (code points).
qsizetype UnitsOf(const QString &text, qsizetype count) {
    // A surrogate pair is one character of two units and is not split; a lone surrogate counts as
    // one.
    qsizetype at = 0;
    for (; at < text.size() && count > 0; --count)
        at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    return at;
}

qsizetype CharacterCount(const QString &text) { return static_cast<qsizetype>(text.toUcs4().size()); }

// The line with its control characters escaped and cut to the bound. Only
// the part that can be shown is escaped: a name may be megabytes long.
QString ShownLine(const QString &line) {
    // One character beyond the bound is taken, so that a line too long is told from one that just
    // fits. Escaping can lengthen the text, hence the second count below; the cut leaves one
    // character for the mark.
    const QString head = line.left(UnitsOf(line, kMaxNotifiedLineLength + 1));
    QString shown = QString::fromStdString(EscapeControls(head.toStdString()));
    if (head.size() < line.size() || CharacterCount(shown) > kMaxNotifiedLineLength)
        shown = shown.left(UnitsOf(shown, kMaxNotifiedLineLength - 1)) + kCut;
    return shown;
}

// A character of the body as the server gets it: escaped where it reads
// markup, and its size in UTF-8.
struct SentCharacter {
    QString text;
    int bytes = 0;
    int units = 1; // of the plain text
};

// The size is that of the text sent, not of the character shown: with markup "&" costs the 5 bytes
// of "&amp;", without it 1.
SentCharacter SentAt(const QString &plain, qsizetype at, bool markup) {
    const QChar c = plain[at];
    if (c.isHighSurrogate() && at + 1 < plain.size() && plain[at + 1].isLowSurrogate()) return {plain.mid(at, 2), 4, 2};
    if (markup) {
        if (c == u'<') return {QStringLiteral("&lt;"), 4};
        if (c == u'>') return {QStringLiteral("&gt;"), 4};
        if (c == u'&') return {QStringLiteral("&amp;"), 5};
        if (c == u'"') return {QStringLiteral("&quot;"), 6};
    }
    return {QString(c), c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3};
}

} // namespace

QString NotificationBody(const QStringList &lines, bool markup) {
    QStringList shown;
    for (const QString &line : lines.mid(0, kMaxNotifiedLines)) shown << ShownLine(line);
    if (lines.size() > kMaxNotifiedLines) shown << MoreReminders(int(lines.size()) - kMaxNotifiedLines);
    const QString plain = shown.join(QLatin1Char('\n'));
    std::vector<SentCharacter> sent;
    int total = 0;
    for (qsizetype at = 0; at < plain.size(); at += sent.back().units) {
        sent.push_back(SentAt(plain, at, markup));
        total += sent.back().bytes;
    }
    // Over the bound: whole characters, and whole escapes, up to where the
    // cut mark still fits.
    const int room = total <= kMaxNotificationBytes ? total : kMaxNotificationBytes - int(kCut.toUtf8().size());
    QString body;
    int bytes = 0;
    for (const SentCharacter &character : sent) {
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // body stays an unbroken beginning of the text.
        if (bytes + character.bytes > room) break;
        body += character.text;
        bytes += character.bytes;
    }
    if (total > kMaxNotificationBytes) body += kCut;
    return body;
}

DBusDesktopNotifier::DBusDesktopNotifier(QObject *parent) : DesktopNotifier(parent) {}

// A bus handed in still counts as untried, so that HaveBus() checks its connection and subscribes
// to the signals.
DBusDesktopNotifier::DBusDesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : DesktopNotifier(parent), bus_(bus), busTried_(false) {}

// The bus is tried once: after a failure bus_ stays empty and later calls return false without
// looking again. Notify() comes through here before it sends, so the signals are subscribed before
// there is an id to match.
bool DBusDesktopNotifier::HaveBus() {
    if (busTried_) return bus_.has_value();
    busTried_ = true;
    if (!bus_) {
        if (!SessionBusExpected()) return false;
        bus_ = QDBusConnection::sessionBus();
    }
    if (!bus_->isConnected()) {
        bus_.reset();
        return false;
    }
    bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    return true;
}

void DBusDesktopNotifier::Notify(const QString &title, const QStringList &lines) {
    if (!HaveBus()) return;
    waiting_ = std::make_pair(title, lines);
    ++asked_;
    // A new notification overrides an earlier withdrawal: it will replace the one whose answer is
    // still awaited.
    withdrawWhenAnswered_ = false;
    SendNext();
}

// Covers each stage: a notification not yet sent is dropped, one under way is closed once its
// answer brings the id, and one on screen is closed now. The id is cleared at once, so the next
// notification opens afresh.
void DBusDesktopNotifier::Withdraw() {
    waiting_.reset();
    if (callRunning_) withdrawWhenAnswered_ = true;
    if (shownId_ == 0 || !bus_) return;
    QDBusMessage close = Call(QStringLiteral("CloseNotification"));
    close << shownId_;
    bus_->asyncCall(close);
    shownId_ = 0;
}

void DBusDesktopNotifier::SendNext() {
    if (callRunning_ || !waiting_ || !bus_) return;
    callRunning_ = true;
    // An empty markup_ means the server has not been asked yet. waiting_ stays filled meanwhile
    // and is sent when the answer leads back here.
    if (!markup_) {
        askedWhenAsking_ = asked_;
        auto *watcher = new QDBusPendingCallWatcher(bus_->asyncCall(Call(QStringLiteral("GetCapabilities"))), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusDesktopNotifier::CapabilitiesAnswered);
        return;
    }
    const auto [title, lines] = *waiting_;
    // Emptied before the call, so that whatever stands here at the answer was asked for in the
    // meantime.
    waiting_.reset();
    QDBusMessage message = Call(QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("perpetual-calendar"));
    // An id of 0 asks for a new notification, any other replaces that one; the closing -1 leaves
    // the display time to the server.
    message << QStringLiteral("Вечный календарь") << shownId_ << QStringLiteral("perpetual-calendar") << title
            << NotificationBody(lines, *markup_) << QStringList{kDefaultAction, QStringLiteral("Показать")} << hints
            << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusDesktopNotifier::NotifyAnswered);
}

void DBusDesktopNotifier::CapabilitiesAnswered(QDBusPendingCallWatcher *watcher) {
    watcher->deleteLater();
    callRunning_ = false;
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        const QDBusError::ErrorType type = reply.error().type();
        // No one served the name: nothing is shown, and it is asked again
        // next time, or now for a notification asked for since.
        if (type == QDBusError::ServiceUnknown || type == QDBusError::NoReply || type == QDBusError::Disconnected) {
            // With nothing asked for since, the counts are equal and the request is dropped; kept,
            // it would make SendNext() ask again after every failure, without end.
            if (asked_ == askedWhenAsking_) waiting_.reset();
            SendNext();
            return;
        }
        // A server that cannot tell may still read markup: escaping is the safe side.
        markup_ = true;
    } else {
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
    }
    SendNext();
}

void DBusDesktopNotifier::NotifyAnswered(QDBusPendingCallWatcher *watcher) {
    watcher->deleteLater();
    callRunning_ = false;
    const QDBusPendingReply<uint> reply = *watcher;
    shownId_ = reply.isError() ? 0 : reply.value();
    // A failed notification is not sent again, but the next one asks about markup anew.
    if (reply.isError()) markup_.reset();
    if (withdrawWhenAnswered_) {
        // callRunning_ is already false here, so Withdraw() closes the new id directly instead of
        // setting the flag again. It drops no newer request, as Notify() would have cleared the
        // flag.
        withdrawWhenAnswered_ = false;
        Withdraw();
    }
    SendNext();
}

void DBusDesktopNotifier::onActionInvoked(uint id, const QString &action) {
    // The signals carry ids of other notifications too; 0 stands for none of ours on screen.
    if (id != 0 && id == shownId_ && action == kDefaultAction) emit activated();
}

void DBusDesktopNotifier::onNotificationClosed(uint id, uint) {
    // The close of an id since replaced changes nothing.
    if (id == shownId_) shownId_ = 0;
}

} // namespace pc
