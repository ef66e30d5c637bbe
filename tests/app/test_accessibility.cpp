#include "support/look_fixture.h"

#include "app/year_view.h"
#include "app/year_view_accessible.h"
#include "events/cp1251.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>

using namespace pc;

namespace {

QAccessibleInterface *Reader(QWidget *w) {
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(w);
    if (!reader) qFatal("no accessible interface for %s", qPrintable(w->objectName()));
    return reader;
}

using Kind = YearView::Kind;

// A grid cell's place on the screen, where readers say it stands.
QRect ScreenPlace(const YearView *grid, Kind kind, int index) {
    const QRect r = grid->CellRect(kind, index);
    return {grid->mapToGlobal(r.topLeft()), r.size()};
}

// The child of a reader's node that stands at that place, if any.
QAccessibleInterface *ChildPlacedAt(QAccessibleInterface *parent, const QRect &place) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->rect() == place) return parent->child(i);
    return nullptr;
}

// A screen reader listening, as Qt announces one. Offscreen, Qt passes no
// event on without a platform bridge, so the tests read what a reader
// would then ask for: the focused child and the cells' states.
struct ReaderListens {
    ReaderListens() { QAccessible::setActive(true); }
    ~ReaderListens() { QAccessible::setActive(false); }
    ReaderListens(const ReaderListens &) = delete;
    ReaderListens &operator=(const ReaderListens &) = delete;
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<ThreeWindows> windows_;

    QWidget *control(const QString &window, const QString &name) { return windows_->control(window, name); }

    // Gives a window the keyboard with the focus on one of its controls.
    void focus(const QString &window, const QString &name) {
        QWidget *top = windows_->window(window);
        top->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), top);
        control(window, name)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), control(window, name));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    YearView *grid() { return windows_->grid(); }

    // A day cell as readers reach it: the grid, its month frame, the cell,
    // each found where it stands on the screen.
    QAccessibleInterface *dayReader(int month, int day) {
        const int cell = windows_->dayCell(month, day);
        QAccessibleInterface *frame = ChildPlacedAt(Reader(grid()), ScreenPlace(grid(), Kind::Month, month - 1));
        if (!frame) qFatal("no frame of month %d", month);
        QAccessibleInterface *reader = ChildPlacedAt(frame, ScreenPlace(grid(), Kind::Day, cell));
        if (!reader) qFatal("no cell of %d.%d", day, month);
        return reader;
    }

    QListView *reminderList() { return windows_->main->CurrentReminderWindow()->findChild<QListView *>("List1"); }

    int reminderRow(const QString &start) {
        const QAbstractItemModel *rows = reminderList()->model();
        for (int i = 0; i < rows->rowCount(); ++i)
            if (rows->index(i, 0).data().toString().startsWith(start)) return i;
        qFatal("no reminder line %s", qPrintable(start));
    }

