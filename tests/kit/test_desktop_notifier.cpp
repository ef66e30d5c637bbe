#include "kit/desktop_notifier.h"
#include "support/notification_service.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace pc;
using pc::test::NotificationService;
using pc::test::PrivateBus;

namespace {

QStringList Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("%1 дней до: Событие %1!").arg(i);
    return lines;
}

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> bus_;
    // Declared after bus_, so that it is also destroyed before the bus it is served on.
    std::unique_ptr<NotificationService> service_;
    // Not reset in init(), so a connection name such as "c3" is never used twice in one run.
    int connections_ = 0;

    QDBusConnection newConnection() { return bus_->connect(QStringLiteral("c%1").arg(++connections_)); }

private slots:
    // Qt Test calls init() and cleanup() around each data row, not only each function, so no row
    // sees notifications left by another.
    void init() {
        bus_ = std::make_unique<PrivateBus>();
        QVERIFY2(!bus_->address.isEmpty(), "dbus-daemon did not start");
        service_ = std::make_unique<NotificationService>();
    }
    // The service goes first, while its bus still exists.
    void cleanup() {
        service_.reset();
        bus_.reset();
    }

    void bodyHoldsTheLinesThenHowManyMore_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("one") << QStringList{"6 дней до: Рождество."} << false << "6 дней до: Рождество.";
        QTest::newRow("all twenty") << Lines(20) << false << Lines(20).join('\n');
        // Twenty lines are shown and the rest only counted: 21 lines give 20 and a count of 1. The
        // rows for 1, 3, 5 and 11 cover the Russian plural forms; 11 takes the form of 5 although
        // it ends in 1.
        QTest::newRow("one more") << Lines(21) << false << Lines(20).join('\n') + "\n…и ещё 1 напоминание";
        QTest::newRow("three more") << Lines(23) << false << Lines(20).join('\n') + "\n…и ещё 3 напоминания";
        QTest::newRow("five more") << Lines(25) << false << Lines(20).join('\n') + "\n…и ещё 5 напоминаний";
        QTest::newRow("eleven more") << Lines(31) << false << Lines(20).join('\n') + "\n…и ещё 11 напоминаний";
        // Quotes are escaped along with the angle brackets and the ampersand, but only when the
        // server reads markup.
        QTest::newRow("markup read") << QStringList{"1 дней до: <b>Кафе & бар</b>!", "Сегодня \"x\"."} << true
                                     << "1 дней до: &lt;b&gt;Кафе &amp; бар&lt;/b&gt;!\nСегодня &quot;x&quot;.";
        QTest::newRow("markup not read") << QStringList{"1 дней до: <b>Кафе & бар</b>!"} << false
                                         << "1 дней до: <b>Кафе & бар</b>!";
        // Control characters become visible text in both modes, here the four characters \x1B, so
        // a name cannot pass a terminal sequence on.
        QTest::newRow("clear screen escaped")
            << QStringList{"1 дней до: \x1b[2JДом!"} << false << "1 дней до: \\x1B[2JДом!";
        QTest::newRow("C1 and DEL escaped")
            << QStringList{QString("Сегодня: a") + QChar(0x9B) + "\x7f."} << true << "Сегодня: a\\x9B\\x7F.";
        QTest::newRow("tab kept") << QStringList{"a\tb"} << false << "a\tb";
        QTest::newRow("line of 200 characters") << QStringList{QString(200, u'я')} << false << QString(200, u'я');
        // The "…" counts towards the limit here: 199 letters and the mark make 200.
        QTest::newRow("line of 201 characters") << QStringList{QString(201, u'я')} << false << QString(199, u'я') + "…";
        // Fifty escapes of four characters and the "x" make 201. The 199 kept are 49 whole escapes
        // (196) and three characters of the fiftieth.
        QTest::newRow("escapes count in the line")
            << QStringList{QString(50, QChar(0x1B)) + "x"} << false << QString("\\x1B").repeated(49) + "\\x1…";
        // The first line has 198 + 2 = 200 characters, though 202 UTF-16 units, and stays whole.
        // The second has 201 and is cut after its 199 letters.
        QTest::newRow("a pair of surrogates is one character")
            << QStringList{QString(198, u'a') + "\U0001F600\U0001F600", QString(199, u'a') + "\U0001F600\U0001F600"}
            << false << QString(198, u'a') + "\U0001F600\U0001F600\n" + QString(199, u'a') + "…";
    }
    void bodyHoldsTheLinesThenHowManyMore() {
        QFETCH(QStringList, lines);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QCOMPARE(NotificationBody(lines, markup), body);
    }

    // However long the names, the body stays within 200 characters a line
    // and 4 KiB in all, cut with "…" between whole characters and escapes.
    void bodyIsBounded_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<bool>("cutInAll"); // past 4 KiB before the cut
        QTest::newRow("a name of 1 MB") << QStringList{"1 дней до: " + QString(1 << 20, u'x') + "!"} << false << false;
        // A cut line takes 199 × 2 + 3 = 401 bytes, so twenty of them pass 4 KiB and the body is
        // cut a second time, as a whole.
        QTest::newRow("twenty long Cyrillic lines") << QStringList(21, QString(300, u'Я')) << false << true;
        QTest::newRow("markup escapes at the bound") << QStringList(20, QString(300, u'&')) << true << true;
        QTest::newRow("emoji at the bound")
            << QStringList(20, QString(150, u'a') + QString("\U0001F600").repeated(60)) << false << true;
        // Each line is cut to 199 ASCII characters and a three-byte "…", 202 bytes. Twenty lines
        // with 19 line feeds make 4059 bytes, just under 4 KiB, so only the lines are cut.
        QTest::newRow("control characters") << QStringList(20, QString(300, QChar(0x1B))) << false << false;
    }
    void bodyIsBounded() {
        QFETCH(QStringList, lines);
        QFETCH(bool, markup);
        QFETCH(bool, cutInAll);
        const QString body = NotificationBody(lines, markup);
        QVERIFY2(body.toUtf8().size() <= kMaxNotificationBytes, qPrintable(QString::number(body.toUtf8().size())));
        QVERIFY(body.endsWith("…"));
        // No character or escape in these rows is longer than five bytes, so a cut at the last one
        // that fits ends within ten bytes of the limit. A shorter body means too much was dropped.
        if (cutInAll) QVERIFY(body.toUtf8().size() > kMaxNotificationBytes - 10);
        for (const QChar c : body) QVERIFY(c >= u' ' || c == u'\n');
        // The last unit is the "…"; the one before it must not be the first half of an emoji.
        QVERIFY(!body.back().isHighSurrogate() && !body.at(body.size() - 2).isHighSurrogate());
        // With the whole escapes taken out, any "&" left is the start of one that was cut in two.
        // The copy is needed because remove() changes the string in place.
        if (markup) QVERIFY(!QString(body).remove("&amp;").contains('&'));
        // The line limit counts an escaped "&" as one character, not five, so the escapes are
        // undone before measuring.
        const QString plain = markup ? QString(body).replace("&amp;", "&") : body;
        for (const QString &line : plain.split('\n'))
            QVERIFY2(line.toUcs4().size() <= kMaxNotifiedLineLength, qPrintable(QString::number(line.size())));
    }

    void theServiceGetsOneNotificationWithTheLines_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("server reads markup") << QStringList{"body", "body-markup", "actions"} << true;
        QTest::newRow("plain text server") << QStringList{"body", "actions"} << false;
    }
    void theServiceGetsOneNotificationWithTheLines() {
        QFETCH(QStringList, capabilities);
        QFETCH(bool, escaped);
        // Set before the notifier exists, so that whenever it asks, it gets this row's answer.
        service_->capabilities = capabilities;
        QVERIFY(service_->serveOn(newConnection()));
        DBusDesktopNotifier notifier(newConnection());
        const QStringList lines{"3 дней до: Дом & сад!", "Сегодня Рождество."};
        notifier.Notify("Напоминание!", lines);
        QTRY_COMPARE(service_->received.size(), 1);
        const NotificationService::Notification n = service_->received.first(); // a copy: the list grows
        QCOMPARE(n.summary, QStringLiteral("Напоминание!"));
        QCOMPARE(n.body, NotificationBody(lines, escaped));
        // In the notification protocol, 0 means that no earlier notification is replaced.
        QCOMPARE(n.replacesId, 0u);
        QCOMPARE(n.icon, QStringLiteral("perpetual-calendar"));
        QCOMPARE(n.hints.value("desktop-entry").toString(), QStringLiteral("perpetual-calendar"));
        // The protocol lists actions as pairs of key and label, so two entries are one action.
        // "default" is the key that activation is later checked with.
        QVERIFY(n.actions.size() == 2 && n.actions.first() == "default");

        // Each next one takes the place of the one shown.
        notifier.Notify("Напоминание!", {"a"});
        QTRY_COMPARE(service_->received.size(), 2);
        // The poll above waits only until the service has the first call, so the notifier may not
        // know the id yet when asked again. The second must carry it all the same.
        QCOMPARE(service_->received.last().replacesId, n.id);
        QCOMPARE(service_->received.last().body, QStringLiteral("a"));
    }

    void aNotificationAskedForAtOnceReplacesTheOneOnItsWay() {
        QVERIFY(service_->serveOn(newConnection()));
        DBusDesktopNotifier notifier(newConnection());
        // Asked for while the server's answer is awaited: only the last goes out.
        notifier.Notify("Напоминание!", {"x"});
        notifier.Notify("Напоминание!", {"y"});
        notifier.Notify("Напоминание!", {"z"});
        QTRY_COMPARE(service_->received.size(), 1);
        QCOMPARE(service_->received[0].body, QStringLiteral("z"));
        // "x" and "y" never reached the service, so there is nothing for "z" to replace.
        QCOMPARE(service_->received[0].replacesId, 0u);
        // However the answers fall, never a second one beside it.
        notifier.Notify("Напоминание!", {"p"});
        notifier.Notify("Напоминание!", {"q"});
        // Whether "p" still goes out depends on when the answer to "z" arrives, so the number
        // received is left open and only the last body is fixed.
        QTRY_COMPARE(service_->received.last().body, QStringLiteral("q"));
        QTest::qWait(100);
        QCOMPARE(service_->received.last().body, QStringLiteral("q"));
        // A replacement keeps its id, so every later one must name the id of the first.
        for (qsizetype i = 1; i < service_->received.size(); ++i)
            QCOMPARE(service_->received[i].replacesId, service_->received[0].id);
    }

    void activationOfTheShownNotificationOnly() {
        QVERIFY(service_->serveOn(newConnection()));
        DBusDesktopNotifier notifier(newConnection());
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        notifier.Notify("Напоминание!", {"x"});
        QTRY_COMPARE(service_->received.size(), 1);
        const uint id = service_->received.first().id;
        QTest::qWait(50); // the id's answer reaches the notifier

        service_->invoke(id + 1, "default"); // someone else's
        service_->invoke(id, "other");
        service_->invoke(id, "default");
        // The two calls to be ignored were made first; the wait that follows gives a wrongly
        // counted one time to show.
        QTRY_COMPARE(activated.size(), 1);
        QTest::qWait(100);
        QCOMPARE(activated.size(), 1);

        // Once closed by the server, the old id is not ours any more.
        service_->close(id);
        QTest::qWait(50);
        service_->invoke(id, "default");
        QTest::qWait(100);
        QCOMPARE(activated.size(), 1);
    }

    void withdrawTakesTheShownOneAway() {
        QVERIFY(service_->serveOn(newConnection()));
        DBusDesktopNotifier notifier(newConnection());
        // Withdrawn before it went out: never shown.
        notifier.Notify("Напоминание!", {"x"});
        notifier.Withdraw();
        QTest::qWait(100);
        QCOMPARE(service_->received.size(), 0);

        // Withdrawn while its id is on the way, and once it is known.
        for (int round = 0; round < 2; ++round) {
            notifier.Notify("Напоминание!", {"y"});
            QTRY_COMPARE(service_->received.size(), round + 1);
            // Round 0 withdraws as soon as the service has the call, when the id may still be on
            // its way; round 1 waits until the notifier has it. Both must end in one close with
            // the right id.
            if (round == 1) QTest::qWait(50);
            notifier.Withdraw();
            QTRY_COMPARE(service_->closed.size(), round + 1);
            QCOMPARE(service_->closed.last(), service_->received.last().id);
        }
        // Nothing is shown any more, so this must not send another close.
        notifier.Withdraw();
        QTest::qWait(100);
        QCOMPARE(service_->closed.size(), 2);
    }

    void noServiceShowsNothingAndDoesNotWait() {
        DBusDesktopNotifier notifier(newConnection());
        QElapsedTimer timer;
        timer.start();
        notifier.Notify("Напоминание!", Lines(3));
        notifier.Withdraw();
        notifier.Notify("Напоминание!", Lines(3));
        // No event loop runs between the three calls, so the timer measures only what they
        // themselves block for.
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));

        // A server that comes later is used from then on, even while the
        // answer that there was none is still on its way.
        QVERIFY(service_->serveOn(newConnection()));
        notifier.Notify("Напоминание!", {"y"});
        QTRY_COMPARE(service_->received.size(), 1);
    }

    void noSessionBusShowsNothingAndDoesNotWait_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("none at all") << QByteArray();
        QTest::newRow("a dead socket") << QByteArray("unix:path=/nonexistent/bus");
    }
    void noSessionBusShowsNothingAndDoesNotWait() {
        QFETCH(QByteArray, address);
        // The whole process shares these variables, so the old values are kept to be put back for
        // the tests that follow.
        const QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS"), oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        if (address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // A session bus can also be found through a socket in this directory, so clearing the
        // address alone would not be enough.
        qunsetenv("XDG_RUNTIME_DIR");
        {
            // Built without a connection, unlike in the other tests, so it has to find the session
            // bus itself. The block destroys it before the variables are restored.
            DBusDesktopNotifier notifier;
            QElapsedTimer timer;
            timer.start();
            notifier.Notify("Напоминание!", Lines(3));
            notifier.Notify("Напоминание!", Lines(3));
            QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldAddress);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
};

// No window system is needed, but the application object is: the polls and waits run its event
// loop, which delivers the D-Bus messages.
QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
