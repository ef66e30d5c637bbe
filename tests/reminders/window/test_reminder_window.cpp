/*
 * Drives the reminder window through a MainWindow, or alone in the two list-size cases, with a
 * clock the test sets and a notifier that records messages. The cases that save write memo.ini,
 * call StartUp to scan it, tick the clock so that the window pops up, press Ok_Button and compare
 * the file. The folder, clock and notifier outlive each case, so init resets the clock, and
 * messages are cleared where a case counts them.
 */
#include "reminders/window/reminder_window.h"

#include "app/main_window.h"
#include "editor/window/editor_window.h"
#include "events/cp1251.h"
#include "reminders/window/reminder_list_model.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteMemo;

namespace {

// The window's own delegate, noting which rows are measured and painted.
class WatchingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Mutable because paint and sizeHint are const; counts calls, so one row measured twice adds
    // two.
    mutable int measured = 0;
    // A set, so repainting a row adds nothing, and its last element is the lowest row painted.
    mutable std::set<int> painted;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        painted.insert(index.row());
        inner_.paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        ++measured;
        return inner_.sizeHint(option, index);
    }

private:
    LongestRowDelegate inner_;
};

// Text in UTF-8, which writeMemo encodes. On 1 January Рождество is 6 days off, so a lead of 7
// lists it.
QByteArray Fixture(const char *christmasLead) {
    return QByteArray("Шапка\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nРождество,7,1,") + christmasLead +
           "\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
}

// A holiday and a personal date both six days after 1 January 2025; an
// empty lead stands for a record that is not there.
QByteArray TwoEvents(const char *christmasLead, const char *ivanLead, const char *addedHoliday = "") {
    // The added holiday must bring its own CR LF, and it stands before the records already there.
    QByteArray national = QByteArray(addedHoliday) + "Новый Год,1,1,7\r\n";
    // Only a null pointer leaves the record out; an empty lead keeps it, with nothing after its
    // last comma.
    if (christmasLead) national += QByteArray("Рождество,7,1,") + christmasLead + "\r\n";
    // A personal record has a year before its lead, which a holiday has not.
    return "Шапка\r\n \r\n[national]\r\n" + national + "End [national]\r\n \r\n[personal]\r\nИван,7,1,1980," +
           ivanLead + "\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
}

} // namespace

// Qt Test runs the slots in the order declared, on one object. The members therefore also outlive
// every MainWindow, which is a local of its case.
class TestReminderWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))};
    RecordingNotifier notifier_;

    // The raw bytes, so that comparing two reads shows a change of any kind, line ends included.
    std::string memo() { return ReadBytes(dir_.filePath("memo.ini").toStdString()); }
    QString memoText() { return QString::fromStdString(DecodeCp1251(memo())); }
    void writeMemo(const QByteArray &utf8) {
        // On failure QVERIFY returns from this helper only: the case is marked failed but its next
        // line still runs.
        QVERIFY(WriteMemo(dir_.filePath("memo.ini").toStdString(), utf8.toStdString()));
    }

