#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace pc::test {

// A bus daemon of the test's own, with no services to start and a policy
// that lets everything through; `address` is empty when it did not start.
class PrivateBus {
public:
    PrivateBus() {
        if (!dir_.isValid()) return;
        const QString config = dir_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(dir_.path()) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {}
        address = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(address, name); }

    QString address;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
};

// Stands in for the desktop's notification server: keeps every
// notification it is sent and tells what the user did with one.
class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    // Takes the well-known name on this connection; false when it could not.
    bool serveOn(const QDBusConnection &bus) {
        bus_ = bus;
        return bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService("org.freedesktop.Notifications");
    }

    // The user activates notification `id`, or it goes away.
    void invoke(uint id, const QString &action) { emitSignal("ActionInvoked", {id, action}); }
    void close(uint id) { emitSignal("NotificationClosed", {id, 2u}); }

    QStringList capabilities{"body", "actions"};
    QList<Notification> received;
    QList<uint> closed;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
        const uint id = replacesId ? replacesId : ++lastId_;
        received.append({appName, replacesId, icon, summary, body, actions, hints, id});
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
        vendor = "test";
        version = "1";
        specVersion = "1.2";
        return "stand-in";
    }

private:
    void emitSignal(const char *name, const QVariantList &arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(kPath, "org.freedesktop.Notifications", QString::fromLatin1(name));
        message.setArguments(arguments);
        bus_.send(message);
    }

    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    QDBusConnection bus_{QString()};
    uint lastId_ = 0;
};

} // namespace pc::test
