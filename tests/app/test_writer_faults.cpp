/*
 * Drives each writer in kWriters through the program's own windows while one kind of file call
 * fails, then checks what the user is told and what memo.ini holds. Each row writes a fixture file
 * into a fresh folder, opens a MainWindow on it with a fake clock and a recording notifier, and
 * lets prepare() make all the clicks except the one that writes. Only that last press runs with
 * the failing file operations in force. Rows without a fault show that the same press does change
 * the file, which gives meaning to the unchanged file in the others.
 */
#include "app/main_window.h"
#include "editor/window/editor_window.h"
#include "reminders/window/reminder_window.h"

#include "support/fake_clock.h"
#include "support/faulty_file_ops.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"
#include "support/writer_changes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

// addColumn and QFETCH pass values through Qt's meta-type system, so both enums are declared to
// it, at global scope and before their first use as a column.
Q_DECLARE_METATYPE(pc::test::Writer)
Q_DECLARE_METATYPE(pc::test::Op)

namespace {

// findChild matches the object name and the type together, so a control of another class counts as
// missing too. qFatal ends the whole run, which is why callers use the pointer unchecked.
template <typename T> T *Child(QWidget *window, const char *name) {
    T *widget = window->findChild<T *>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// setText replaces the whole text and emits textChanged but not textEdited, unlike real typing.
void Type(QWidget *window, const char *box, const QString &text) { Child<QLineEdit>(window, box)->setText(text); }

// As a pick from the drop-down list: the name shows in the box and its event is loaded.
void Choose(EditorWindow *editor, const QString &name) {
    auto *combo = Child<QComboBox>(editor, "Combo1");
    const int index = combo->findText(name);
    if (index < 0) qFatal("%s is not listed", qPrintable(name));
    // Setting the index from code emits no activated signal, as a user's pick would, so the event
    // is loaded by the explicit call that follows.
    combo->setCurrentIndex(index);
    editor->LoadChosenEvent(name);
}

} // namespace

// Each writer driven through its window, with a call of the rewrite failing:
// the user is told, and memo.ini stays as it was.
class TestWriterFaults : public QObject {
    Q_OBJECT

    // What the user does for each writer, up to the press that writes; the
    // press itself is returned so that it runs under the fault.
    std::function<void()> prepare(Writer writer, MainWindow &window) {
        switch (writer) {
        case Writer::Closing:
            Child<QRadioButton>(&window, "First_Full")->click();
            return [&window] { Child<QAbstractButton>(&window, "Close_Buttn")->click(); };
        case Writer::ReminderSave: {
            window.ClockTick(); // pops the reminder window up
            ReminderWindow *reminder = window.CurrentReminderWindow();
            auto *list = Child<QListView>(reminder, "List1");
            // Row n gets choices[n]: row 0 EveryBoot, rows 1 and 3 NextDay, row 2 NoReminder.
            // These must agree with WriterChange for this writer, or the row without a fault
            // compares unequal bytes.
            const char *choices[] = {"EveryBoot", "NextDay", "NoReminder", "NextDay"};
            for (int row = 0; row < 4; ++row) {
                list->setCurrentIndex(list->model()->index(row, 0));
                Child<QRadioButton>(reminder, choices[row])->click();
            }
            return [reminder] { Child<QAbstractButton>(reminder, "Ok_Button")->click(); };
        }
        case Writer::EditorSave:
        case Writer::EditorAdd:
        case Writer::EditorDelete: {
            window.ShowEditor();
            EditorWindow *editor = window.CurrentEditorWindow();
            if (writer == Writer::EditorSave) {
                Child<QRadioButton>(editor, "National")->click();
                Choose(editor, QStringLiteral("Рождество"));
                Type(editor, "DateTxt", "8");
                return [editor] { Child<QAbstractButton>(editor, "OKButton")->click(); };
            }
            if (writer == Writer::EditorDelete) {
                Choose(editor, QStringLiteral("День рождения бабушки"));
                return [editor] { Child<QAbstractButton>(editor, "DelDate")->click(); };
            }
            // The name is typed into the box, not chosen from the list, as this event is not there
            // yet.
            Child<QComboBox>(editor, "Combo1")->setEditText(QStringLiteral("Новая дата"));
            Type(editor, "DateTxt", "1");
            Type(editor, "MonthTxt", "2");
            Type(editor, "YearTxt", "2000");
            Type(editor, "Remind", "5");
            return [editor] { Child<QAbstractButton>(editor, "AddNew")->click(); };
        }
        }
        // Reached only with a value outside the cases above; calling the empty function would
        // throw std::bad_function_call.
        return {};
    }

private slots:
    void failureReachesTheUser_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("faulty");
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        const QString io = QStringLiteral("ошибка чтения или записи на диске");
        for (Writer writer : kWriters) {
            const QString name = WriterName(writer);
            // Op::Write, 0 and the empty reason only fill the columns: without a fault the test
            // returns before it uses them.
            QTest::newRow(qPrintable(name + ", no fault")) << writer << false << Op::Write << 0 << QString();
            QTest::newRow(qPrintable(name + ", disk full"))
                << writer << true << Op::Write << ENOSPC << QStringLiteral("на диске не хватает места");
            QTest::newRow(qPrintable(name + ", flush fails")) << writer << true << Op::Fsync << EIO << io;
            QTest::newRow(qPrintable(name + ", rename fails")) << writer << true << Op::Rename << EIO << io;
            // Another program holds the folder's lock for the whole wait; one
            // writer is enough, as each wait takes its full three seconds.
            if (writer == Writer::Closing)
                QTest::newRow(qPrintable(name + ", lock held"))
                    << writer << true << Op::Flock << EWOULDBLOCK
                    << QStringLiteral("файл занят другой программой и не освободился за 3 с");
        }
    }