private slots:
    // Qt Test calls this before each case and each data row, so a date set by one does not reach
    // the next.
    void init() { clock_.set(QDateTime(QDate(2025, 1, 1), QTime(10, 0, 0))); }

    void popsUpOnceAndSavesTheChoice() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.show();
        ReminderWindow *reminder = window.CurrentReminderWindow();
        QVERIFY(reminder);
        // StartUp has made the window with its lines, but showing it is left to the first tick.
        QVERIFY(!reminder->isVisible());

        window.ClockTick();
        QVERIFY(reminder->isVisible());
        // The pop-up selects the first line itself, and that already counts as a click.
        QVERIFY(reminder->LineClickedSinceCleared());
        auto *list = reminder->findChild<QListView *>("List1");
        const QAbstractItemModel *rows = list->model();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("Сегодня: Новый Год."));
        QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral("6 дней до: Рождество."));
        QCOMPARE(list->currentIndex().row(), 0);
        auto *nextDay = reminder->findChild<QRadioButton *>("NextDay");
        QVERIFY(reminder->findChild<QRadioButton *>("EveryBoot")->isChecked());
        QVERIFY(!nextDay->isEnabled());

        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(1, 0)).center());
        QCOMPARE(list->currentIndex().row(), 1);
        QVERIFY(nextDay->isEnabled());
        // A radio button can be wider than its indicator and label, and its centre may then take
        // no click; a point near the left edge hits the indicator.
        QTest::mouseClick(nextDay, Qt::LeftButton, {}, QPoint(8, nextDay->height() / 2));
        QTest::mouseClick(reminder->findChild<QPushButton *>("Ok_Button"), Qt::LeftButton);
        // Being reminded tomorrow of an event 6 days away means a lead of 6 - 1 = 5. The untouched
        // first line keeps its 7.
        QCOMPARE(QString::fromStdString(DecodeCp1251(memo())), QString::fromUtf8(Fixture("5")));

        // Back on the today line its own choice shows, and tomorrow is not offered.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(0, 0)).center());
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
        // The restart fills the same window anew and leaves it hidden, so the pointer taken
        // earlier still holds.
        QCOMPARE(window.CurrentReminderWindow(), reminder);
        QVERIFY(!reminder->isVisible());
        // On 2 January Новый Год is past and almost a year off. Рождество is 5 days away, just
        // equal to the lead saved above, so it is still listed.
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
        // Новый Год is 12 days away, beyond its lead of 7, and Рождество has no lead, so the scan
        // finds nothing.
        clock_.set(QDateTime(QDate(2025, 12, 20), QTime(10, 0, 0)));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        // A second tick, as the window must not turn up late either.
        window.ClockTick();
        QVERIFY(!window.CurrentReminderWindow());
        clock_.set(QDateTime(QDate(2025, 12, 26), QTime(0, 0, 1)));
        window.ClockTick(); // restart: New Year is 6 days away, within its lead of 7
        QVERIFY(window.CurrentReminderWindow());
        QVERIFY(!window.CurrentReminderWindow()->isVisible());
        window.ClockTick();
        QVERIFY(window.CurrentReminderWindow()->isVisible());
    }

    // A row shows the start of a very long line, the whole of it kept for the save.
    void longLineIsShownCutAndKeptWhole() {
        // No MainWindow and no memo.ini are needed, since the lines are given directly and nothing
        // is saved.
        ReminderWindow reminder(notifier_, dir_.filePath("memo.ini").toStdString());
        const std::string name(3000, 'x');
        reminder.SetLines({{"Сегодня: " + name + ".", kNoReminder}, {"Сегодня: Б.", kEveryBoot}});
        const QAbstractItemModel *rows = reminder.findChild<QListView *>("List1")->model();
        const QString shown = rows->index(0, 0).data().toString();
        // The line has 9 + 3000 + 1 = 3010 characters; the row shows the first 1000 and an
        // ellipsis, 1001 in all.
        QCOMPARE(shown.size(), 1001);
        QVERIFY(shown.startsWith(QStringLiteral("Сегодня: xxx")));
        QCOMPARE(shown.back(), QChar(0x2026));
        QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral("Сегодня: Б."));
        // The row's choice travels under UserRole, apart from the text, so cutting the text leaves
        // it alone.
        QCOMPARE(rows->index(0, 0).data(Qt::UserRole).toInt(), kNoReminder);
        QCOMPARE(reminder.Lines()[0].text, "Сегодня: " + name + ".");
    }

    // A list of 100,000 lines measures one row and makes only the rows it
    // shows, at the pop-up and after a scroll to its end.
    void longListMakesOnlyTheRowsInView() {
        ReminderWindow reminder(notifier_, dir_.filePath("memo.ini").toStdString());
        auto *list = reminder.findChild<QListView *>("List1");
        // The list is its parent and deletes it; setItemDelegate takes no ownership.
        auto *delegate = new WatchingDelegate(list);
        // Set before the lines arrive, so that measuring done for them is counted too.
        list->setItemDelegate(delegate);
        constexpr int count = 100000;
        std::vector<ReminderLine> lines;
        // Day counts run from 1 to 30 and names differ by number: the last line, i = 99999, reads
        // "10 дней до: Е99999."
        for (int i = 0; i < count; ++i)
            lines.emplace_back(std::to_string(i % 30 + 1) + " дней до: Е" + std::to_string(i) + ".", kEveryBoot);
        reminder.SetLines(std::move(lines));
        reminder.ReminderPopUp();
        QVERIFY(QTest::qWaitForWindowExposed(&reminder));
        // repaint paints before it returns, so the delegate's notes are complete for the checks
        // below.
        list->viewport()->repaint();
        // Two more than the whole rows that fit, for rows cut at the top and bottom: 200 pixels
        // with rows of 16 give 12 + 2 = 14.
        const int inView = list->viewport()->height() / list->visualRect(list->model()->index(0, 0)).height() + 2;
        // A few repeated measurements are allowed; what must not happen is a number that grows
        // with the lines.
        QVERIFY2(delegate->measured <= 4, qPrintable(QString::number(delegate->measured)));
        QVERIFY(!delegate->painted.empty());
        QVERIFY(static_cast<int>(delegate->painted.size()) <= inView);
        // The set is ordered, so its last element being below inView proves that only rows at the
        // top were painted.
        QVERIFY(*delegate->painted.rbegin() < inView);

        // Only painted is cleared. The count in measured runs on, so the last check covers the
        // pop-up and the scroll together.
        delegate->painted.clear();
        list->scrollToBottom();
        list->viewport()->repaint();
        QVERIFY(delegate->painted.count(count - 1));
        QVERIFY(static_cast<int>(delegate->painted.size()) <= inView);
        QVERIFY(delegate->measured <= 4);
    }

    // close() discards the window, unlike the Close button, which hides it and keeps its lines.
    void closeBoxDiscardsTheWindow() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        window.CurrentReminderWindow()->close();
        // Waiting this way runs the event loop, so a deletion put off to it can take place.
        QTRY_VERIFY(!window.CurrentReminderWindow());
        clock_.set(QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)));
        window.ClockTick(); // the restart's scan makes it anew, unselected
        QVERIFY(window.CurrentReminderWindow());
        // The new window has not popped up yet, so no line is selected in it.
        QVERIFY(!window.CurrentReminderWindow()->LineClickedSinceCleared());
    }

    // Another program changed or removed a listed event after the scan: the
    // save tells so and writes nothing, rather than miss or overwrite it.
    void saveAfterAnotherProgramsChangeTellsAndLeavesTheFile_data() {
        // The whole content of memo.ini as the other program leaves it between the scan and the
        // save.
        QTest::addColumn<QByteArray>("meanwhile");
        QTest::newRow("lead changed") << Fixture("9");
        QTest::newRow("event removed") << QByteArray(Fixture("7")).replace("Рождество,7,1,7\r\n", "");
        // Name, date and lead all stay the same here; only the section differs, and that alone
        // must stop the save.
        QTest::newRow("moved to the other section")
            << QByteArray(Fixture("7"))
                   .replace("Рождество,7,1,7\r\n", "")
                   .replace("[personal]\r\n", "[personal]\r\nРождество,7,1,7\r\n");
    }
    void saveAfterAnotherProgramsChangeTellsAndLeavesTheFile() {
        QFETCH(QByteArray, meanwhile);
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        ReminderWindow *reminder = window.CurrentReminderWindow();
        QCOMPARE(reminder->Lines().size(), std::size_t(2));
        auto *list = reminder->findChild<QListView *>("List1");
        // Setting the index and calling click() need no mouse position, unlike the clicks in the
        // first case.
        list->setCurrentIndex(list->model()->index(1, 0));
        reminder->findChild<QRadioButton *>("NextDay")->click();
        // Must come after the tick and before the save, so that the window still holds lines from
        // the old content.
        writeMemo(meanwhile);
        const std::string before = memo();
        // The notifier is shared, so messages from an earlier row would spoil the count.
        notifier_.messages.clear();
        reminder->findChild<QPushButton *>("Ok_Button")->click();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages[0].first, QStringLiteral("Ошибка!"));
        QVERIFY2(notifier_.messages[0].second.startsWith(QStringLiteral("Не удалось записать выбор")),
                 qPrintable(notifier_.messages[0].second));
        QCOMPARE(memo(), before);
        // A refused save must not leave its temporary file behind either.
        QVERIFY(!QFile::exists(dir_.filePath("temp.ini")));
    }

    // This program's own writes between two saves (the reminder Save itself,
    // the editor's Save, Delete and Add) are no change by another program:
    // the second save applies every choice by name, a third gives the same
    // file, and only another program's change after them refuses.
    void ownWritesBetweenSavesAreTakenAsTheFile_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QByteArray>("afterSecondSave");
        // The first save gives Рождество the lead 5, the second empties Иван's.
        QTest::newRow("nothing") << "" << TwoEvents("5", "");
        // The editor writes a lead of 9 in between. The second save applies the choice for
        // Рождество again, which brings back 5.
        QTest::newRow("the editor's save") << "save" << TwoEvents("5", "");
        // The deleted event had a choice too; the save neither complains of it nor brings the
        // record back.
        QTest::newRow("the editor's delete") << "delete" << TwoEvents(nullptr, "");
        // The new record comes first in its section and moves the others down a line, so a choice
        // tied to a line number would land on the wrong event.
        QTest::newRow("the editor's add") << "add" << TwoEvents("5", "", "Крещение,19,1,3\r\n");
    }
    void ownWritesBetweenSavesAreTakenAsTheFile() {
        QFETCH(QString, between);
        QFETCH(QByteArray, afterSecondSave);
        writeMemo(TwoEvents("7", "7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        ReminderWindow *reminder = window.CurrentReminderWindow();
        QCOMPARE(reminder->Lines().size(), std::size_t(3));
        // Holidays are listed before personal dates, and a personal line ends in "!" where a
        // holiday's ends in a full stop.
        QCOMPARE(reminder->Lines()[2].text, std::string("6 дней до: Иван!"));
        auto *list = reminder->findChild<QListView *>("List1");
        auto *save = reminder->findChild<QPushButton *>("Ok_Button");
        notifier_.messages.clear();

        list->setCurrentIndex(list->model()->index(1, 0));
        reminder->findChild<QRadioButton *>("NextDay")->click();
        save->click();
        QCOMPARE(memoText(), QString::fromUtf8(TwoEvents("5", "7")));

        if (!between.isEmpty()) {
            window.ShowEditor();
            EditorWindow *editor = window.CurrentEditorWindow();
            // Both the event edited and the one added belong to [national], so that section is
            // chosen before Combo1 is used.
            editor->findChild<QRadioButton *>("National")->click();
            if (between == "add") {
                editor->findChild<QComboBox *>("Combo1")->setEditText(QStringLiteral("Крещение"));
                editor->findChild<QLineEdit *>("DateTxt")->setText("19");
                editor->findChild<QLineEdit *>("MonthTxt")->setText("1");
                editor->findChild<QLineEdit *>("Remind")->setText("3");
                editor->AddEvent();
            } else {
                auto *names = editor->findChild<QComboBox *>("Combo1");
                names->setCurrentIndex(names->findText(QStringLiteral("Рождество")));
                // setCurrentIndex does not emit activated, which Qt keeps for a user's pick, so
                // the test emits it to have the editor react as to one.
                emit names->activated(names->currentIndex());
                if (between == "save") {
                    editor->findChild<QLineEdit *>("Remind")->setText("9");
                    editor->SaveEvent();
                } else {
                    editor->DeleteEvent();
                }
            }
            // The editor's own write must have gone through without a message, or the second save
            // would prove nothing.
            QVERIFY(notifier_.messages.isEmpty());
        }

        list->setCurrentIndex(list->model()->index(2, 0));
        reminder->findChild<QRadioButton *>("NoReminder")->click();
        save->click();
        // The inner parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        QCOMPARE(notifier_.messages, (QList<QPair<QString, QString>>{}));
        QCOMPARE(memoText(), QString::fromUtf8(afterSecondSave));
        save->click();
        QVERIFY(notifier_.messages.isEmpty());
        QCOMPARE(memoText(), QString::fromUtf8(afterSecondSave));

        // Another program's change of a listed event still refuses.
        QByteArray meanwhile = afterSecondSave;
        // replace changes meanwhile itself, so the comparison below is with the altered text. Only
        // the year differs, in a record that every data row still holds.
        writeMemo(meanwhile.replace("Иван,7,1,1980,", "Иван,7,1,1981,"));
        save->click();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(memoText(), QString::fromUtf8(meanwhile));
    }

    void saveThatFailsTellsAndLeavesTheFile() {
        writeMemo(Fixture("7"));
        MainWindow window(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window.StartUp();
        window.ClockTick();
        // A folder where temp.ini has to go makes the rewrite fail.
        QVERIFY(QDir(dir_.path()).mkdir("temp.ini"));
        // The raw bytes before the save, to show that a failed rewrite leaves the old content
        // whole.
        const std::string before = memo();
        notifier_.messages.clear();
        window.CurrentReminderWindow()->findChild<QPushButton *>("Ok_Button")->click();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(memo(), before);
        // The folder dir_ outlives this case, and a directory left here would make any later save
        // fail.
        QDir(dir_.filePath("temp.ini")).removeRecursively();
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReminderWindow)
#include "test_reminder_window.moc"