private slots:
    void init() {
        windows_ = std::make_unique<ThreeWindows>();
        windows_->open();
    }
    void cleanup() { windows_.reset(); }

    // Each window's first focus, then Tab through its controls in the order of
    // the form and round again, and Shift+Tab back the same way. An option
    // group is one stop, at its selected button.
    // One row of cases a line, as the table reads.
    // clang-format off
    void tabOrders_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("main") << "Form1" << QString()
                              << QStringList{"Text1", "Command1", "Back", "Forward", "Database", "Close_Buttn", "Command2", "First", "YearView"};
        QTest::newRow("main, full weeks") << "Form1" << "First_Full"
                                          << QStringList{"Text1", "Command1", "Back", "Forward", "Database", "Close_Buttn", "Command2", "First_Full", "YearView"};
        QTest::newRow("reminder") << "Reminder" << QString() << QStringList{"Ok_Button", "EveryBoot", "List1", "Close"};
        QTest::newRow("reminder, no more") << "Reminder" << "NoReminder" << QStringList{"Ok_Button", "NoReminder", "List1", "Close"};
        QTest::newRow("editor") << "frmAddIn" << QString()
                                << QStringList{"OKButton", "Personal", "DateTxt", "MonthTxt", "YearTxt", "Combo1", "DelDate", "AddNew", "Remind"};
        QTest::newRow("editor, national") << "frmAddIn" << "National"
                                          << QStringList{"OKButton", "National", "DateTxt", "MonthTxt", "Combo1", "DelDate", "AddNew", "Remind"};
    }
    // clang-format on
    void tabOrders() {
        QFETCH(QString, window);
        QFETCH(QString, select);
        QFETCH(QStringList, order);
        QWidget *top = windows_->window(window);
        // Where the window puts the focus by itself.
        QCOMPARE(top->focusWidget(), control(window, order.first()));
        if (!select.isEmpty()) qobject_cast<QAbstractButton *>(control(window, select))->click();
        focus(window, order.first());
        QStringList forward, backward;
        for (int i = 0; i <= order.size(); ++i) {
            forward << QApplication::focusWidget()->objectName();
            press(Qt::Key_Tab);
        }
        focus(window, order.first());
        for (int i = 0; i <= order.size(); ++i) {
            backward.prepend(QApplication::focusWidget()->objectName());
            press(Qt::Key_Tab, Qt::ShiftModifier);
        }
        QCOMPARE(forward, order + QStringList{order.first()});
        QCOMPARE(backward, order + QStringList{order.first()});
    }

    void mainWindowFromTheKeyboard() {
        auto *year = qobject_cast<QLineEdit *>(control("Form1", "Text1"));
        focus("Form1", "Back");
        press(Qt::Key_Space);
        QCOMPARE(year->text(), QStringLiteral("2024"));
        focus("Form1", "Forward");
        press(Qt::Key_Return); // Enter presses the focused button, not the default one
        QCOMPARE(year->text(), QStringLiteral("2025"));
        focus("Form1", "Text1");
        year->setText("2030");
        press(Qt::Key_Return);
        QCOMPARE(windows_->dayCell(1, 1), 1); // 1 January 2030 is a Tuesday
        focus("Form1", "First");
        press(Qt::Key_Right); // the two options stand side by side
        QVERIFY(qobject_cast<QRadioButton *>(control("Form1", "First_Full"))->isChecked());
        QCOMPARE(QApplication::focusWidget(), control("Form1", "First_Full"));
        press(Qt::Key_Left);
        QVERIFY(qobject_cast<QRadioButton *>(control("Form1", "First"))->isChecked());
        focus("Form1", "Command2");
        press(Qt::Key_Space);
        QVERIFY(windows_->main->isMinimized());
    }

    void reminderFromTheKeyboard() {
        const int wedding = reminderRow("9 дней до");
        QCOMPARE(reminderList()->currentIndex().row(), 0);
        focus("Reminder", "List1");
        while (reminderList()->currentIndex().row() != wedding) press(Qt::Key_Down);
        auto *nextDay = qobject_cast<QRadioButton *>(control("Reminder", "NextDay"));
        QVERIFY(nextDay->isEnabled());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), control("Reminder", "EveryBoot"));
        press(Qt::Key_Down);
        QVERIFY(nextDay->isChecked());
        QCOMPARE(windows_->main->CurrentReminderWindow()->Lines()[wedding].choice, kNextDay);
        focus("Reminder", "Ok_Button");
        press(Qt::Key_Space);
        const std::string memo = pc::test::ReadBytes(windows_->memoPath().toStdString());
        QVERIFY(QString::fromStdString(DecodeCp1251(memo)).contains("День свадьбы,14,3,2001,8\r\n"));
        focus("Reminder", "Close");
        press(Qt::Key_Space);
        QVERIFY(!windows_->main->CurrentReminderWindow()->isVisible());
    }

    void editorFromTheKeyboard() {
        auto *combo = qobject_cast<QComboBox *>(control("frmAddIn", "Combo1"));
        focus("frmAddIn", "Combo1");
        press(Qt::Key_Down); // the first listed event, chosen as by the mouse
        QCOMPARE(combo->currentText(), QStringLiteral("Мама"));
        QCOMPARE(windows_->main->CurrentEditorWindow()->ChosenName(), QStringLiteral("Мама"));
        QCOMPARE(qobject_cast<QLineEdit *>(control("frmAddIn", "DateTxt"))->text(), QStringLiteral("5"));
        focus("frmAddIn", "Personal");
        press(Qt::Key_Right);
        QVERIFY(qobject_cast<QRadioButton *>(control("frmAddIn", "National"))->isChecked());
        QCOMPARE(combo->itemText(0), QStringLiteral("Женский день")); // the national section listed
        QVERIFY(!control("frmAddIn", "YearTxt")->isEnabled());
    }

    // Each window is a window to readers, named by its title.
    void windowsAreReadByTheirTitles() {
        const QList<std::pair<const char *, const char *>> windows{{"Form1", "Календарь 1900-2099 гг."},
                                                                   {"Reminder", "Напоминание!"},
                                                                   {"frmAddIn", "Редактирование базы данных"}};
        for (const auto &[name, title] : windows) {
            QAccessibleInterface *window = Reader(windows_->window(name));
            QCOMPARE(window->role(), QAccessible::Window);
            QCOMPARE(window->text(QAccessible::Name), QString::fromUtf8(title));
        }
    }

    // A day cell reads its number and names its date, weekday and mark; the
    // mark follows the cell's colour, so a step to another year changes it.
    void dayCellsNameTheirDate_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("description");
        QTest::newRow("today, a personal date") << "2025" << 3 << 5 << "среда, 5 марта 2025 г., памятная дата, сегодня";
        QTest::newRow("holiday") << "2025" << 3 << 8 << "суббота, 8 марта 2025 г., праздник";
        QTest::newRow("personal") << "2025" << 3 << 14 << "пятница, 14 марта 2025 г., памятная дата";
        QTest::newRow("february") << "2025" << 2 << 1 << "суббота, 1 февраля 2025 г.";
        QTest::newRow("may day") << "2025" << 5 << 1 << "четверг, 1 мая 2025 г., праздник";
        QTest::newRow("last day") << "2025" << 12 << 31 << "среда, 31 декабря 2025 г.";
        QTest::newRow("today's date next year") << "2026" << 3 << 5 << "четверг, 5 марта 2026 г., памятная дата";
        QTest::newRow("holiday on a Sunday") << "2026" << 3 << 8 << "воскресенье, 8 марта 2026 г., праздник";
        QTest::newRow("year typed with a blank") << " 2025" << 3 << 5 << "среда, 5 марта 2025 г., памятная дата";
        QTest::newRow("first year") << "1900" << 1 << 1 << "понедельник, 1 января 1900 г.";
        QTest::newRow("past the last year, clamped") << "2100" << 12 << 31 << "четверг, 31 декабря 2099 г.";
    }
    void dayCellsNameTheirDate() {
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, description);
        auto *text = qobject_cast<QLineEdit *>(control("Form1", "Text1"));
        text->setText(year);
        windows_->main->ShowYear();
        text->setText("1999"); // typed, not shown: the cells keep the shown year
        QAccessibleInterface *cell = dayReader(month, day);
        QCOMPARE(cell->role(), QAccessible::StaticText);
        QCOMPARE(cell->text(QAccessible::Name), QString::number(day));
        QCOMPARE(cell->text(QAccessible::Description), description);
        QVERIFY(!cell->state().invisible);
    }

    // A day names every kind it carries, in the order its boxes tell them,
    // whichever colour wins on its cell.
    void dayCellsNameEveryKindTheyCarry_data() {
        QTest::addColumn<QByteArray>("national");
        QTest::addColumn<QByteArray>("personal");
        QTest::addColumn<int>("day"); // of March 2025; today is the 5th
        QTest::addColumn<QString>("description");
        QTest::newRow("today, a holiday")
            << QByteArray("Праздник,5,3,\r\n") << QByteArray() << 5 << "среда, 5 марта 2025 г., праздник, сегодня";
        QTest::newRow("a holiday and a personal date")
            << QByteArray("Женский день,8,3,7\r\n") << QByteArray("Свадьба,8,3,2001,\r\n") << 8
            << "суббота, 8 марта 2025 г., праздник, памятная дата";
        QTest::newRow("today, a holiday and a personal date")
            << QByteArray("Праздник,5,3,\r\n") << QByteArray("Мама,5,3,1950,3\r\n") << 5
            << "среда, 5 марта 2025 г., праздник, памятная дата, сегодня";
        QTest::newRow("two holidays") << QByteArray("Один,9,3,\r\nДругой,9,3,\r\n") << QByteArray() << 9
                                      << "воскресенье, 9 марта 2025 г., праздник";
    }
    void dayCellsNameEveryKindTheyCarry() {
        QFETCH(QByteArray, national);
        QFETCH(QByteArray, personal);
        QFETCH(int, day);
        QFETCH(QString, description);
        const QByteArray memo = "Заголовок\r\n \r\n[national]\r\n" + national +
                                "End [national]\r\n \r\n[personal]\r\n" + personal +
                                "End [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
        QVERIFY(pc::test::WriteMemo(windows_->memoPath().toStdString(), memo.toStdString()));
        windows_->main->ShowYear();
        QCOMPARE(dayReader(3, day)->text(QAccessible::Description), description);
    }

    // An empty cell is hidden from readers; a day cell's press action clicks it.
    void dayCellsAct() {
        QVERIFY(!grid()->IsCellShown(Kind::Day, 503));
        QAccessibleInterface *december = ChildPlacedAt(Reader(grid()), ScreenPlace(grid(), Kind::Month, 11));
        QVERIFY(december);
        QVERIFY(!ChildPlacedAt(december, ScreenPlace(grid(), Kind::Day, 503)));
        QCOMPARE(grid()->DayDescription(503), QString());
        QAccessibleActionInterface *action = dayReader(3, 8)->actionInterface();
        QVERIFY(action);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        windows_->notifier.messages.clear();
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(windows_->notifier.messages, (QList<QPair<QString, QString>>{{"Праздник!", "Женский день"}}));
        // The today line is a plain label to readers, read by its text.
        QAccessibleInterface *todayLine = Reader(control("Form1", "Label1"));
        QCOMPARE(todayLine->text(QAccessible::Name), QStringLiteral("Сегодня: 05.03.2025"));
    }

    // The grid as readers find it: in the window, the shown month frames as
    // groupings named by their captions, then the weekday and "Неделя"
    // headings; in each frame its shown week numbers and days, each a label
    // read by its text at its place. A point on the screen leads to its cell.
    void gridIsReadCellByCell() {
        YearView *g = grid();
        QAccessibleInterface *view = Reader(g);
        QCOMPARE(view->parent(), Reader(windows_->main.get()));
        QCOMPARE(view->childCount(), 12 + 42 + 6);
        for (int m = 0; m < 12; ++m) {
            QAccessibleInterface *frame = view->child(m);
            QCOMPARE(frame->role(), QAccessible::Grouping);
            QCOMPARE(frame->text(QAccessible::Name), g->CellText(Kind::Month, m));
            QCOMPARE(frame->rect(), ScreenPlace(g, Kind::Month, m));
            QCOMPARE(frame->parent(), view);
            QCOMPARE(view->indexOfChild(frame), m);
            int shown = 0;
            for (Kind kind : {Kind::Week, Kind::Day}) {
                const int perMonth = YearView::Count(kind) / 12;
                for (int i = perMonth * m; i < perMonth * (m + 1); ++i) {
                    if (!g->IsCellShown(kind, i)) continue;
                    QAccessibleInterface *cell = frame->child(shown);
                    QVERIFY(cell);
                    QCOMPARE(cell->role(), QAccessible::StaticText);
                    QCOMPARE(cell->text(QAccessible::Name), g->CellText(kind, i));
                    QCOMPARE(cell->rect(), ScreenPlace(g, kind, i));
                    QVERIFY(!cell->state().invisible);
                    QCOMPARE(cell->parent(), frame);
                    QCOMPARE(frame->indexOfChild(cell), shown);
                    const QPoint middle = cell->rect().center();
                    QCOMPARE(view->childAt(middle.x(), middle.y()), frame);
                    QCOMPARE(frame->childAt(middle.x(), middle.y()), cell);
                    ++shown;
                }
            }
            QCOMPARE(frame->childCount(), shown);
        }
        const QString weekdays[7] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
        for (int i = 0; i < 42; ++i) {
            QAccessibleInterface *heading = view->child(12 + i);
            QCOMPARE(heading->role(), QAccessible::StaticText);
            QCOMPARE(heading->text(QAccessible::Name), weekdays[i % 7]);
            QCOMPARE(heading->rect(), ScreenPlace(g, Kind::WeekdayHeading, i));
        }
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(view->child(54 + i)->text(QAccessible::Name), QStringLiteral("Неделя"));
            QCOMPARE(view->child(54 + i)->rect(), ScreenPlace(g, Kind::WeekHeading, i));
        }
    }

    // Tab brings the focus to the grid after the option buttons, its mark on
    // today (5 March 2025); Down and Up go a day on or back, Right and Left
    // a week, on into the next month, band or frame, and no further than
    // the year's first and last days.
    void gridFromTheKeyboard_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QDate>("marked");
        auto times = [](const QString &key, int n) { return QStringList(n, key); };
        QTest::newRow("today first") << QStringList{} << QDate(2025, 3, 5);
        QTest::newRow("the next day") << QStringList{"Down"} << QDate(2025, 3, 6);
        QTest::newRow("the day before") << QStringList{"Up"} << QDate(2025, 3, 4);
        QTest::newRow("a week on") << QStringList{"Right"} << QDate(2025, 3, 12);
        QTest::newRow("a week back, into February") << QStringList{"Left"} << QDate(2025, 2, 26);
        QTest::newRow("from Sunday to the next column's Monday") << times("Down", 5) << QDate(2025, 3, 10);
        QTest::newRow("into the next band") << times("Right", 9) << QDate(2025, 5, 7);
        QTest::newRow("1 January and no further") << times("Left", 10) + QStringList{"Up"} << QDate(2025, 1, 1);
        QTest::newRow("31 December and no further") << times("Right", 44) + QStringList{"Down"} << QDate(2025, 12, 31);
        QTest::newRow("out and back keeps the mark") << QStringList{"Down", "Shift+Tab", "Tab"} << QDate(2025, 3, 6);
    }
    void gridFromTheKeyboard() {
        QFETCH(QStringList, keys);
        QFETCH(QDate, marked);
        focus("Form1", "First");
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid());
        const QHash<QString, std::pair<int, Qt::KeyboardModifiers>> named = {
            {"Down", {Qt::Key_Down, {}}}, {"Up", {Qt::Key_Up, {}}},   {"Right", {Qt::Key_Right, {}}},
            {"Left", {Qt::Key_Left, {}}}, {"Tab", {Qt::Key_Tab, {}}}, {"Shift+Tab", {Qt::Key_Tab, Qt::ShiftModifier}}};
        for (const QString &key : keys) press(named.value(key).first, named.value(key).second);
        QCOMPARE(QApplication::focusWidget(), grid());
        QCOMPARE(grid()->FocusedDay(), windows_->dayCell(marked.month(), marked.day()));
    }

    // Enter and Space on the marked day tell what falls on it, as a click does.
    void gridKeysClickTheMarkedDay_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void gridKeysClickTheMarkedDay() {
        QFETCH(int, key);
        focus("Form1", "First");
        press(Qt::Key_Tab);
        for (int i = 0; i < 3; ++i) press(Qt::Key_Down); // 8 March
        windows_->notifier.messages.clear();
        press(key);
        QCOMPARE(windows_->notifier.messages, (QList<QPair<QString, QString>>{{"Праздник!", "Женский день"}}));
        QCOMPARE(qobject_cast<QLineEdit *>(control("Form1", "Text1"))->text(),
                 QStringLiteral("2025")); // not the default button
    }

    // The mark shows on the marked day only while the grid has the focus,
    // and follows the arrows; the grid looks as before once the focus has gone.
    void focusMarkIsSeen() {
        const auto picture = [this](int cell) {
            const QImage shot = grid()->grab().toImage();
            const QRect r = grid()->CellRect(Kind::Day, cell).adjusted(-1, -1, 1, 1);
            const qreal ratio = shot.devicePixelRatio();
            return std::pair(shot, shot.copy(QRect(r.topLeft() * ratio, r.size() * ratio)));
        };
        const int today = windows_->dayCell(3, 5), tomorrow = windows_->dayCell(3, 6);
        const auto [before, todayBefore] = picture(today);
        const QImage tomorrowBefore = picture(tomorrow).second;
        focus("Form1", "First");
        press(Qt::Key_Tab);
        QVERIFY(picture(today).second != todayBefore);
        press(Qt::Key_Down);
        const auto above = [](const QImage &cell) { return cell.copy(0, 0, cell.width(), cell.height() * 3 / 4); };
        QCOMPARE(above(picture(today).second), above(todayBefore)); // the next mark reaches into its bottom row
        QVERIFY(picture(tomorrow).second != tomorrowBefore);
        focus("Form1", "Text1");
        QCOMPARE(picture(today).first, before);
    }

    // A listening screen reader finds the marked day as the grid's focused
    // child, in its month, each time the mark moves; no reader, no telling.
    void readersFindTheMarkedDay() {
        QVERIFY(!ReadersListen());
        ReaderListens reader;
        QVERIFY(ReadersListen());
        focus("Form1", "First");
        press(Qt::Key_Tab);
        QCOMPARE(Reader(grid())->focusChild(), dayReader(3, 5));
        press(Qt::Key_Down);
        QAccessibleInterface *marked = Reader(grid())->focusChild();
        QCOMPARE(marked, dayReader(3, 6));
        QCOMPARE(marked->parent()->focusChild(), marked);
        QCOMPARE(marked->text(QAccessible::Description), QStringLiteral("четверг, 6 марта 2025 г."));
        QVERIFY(marked->state().focused);
        QVERIFY(marked->state().focusable);
        QVERIFY(!dayReader(3, 5)->state().focused);
        focus("Form1", "Text1");
        QCOMPARE(Reader(grid())->focusChild(), nullptr);
        QVERIFY(!marked->state().focused);
    }

    // A cell a reader holds follows a step of the year: it reads what the
    // cell shows now, and a cell emptied by the step leaves its month.
    void readersFollowAStep() {
        ReaderListens reader;
        auto *year = qobject_cast<QLineEdit *>(control("Form1", "Text1"));
        year->setText("2024");
        windows_->main->ShowYear();
        QAccessibleInterface *firstCell = dayReader(1, 1); // 1 January 2024 is a Monday: cell 0
        QAccessibleInterface *leapDay = dayReader(2, 29);
        QCOMPARE(windows_->dayCell(1, 1), 0);
        windows_->main->StepYear(+1);
        QCOMPARE(year->text(), QStringLiteral("2025"));
        QVERIFY(firstCell->state().invisible);
        QAccessibleInterface *january = firstCell->parent();
        QCOMPARE(january->indexOfChild(firstCell), -1);
        for (int i = 0; i < january->childCount(); ++i) QVERIFY(january->child(i) != firstCell);
        QCOMPARE(leapDay->text(QAccessible::Name), QStringLiteral("27")); // the same cell, now 27 February
        QCOMPARE(leapDay->text(QAccessible::Description), QStringLiteral("четверг, 27 февраля 2025 г."));
        QCOMPARE(leapDay, dayReader(2, 27));
    }

    // The reminder lines are read one by one, the selected one marked so.
    void reminderLinesAreRead() {
        QAccessibleInterface *list = Reader(reminderList());
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Осталось:"));
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i) read << list->child(i)->text(QAccessible::Name);
        QStringList lines;
        const QAbstractItemModel *rows = reminderList()->model();
        for (int i = 0; i < rows->rowCount(); ++i) lines << rows->index(i, 0).data().toString();
        QCOMPARE(read, lines);
        QVERIFY(lines.size() >= 3);
        QVERIFY(list->child(0)->state().selected);
        QVERIFY(!list->child(1)->state().selected);
    }

    // The editor's fields are read by their captions, with what they hold.
    void editorFieldsAreRead() {
        focus("frmAddIn", "Combo1");
        press(Qt::Key_Down);
        // An editable combo box is named by its text on Linux; its caption
        // comes from the frame around it.
        QAccessibleInterface *combo = Reader(control("frmAddIn", "Combo1"));
        QCOMPARE(combo->text(QAccessible::Value), QStringLiteral("Мама"));
        QCOMPARE(combo->parent()->text(QAccessible::Name), QStringLiteral("Выберите событие для редактирования"));
        const QList<std::pair<const char *, QStringList>> fields{
            {"DateTxt", {"Дата", "5"}},
            {"MonthTxt", {"Месяц", "3"}},
            {"YearTxt", {"Год", "1950"}},
            {"Remind", {"Напоминать за (дней)", "3"}},
        };
        for (const auto &[name, texts] : fields) {
            QAccessibleInterface *field = Reader(control("frmAddIn", name));
            QCOMPARE(field->text(QAccessible::Name), texts[0]);
            QCOMPARE(field->text(QAccessible::Value), texts[1]);
        }
        QVERIFY(Reader(control("frmAddIn", "Label1"))->state().invisible);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