    void failureReachesTheUser() {
        QFETCH(Writer, writer);
        QFETCH(bool, faulty);
        QFETCH(Op, op);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path memo = root / kEventFileName;
        const std::string old = WriterFixtureBytes();
        WriteBytes(memo, old);

        // The clock stands at 10:00 on the fixture's own day, so the result does not depend on the
        // day the test is run.
        FakeClock clock{QDateTime(QDate(kFixtureToday.year, kFixtureToday.month, kFixtureToday.day), QTime(10, 0))};
        RecordingNotifier notifier;
        MainWindow window(clock, notifier, memo);
        QSignalSpy ended(&window, &MainWindow::endRequested);
        window.StartUp();
        window.show();
        const std::function<void()> press = prepare(writer, window);
        QVERIFY(notifier.messages.isEmpty());
        // The preparing clicks must have written nothing and reported nothing; otherwise a later
        // change or message could not be put down to the press.
        QCOMPARE(ReadBytes(memo), old);

        FaultyFileOps ops;
        if (faulty) ops.FailEvery(op, error);
        {
            // The inner block ends the replacement of the file operations right after the press,
            // before the results are read.
            ScopedFileOps scoped(ops);
            press();
        }
        QCOMPARE(Entries(root), QStringList{kEventFileName});
        if (writer == Writer::Closing) QCOMPARE(ended.count(), 1); // closing ends, written or not
        if (!faulty) {
            // The window really makes the writer's change.
            QVERIFY(notifier.messages.isEmpty());
            // The expected bytes come from applying the change to the fixture's lines directly,
            // without a window.
            QCOMPARE(ReadBytes(memo),
                     *EncodeEventLines(ApplyLineChange(LineViews(WriterFixture()), WriterChange(writer))));
            return;
        }
        // Proves that the press got as far as the call meant to fail; a press that stopped earlier
        // would also leave the file unchanged.
        QVERIFY(ops.Find(op));
        QCOMPARE(ReadBytes(memo), old);
        QCOMPARE(notifier.messages.size(), 1);
        QCOMPARE(notifier.messages[0].first, QStringLiteral("Ошибка!"));
        // The text says what was not written and why, in the user's words.
        const QString what = writer == Writer::Closing ? QStringLiteral("сохранить выбор недель")
                             : writer == Writer::ReminderSave ? QStringLiteral("записать выбор")
                             : writer == Writer::EditorSave   ? QStringLiteral("сохранить событие")
                             : writer == Writer::EditorAdd    ? QStringLiteral("добавить событие")
                                                              : QStringLiteral("удалить событие");
        // For Closing with a full disk this gives: Не удалось сохранить выбор недель в файл
        // memo.ini: на диске не хватает места. Файл оставлен как был.
        QCOMPARE(notifier.messages[0].second,
                 QStringLiteral("Не удалось %1 в файл memo.ini: %2. Файл оставлен как был.").arg(what, reason));
    }
};

QTEST_MAIN(TestWriterFaults)
#include "test_writer_faults.moc"
