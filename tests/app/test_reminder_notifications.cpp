/*
 * Drives the main window with a clock set by hand and checks when it asks the desktop to announce
 * reminders, when it takes the announcement back and what a click on it brings up. Each test
 * builds the window through start(), moves time with tickAt() and looks at the reminder window and
 * at what the notifier was given. The last test puts the D-Bus notifier and a server on a private
 * bus in place of the recording one. Clock and notifiers live through the whole run, so init()
 * sets them back between tests.
 */
#include "app/main_window.h"
#include "kit/desktop_notifier.h"
#include "reminders/window/reminder_window.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/notification_service.h"
#include "support/recording_notifier.h"

#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pc;
using pc::test::NotificationService;
using pc::test::PrivateBus;
using pc::test::WriteMemo;

namespace {

// New Year is today on 1 January, Christmas six days on; nothing is due in March.
const char *const kFixture = "Шапка\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nРождество,7,1,7\r\nEnd [national]\r\n \r\n"
                             "[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
// What the list shows on 1 January, in row order: row 0 is the day itself, row 1 is 7 - 1 = 6 days
// ahead. The tests use the same row numbers as indexes into Lines().
const QStringList kLines{"Сегодня: Новый Год.", "6 дней до: Рождество."};

// Keeps what the window asked the desktop for; the test activates it.
class RecordingDesktopNotifier final : public DesktopNotifier {
public:
    void Notify(const QString &title, const QStringList &lines) override { shown << qMakePair(title, lines); }
    void Withdraw() override { ++withdrawn; }
    // Emits the signal inherited from the base class, so a test can play the user's click on the
    // notification.
    void activate() { emit activated(); }

    QList<QPair<QString, QStringList>> shown;
    int withdrawn = 0;
};

// Reads the rows from the list view's model, that is, the text the user sees, and not from the
// window's own Lines().
QStringList ListedLines(ReminderWindow *reminder) {
    QStringList lines;
    const QAbstractItemModel *rows = reminder->findChild<QListView *>("List1")->model();
    for (int i = 0; i < rows->rowCount(); ++i) lines << rows->index(i, 0).data().toString();
    return lines;
}

} // namespace

