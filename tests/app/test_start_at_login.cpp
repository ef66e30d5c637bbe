/*
 * Checks the menu item that writes and removes the login entry, and what happens when two copies
 * of the program share one memo.ini. init() makes a temporary folder the XDG config and data home,
 * so the entry file lands there and not among the user's own settings. The menu tests send context
 * menu and key events to the window's widgets. Two further tests open a second MainWindow on the
 * same file and compare the file's text, and the last one starts the program itself twice as
 * separate processes.
 */
#include "app/main_window.h"
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "reminders/window/reminder_window.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteMemo;

namespace {

// On 1 January all three events are listed: row 0 New Year, row 1 Christmas, row 2 the birthday.
// The national ones come first here, although the birthday on 4 January is nearer than Christmas.
// The row numbers given to choose() rest on this order.
const char *const kFixture =
    "Шапка\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nРождество,7,1,7\r\nEnd [national]\r\n \r\n"
    "[personal]\r\nДень рождения,4,1,1990,5\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";

} // namespace

class TestStartAtLogin : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))};
    RecordingNotifier notifier_;
    std::unique_ptr<MainWindow> window_;

    QString memoPath() const { return dir_.filePath("memo.ini"); }
    // Lies under the config home set in init(); the two must be changed together.
    QString entryFile() const { return dir_.filePath("config/autostart/perpetual-calendar.desktop"); }
    // The file holds CP1251 bytes. Decoded, its text can be compared with the fixture, which is
    // UTF-8 in the source.
    QString memoText() const { return QString::fromStdString(DecodeCp1251(ReadBytes(memoPath().toStdString()))); }

    void start() {
        window_ = std::make_unique<MainWindow>(clock_, notifier_, memoPath().toStdString());
        window_->StartUp();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Looked up anew on each call. A missing item ends the run through qFatal(), since QVERIFY
    // returns without a value and cannot be used in a function that returns a pointer.
    QAction *autostartItem() {
        QAction *item = window_->ContextMenu()->findChild<QAction *>("Autostart");
        if (!item) qFatal("no autostart item");
        return item;
    }

    // The menu shown over a label, as a right click asks for it.
    void rightClick(const char *label) {
        QLabel *target = window_->findChild<QLabel *>(label);
        // Carries the same point twice, in the label's coordinates and in the screen's, as a real
        // right click does. A label that ignores the event lets Qt pass it on to its parent.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
    }

    void closeMenu() {
        window_->ContextMenu()->hide();
        QTRY_VERIFY(!window_->ContextMenu()->isVisible());
    }

    // The row is selected first because the option applies to the selected row. The tests click
    // Ok_Button afterwards to store the choice.
    static void choose(ReminderWindow *reminder, int row, const char *option) {
        auto *list = reminder->findChild<QListView *>("List1");
        list->setCurrentIndex(list->model()->index(row, 0));
        reminder->findChild<QRadioButton *>(option)->click();
    }

private slots:
    // The environment is set again for each test because the failure test points the config home
    // at a plain file. That test also leaves a message behind, and others leave a changed memo
    // file, so these are put back too.
    void init() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        QFile::remove(entryFile());
        QVERIFY(WriteMemo(memoPath().toStdString(), std::string(kFixture)));
        notifier_.messages.clear();
    }
    void cleanup() { window_.reset(); }

    void theMenuOpensOverTheClockAndTheTodayLine_data() {
        // Either the name of the label to right click or, for the two keyboard rows, a word that
        // picks the key.
        QTest::addColumn<QString>("how");
        QTest::newRow("right click on the clock") << "Label4";
        QTest::newRow("right click on the today line") << "Label1";
        QTest::newRow("menu key") << "menu";
        QTest::newRow("Shift+F10") << "shift-f10";
    }
    void theMenuOpensOverTheClockAndTheTodayLine() {
        QFETCH(QString, how);
        start();
        window_->activateWindow();
        // Key events are sent to the focus widget, and there is one only while the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == window_.get());
        auto *yearBox = window_->findChild<QLineEdit *>("Text1");
        // Differs from the clock's year, 2025, so a jump back to the current year would show in
        // the box.
        yearBox->setText("2010");
        if (how == "menu")
            QTest::keyClick(focus, Qt::Key_Menu);
        else if (how == "shift-f10")
            QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
        else
            rightClick(qPrintable(how));
        QTRY_VERIFY(window_->ContextMenu()->isVisible());
        QVERIFY(autostartItem()->isCheckable());
        QCOMPARE(autostartItem()->text(), QStringLiteral("Запускать при входе в систему"));
        QVERIFY(!autostartItem()->isChecked());
        // A right click on the today line is not its click: the year stays.
        QCOMPARE(yearBox->text(), QStringLiteral("2010"));
        closeMenu();
    }

    void theItemTurnsTheStartAtLoginOnAndOff() {
        start();
        rightClick("Label4");
        QTRY_VERIFY(window_->ContextMenu()->isVisible());
        autostartItem()->trigger();
        QVERIFY(QFileInfo::exists(entryFile()));
        QVERIFY(autostartItem()->isChecked());
        // The entry has to pass the option that makes a start at login come up minimised.
        QVERIFY(ReadBytes(entryFile().toStdString()).find("--minimized") != std::string::npos);
        closeMenu();

        // Opened again, the item shows the entry as it is: here removed meanwhile.
        rightClick("Label1");
        QTRY_VERIFY(window_->ContextMenu()->isVisible());
        // Opening the menu again with the file in place keeps the mark; only after that is the
        // file removed behind the program's back.
        QVERIFY(autostartItem()->isChecked());
        closeMenu();
        QVERIFY(QFile::remove(entryFile()));
        rightClick("Label1");
        QTRY_VERIFY(window_->ContextMenu()->isVisible());
        QVERIFY(!autostartItem()->isChecked());
        // Opening the menu has set the item to off, so this trigger turns the start on and writes
        // the file again. With a stale mark it would have gone the other way.
        autostartItem()->trigger();
        QVERIFY(autostartItem()->isChecked());
        autostartItem()->trigger();
        QVERIFY(!QFileInfo::exists(entryFile()));
        QVERIFY(!autostartItem()->isChecked());
        QVERIFY(notifier_.messages.isEmpty());
        closeMenu();
    }

    void aFailureIsToldAndTheItemShowsTheTruth() {
        const QString blocker = dir_.filePath("blocker");
        QVERIFY(pc::test::WriteBytes(blocker.toStdString(), "a file"));
        // The config home is now a regular file, so no autostart folder can be made below it. Set
        // before start(), and put right by init() for the next test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        start();
        rightClick("Label4");
        QTRY_VERIFY(window_->ContextMenu()->isVisible());
        autostartItem()->trigger();
        // A checkable QAction flips its own mark when triggered, so after the failure the program
        // has to take the mark off again.
        QVERIFY(!autostartItem()->isChecked());
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages.first().first, QStringLiteral("Ошибка!"));
        QCOMPARE(notifier_.messages.first().second, "Запуск при входе в систему не включён: не удалось создать папку " +
                                                        blocker +
                                                        "/autostart: на её месте или на пути к ней стоит файл.");
        closeMenu();
    }

    // A second start in the same folder, as at login while the program
    // runs: each keeps what the other stored.
    void aSecondStartLosesNothing() {
        start();
        window_->ClockTick();
        ReminderWindow *first = window_->CurrentReminderWindow();
        QCOMPARE(first->Lines().size(), 3u);
        // Christmas no more, said in the first before the second starts.
        choose(first, 1, "NoReminder");
        first->findChild<QPushButton *>("Ok_Button")->click();
        const QString saved = memoText();

        // Shares the clock, the notifier and the file with the first window. As a local it is
        // destroyed before cleanup() removes the first.
        MainWindow second(clock_, notifier_, memoPath().toStdString());
        second.StartUp();
        second.showMinimized();
        QCOMPARE(memoText(), saved); // starting wrote nothing
        second.ClockTick();
        ReminderWindow *other = second.CurrentReminderWindow();
        QVERIFY(other->isVisible());
        // 3 - 1 = 2 lines: the second window read the file after the first had saved. Row 1,
        // Christmas before, is now the birthday.
        QCOMPARE(other->Lines().size(), 2u); // Christmas is not reminded of any more
        // The birthday tomorrow, said in the second.
        choose(other, 1, "NextDay");
        other->findChild<QPushButton *>("Ok_Button")->click();
        // The week option chosen in the first; the second closes untouched.
        window_->findChild<QRadioButton *>("First_Full")->click();
        window_->findChild<QPushButton *>("Close_Buttn")->click();
        // The second window still has the week option it read at its start. Closing it must not
        // write that old value over the one the first has just stored.
        second.findChild<QPushButton *>("Close_Buttn")->click();

        // The expected text is the fixture with three changes, one for each thing the user did:
        // the last field of Christmas becomes empty, that of the birthday goes from 5 to 2, and
        // the week line from First to Full. All other text must come through both programs
        // unchanged.
        QString expected = QString::fromUtf8(kFixture);
        expected.replace("Рождество,7,1,7", "Рождество,7,1,");
        expected.replace("День рождения,4,1,1990,5", "День рождения,4,1,1990,2");
        expected.replace("First\r\nEnd [week]", "Full\r\nEnd [week]");
        QCOMPARE(memoText(), expected);
        QVERIFY(notifier_.messages.isEmpty());
    }

    // Both popped up on the same lines: the second save, from a list made
    // before the first changed an event of it, is refused and told rather
    // than written over the first.
    void aSaveFromAStaleListIsRefusedAndTold() {
        start();
        MainWindow second(clock_, notifier_, memoPath().toStdString());
        // Both windows start and both lists are made before anything is saved, unlike in the test
        // above, where the second start came after the first save.
        second.StartUp();
        window_->ClockTick();
        second.ClockTick();
        choose(window_->CurrentReminderWindow(), 1, "NoReminder");
        window_->CurrentReminderWindow()->findChild<QPushButton *>("Ok_Button")->click();
        const QString saved = memoText();
        // The same row 1, Christmas, which the first window has already changed in the file.
        choose(second.CurrentReminderWindow(), 1, "NextDay");
        second.CurrentReminderWindow()->findChild<QPushButton *>("Ok_Button")->click();
        QCOMPARE(memoText(), saved);
        QCOMPARE(notifier_.messages.size(), 1);
        QVERIFY(notifier_.messages.first().second.contains("другой программой"));
        notifier_.messages.clear();
    }

    // Two programs started at once in an empty folder, with --minimized as
    // the entry starts them: one memo.ini with the defaults, nothing beside it.
    void twoProgramsStartedAtOnce() {
        QTemporaryDir folder;
        // A copy of this process's environment, so the XDG folders set in init() hold for the
        // started programs too.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Their reminders are no business of the desktop the tests run in.
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        // Without an address, D-Bus clients may still find the session bus through the socket in
        // this folder, so removing the address alone is not enough.
        environment.remove("XDG_RUNTIME_DIR");
        QProcess programs[2];
        for (QProcess &program : programs) {
            program.setProcessEnvironment(environment);
            program.setWorkingDirectory(folder.path());
            // start() does not wait for the program, so the second is launched at once after the
            // first; the waiting is left to the next loop.
            program.start(PC_PROGRAM, {"--minimized"});
        }
        for (QProcess &program : programs) QVERIFY(program.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.filePath("memo.ini")), 10000);
        // The file's appearance shows only that one program got that far. The pause gives the
        // other time to write as well, and both time to clear away what they made beside it.
        QTest::qWait(1000);
        for (QProcess &program : programs) {
            QCOMPARE(program.state(), QProcess::Running);
            // Killed, not closed, so no saving on exit can change what the start left in the
            // folder.
            program.kill();
            program.waitForFinished(10000);
        }
        const auto defaults = EncodeEventLines(DefaultEventLines());
        QVERIFY(defaults);
        QCOMPARE(ReadBytes(folder.filePath("memo.ini").toStdString()), *defaults);
        // Hidden entries are listed too, so a leftover file whose name begins with a dot would
        // also fail the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"memo.ini"});
    }
};

QTEST_MAIN(TestStartAtLogin)
#include "test_start_at_login.moc"
