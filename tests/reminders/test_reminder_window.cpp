/*
 * Drives the reminder window through a real MainWindow, with a fake clock and a temporary memo.ini
 * in place of system time and user data. Each test writes a memo, calls StartUp to scan it, then
 * calls ClockTick by hand, because the popup appears on a tick and not during the scan. Moving the
 * clock past midnight makes the next tick rescan, and the tick after that shows the result. Checks
 * read both the widgets and the bytes left on disk.
 */
#include "reminders/reminder_window.h"

#include "../app/fake_clock.h"
#include "../app/recording_notifier.h"
#include "../events/file_helpers.h"
#include "app/main_window.h"
#include "events/cp1251.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteMemo;

namespace {

// The argument becomes Christmas's last field, the number of days ahead at which its reminder
// starts. The same function builds both the input and the expected file after a save, so a
// comparison also covers the sections that must stay unchanged.
QByteArray Fixture(const char *christmasLead) {
    return QByteArray("Шапка\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nРождество,7,1,") + christmasLead +
           "\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
}

} // namespace

// Qt Test runs all the slots on one object, so the directory and the recorded messages carry over
// from test to test.
class TestReminderWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))};
    RecordingNotifier notifier_;

    std::string memo() { return ReadBytes(dir_.filePath("memo.ini").toStdString()); }
    void writeMemo(const QByteArray &utf8) {
        QVERIFY(WriteMemo(dir_.filePath("memo.ini").toStdString(), utf8.toStdString()));
    }

private slots:
    // Runs before each test function, since the tests move the shared clock.
    void init() { clock_.set(QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))); }

    void popsUpOnceAndSavesTheChoice() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.show();
        ReminderWindow *reminder = window.reminderWindow();
        QVERIFY(reminder);
        QVERIFY(!reminder->isVisible());

        window.ClockTick();
        QVERIFY(reminder->isVisible());
        QVERIFY(reminder->ClickYet);
        auto *list = reminder->findChild<QListWidget *>("List1");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Сегодня: Новый Год."));
        QCOMPARE(list->item(1)->text(), QStringLiteral("6 дней до: Рождество."));
        QCOMPARE(list->currentRow(), 0);
        auto *nextDay = reminder->findChild<QRadioButton *>("NextDay");
        QVERIFY(reminder->findChild<QRadioButton *>("EveryBoot")->isChecked());
        QVERIFY(!nextDay->isEnabled());

        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(nextDay->isEnabled());
        // Aims at the round indicator near the left edge; the default centre of a wide button can
        // fall outside its clickable area.
        QTest::mouseClick(nextDay, Qt::LeftButton, {}, QPoint(8, nextDay->height() / 2));
        QTest::mouseClick(reminder->findChild<QPushButton *>("Ok_Button"), Qt::LeftButton);
        // On 1 January Christmas is 6 days away and tomorrow it will be 5, so putting it off to
        // the next day rewrites the lead from 7 to 5.
        QCOMPARE(QString::fromStdString(DecodeCp1251(memo())), QString::fromUtf8(Fixture("5")));

        // Back on the today line its own choice shows, and tomorrow is not offered.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QVERIFY(reminder->findChild<QRadioButton *>("EveryBoot")->isChecked());
        QVERIFY(!nextDay->isEnabled());

        // Closed, it stays hidden on later ticks; the lines and choices stay.
        QTest::mouseClick(reminder->findChild<QPushButton *>("Close"), Qt::LeftButton);
        QVERIFY(!reminder->isVisible());
        window.ClockTick();
        QVERIFY(!reminder->isVisible());
        QCOMPARE(reminder->Lines()[1].choice, kNextDay);

        // The next day's restart scans again and pops the window up at the tick after it.
        clock_.set(QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)));
        window.ClockTick();
        QCOMPARE(window.reminderWindow(), reminder);
        QVERIFY(!reminder->isVisible());
        // New Year has passed and is again almost a year off, beyond its lead of 7. Christmas is 5
        // days away, equal to its saved lead, so the limit is inclusive.
        QCOMPARE(reminder->Lines().size(), size_t(1));
        QCOMPARE(reminder->Lines()[0].text, std::string("5 дней до: Рождество."));
        window.ClockTick();
        QVERIFY(reminder->isVisible());
        QVERIFY(notifier_.messages.isEmpty());
    }

    // Without lines no window is made, so none can show; the next day's
    // restart with lines makes it.
    void withoutLinesItNeverShows() {
        writeMemo(Fixture(""));
        // New Year is 12 days away here, outside its lead of 7.
        clock_.set(QDateTime(QDate(2025, 12, 20), QTime(10, 0, 0)));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        window.ClockTick();
        QVERIFY(!window.reminderWindow());
        clock_.set(QDateTime(QDate(2025, 12, 26), QTime(0, 0, 1)));
        window.ClockTick(); // restart: New Year is 6 days away, within its lead of 7
        QVERIFY(window.reminderWindow());
        QVERIFY(!window.reminderWindow()->isVisible());
        window.ClockTick();
        QVERIFY(window.reminderWindow()->isVisible());
    }

    void closeBoxDiscardsTheWindow() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        // Unlike the Close button, which only hides the window, this ends with reminderWindow()
        // returning null.
        window.reminderWindow()->close();
        // Polls while events are processed, as the window need not be gone when close() returns.
        QTRY_VERIFY(!window.reminderWindow());
        clock_.set(QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)));
        window.ClockTick(); // the restart's scan makes it anew, unselected
        QVERIFY(window.reminderWindow());
        QVERIFY(!window.reminderWindow()->ClickYet);
    }

    void saveThatFailsTellsAndLeavesTheFile() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        // A folder where temp.ini has to go makes the rewrite fail.
        QVERIFY(QDir(dir_.path()).mkdir("temp.ini"));
        const std::string before = memo();
        // Drops anything recorded earlier, so the count of 1 below belongs to this click alone.
        notifier_.messages.clear();
        window.reminderWindow()->findChild<QPushButton *>("Ok_Button")->click();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(memo(), before);
        // The directory is shared, so a folder left here would make saves fail in any test run
        // after this one.
        QDir(dir_.filePath("temp.ini")).removeRecursively();
    }
};

QTEST_MAIN(TestReminderWindow)
#include "test_reminder_window.moc"