class TestReminderNotifications : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))};
    RecordingNotifier notifier_;
    RecordingDesktopNotifier desktop_;
    // Declared last and so destroyed first: the window works with the clock and the notifiers
    // above and must not outlive them.
    std::unique_ptr<MainWindow> window_;

    void start(bool minimized = false) {
        QVERIFY(WriteMemo(dir_.filePath("memo.ini").toStdString(), std::string(kFixture)));
        window_ = std::make_unique<MainWindow>(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        // Set before StartUp(), so that an announcement made too early, during start-up, would be
        // recorded as well.
        window_->SetDesktopNotifier(&desktop_);
        window_->StartUp();
        if (minimized)
            window_->showMinimized();
        else
            window_->show();
    }

    // The clock is moved before the tick, which then sees the new time; a test can cross midnight
    // or skip months without waiting.
    void tickAt(const QDate &date, const QTime &time) {
        clock_.set(QDateTime(date, time));
        window_->ClockTick();
    }

    // The close box: the window goes with its lines.
    void closeForGood(ReminderWindow *reminder) {
        QPointer<ReminderWindow> gone(reminder);
        reminder->close();
        // The QPointer turns null when the window is really destroyed. The macro keeps running the
        // event loop while it waits, which a deferred deletion needs.
        QTRY_VERIFY(!gone);
        QVERIFY(!window_->CurrentReminderWindow());
    }

private slots:
    // Tests leave the clock on 2 January or in March, and the notifier with their counts, so both
    // start afresh here. The memo file is written again by start().
    void init() {
        clock_.set(QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0)));
        desktop_.shown.clear();
        desktop_.withdrawn = 0;
    }
    void cleanup() {
        // The window goes first, so a message told while it is being destroyed is caught by the
        // check below too.
        window_.reset();
        QVERIFY(notifier_.messages.isEmpty());
    }

    void eachPopUpIsAnnouncedOnceWithItsLines() {
        start();
        QVERIFY(desktop_.shown.isEmpty()); // made hidden, not yet popped up
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 1));
        QVERIFY(window_->CurrentReminderWindow()->isVisible());
        QCOMPARE(desktop_.shown.size(), 1);
        QCOMPARE(desktop_.shown.first().first, QStringLiteral("Напоминание!"));
        QCOMPARE(desktop_.shown.first().second, kLines);
        // A second tick on the same day, with the window already up, must add nothing.
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 2));
        QCOMPARE(desktop_.shown.size(), 1);

        // After midnight the new day's lines, once.
        tickAt(QDate(2025, 1, 2), QTime(0, 0, 1));
        tickAt(QDate(2025, 1, 2), QTime(0, 0, 2));
        tickAt(QDate(2025, 1, 2), QTime(0, 0, 3));
        QCOMPARE(desktop_.shown.size(), 2);
        // On 2 January New Year is past and Christmas is 7 - 2 = 5 days away, so one line is left.
        // Three ticks on the new day added one announcement, making two in all.
        QCOMPARE(desktop_.shown.last().second, QStringList{"5 дней до: Рождество."});
        QCOMPARE(desktop_.withdrawn, 0);
    }

    void activationBringsTheWindowBack_data() {
        QTest::addColumn<QString>("how"); // how the user put the window away
        QTest::newRow("Закрыть") << "hide";
        QTest::newRow("minimised") << "minimise";
        QTest::newRow("close box") << "close";
    }
    void activationBringsTheWindowBack() {
        QFETCH(QString, how);
        start();
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 1));
        ReminderWindow *reminder = window_->CurrentReminderWindow();
        // A choice the user made stays with a window that was only put away.
        reminder->findChild<QListView *>("List1")->setCurrentIndex(
            reminder->findChild<QListView *>("List1")->model()->index(1, 0));
        // Applies to the row just selected, Christmas. The choice is read back at the end to tell
        // a window that was kept from one that was made again.
        reminder->findChild<QRadioButton *>("NoReminder")->click();
        if (how == "hide")
            reminder->findChild<QPushButton *>("Close")->click();
        else if (how == "minimise")
            reminder->showMinimized();
        else
            closeForGood(reminder);

        desktop_.activate();
        // Fetched again because after the close box the old pointer leads to a destroyed window.
        reminder = window_->CurrentReminderWindow();
        QVERIFY(reminder);
        QVERIFY(reminder->isVisible());
        QVERIFY(!reminder->isMinimized());
        QCOMPARE(ListedLines(reminder), kLines);
        if (how == "close") {
            // Made again as it popped up: line 0 selected, every choice new.
            QCOMPARE(reminder->findChild<QListView *>("List1")->currentIndex().row(), 0);
            QCOMPARE(reminder->Lines()[1].choice, int(kEveryBoot));
            QVERIFY(!reminder->findChild<QRadioButton *>("NextDay")->isEnabled());
        } else {
            QCOMPARE(reminder->Lines()[1].choice, int(kNoReminder));
        }
        // Called back, it is not announced again.
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 2));
        QCOMPARE(desktop_.shown.size(), 1);
    }

    void aDayWithoutRemindersTakesTheNotificationAway() {
        start();
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 1));
        window_->CurrentReminderWindow()->findChild<QPushButton *>("Close")->click();
        // One tick brings both a new day and an empty list. The reminder window stays as a hidden
        // object, which is why it can be asked for isVisible() below.
        tickAt(QDate(2025, 3, 1), QTime(10, 0, 0));
        QCOMPARE(desktop_.withdrawn, 1);
        // An activation on its way shows no empty window.
        desktop_.activate();
        QVERIFY(!window_->CurrentReminderWindow()->isVisible());
    }

    void nothingDueNothingAnnounced() {
        // Set before start(), so no reminder window is ever made: the pointer is null here, not a
        // hidden window as in the test above.
        clock_.set(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0)));
        start();
        tickAt(QDate(2025, 3, 1), QTime(10, 0, 1));
        QVERIFY(!window_->CurrentReminderWindow());
        QVERIFY(desktop_.shown.isEmpty());
        desktop_.activate();
        QVERIFY(!window_->CurrentReminderWindow());
    }

    // Started minimised at login, the reminders still pop up, in front.
    void theRemindersPopUpOverAMinimisedMainWindow() {
        start(true);
        QVERIFY(window_->isMinimized());
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 1));
        ReminderWindow *reminder = window_->CurrentReminderWindow();
        QVERIFY(reminder->isVisible());
        QVERIFY(!reminder->isMinimized());
        // The pop-up must not bring the main window back with it.
        QVERIFY(window_->isMinimized());
        QCOMPARE(window_->windowTitle(), QStringLiteral("01.01.2025 Календарь"));
        QCOMPARE(desktop_.shown.size(), 1);
    }

    // The whole way: the window, the D-Bus notifier, a stand-in server on a
    // bus of the test's own, and the user's click coming back.
    void overTheBusToAServerAndBack() {
        PrivateBus bus;
        QVERIFY2(!bus.address.isEmpty(), "dbus-daemon did not start");
        NotificationService service;
        // The server says it understands markup. The fixture's lines have no characters that are
        // special in markup, so the body can be compared with the plain joined lines.
        service.capabilities << "body-markup";
        QVERIFY(service.serveOn(bus.connect("server")));
        DBusDesktopNotifier notifier(bus.connect("program"));
        start();
        // Takes the place of the recording notifier set by start(), before the first tick, so the
        // first pop-up already goes over the bus.
        window_->SetDesktopNotifier(&notifier);
        tickAt(QDate(2025, 1, 1), QTime(10, 0, 1));
        QTRY_COMPARE(service.received.size(), 1);
        QCOMPARE(service.received.first().summary, QStringLiteral("Напоминание!"));
        QCOMPARE(service.received.first().body, kLines.join('\n'));
        const uint id = service.received.first().id;
        QTest::qWait(50); // the id's answer reaches the notifier

        window_->CurrentReminderWindow()->findChild<QPushButton *>("Close")->click();
        service.invoke(id, "default");
        QTRY_VERIFY(window_->CurrentReminderWindow()->isVisible());

        closeForGood(window_->CurrentReminderWindow());
        // The same id as before: the notification still works after the window it announced has
        // been destroyed, and the click makes a new one.
        service.invoke(id, "default");
        QTRY_VERIFY(window_->CurrentReminderWindow() && window_->CurrentReminderWindow()->isVisible());
        QCOMPARE(ListedLines(window_->CurrentReminderWindow()), kLines);
        // Still one after two returns: bringing the window back sends no second notification.
        QCOMPARE(service.received.size(), 1);
        // The local notifier ends with this function, while the window lives on until cleanup(),
        // so the window is pointed back at the member.
        window_->SetDesktopNotifier(&desktop_);
    }
};

QTEST_MAIN(TestReminderNotifications)
#include "test_reminder_notifications.moc"
