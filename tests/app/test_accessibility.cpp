#include "support/look_fixture.h"

#include "app/year_view.h"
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
    const QRect r = grid->cellRect(kind, index);
    return {grid->mapToGlobal(r.topLeft()), r.size()};
}

// The child of a reader's node that stands at that place, if any.
QAccessibleInterface *ChildPlacedAt(QAccessibleInterface *parent, const QRect &place) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->rect() == place) return parent->child(i);
    return nullptr;
}

// What the readers were told, while the test listens as a screen reader would.
struct ReaderEvents {
    static inline QList<std::pair<QAccessible::Event, QAccessibleInterface *>> told;
    static void Record(QAccessibleEvent *event) { told.append({event->type(), event->accessibleInterface()}); }

    ReaderEvents() {
        told.clear();
        previous_ = QAccessible::installUpdateHandler(&Record);
        QAccessible::setActive(true);
    }
    ~ReaderEvents() {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    ReaderEvents(const ReaderEvents &) = delete;
    ReaderEvents &operator=(const ReaderEvents &) = delete;

    static QList<QAccessibleInterface *> focused() {
        QList<QAccessibleInterface *> cells;
        for (const auto &[type, iface] : told)
            if (type == QAccessible::Focus) cells << iface;
        return cells;
    }

private:
    QAccessible::UpdateHandler previous_ = nullptr;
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

    QListView *reminderList() { return windows_->main->reminderWindow()->findChild<QListView *>("List1"); }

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
        QCOMPARE(windows_->main->reminderWindow()->Lines()[wedding].choice, kNextDay);
        focus("Reminder", "Ok_Button");
        press(Qt::Key_Space);
        const std::string memo = pc::test::ReadBytes(windows_->memoPath().toStdString());
        QVERIFY(QString::fromStdString(DecodeCp1251(memo)).contains("День свадьбы,14,3,2001,8\r\n"));
        focus("Reminder", "Close");
        press(Qt::Key_Space);
        QVERIFY(!windows_->main->reminderWindow()->isVisible());
    }

    void editorFromTheKeyboard() {
        auto *combo = qobject_cast<QComboBox *>(control("frmAddIn", "Combo1"));
        focus("frmAddIn", "Combo1");
        press(Qt::Key_Down); // the first listed event, chosen as by the mouse
        QCOMPARE(combo->currentText(), QStringLiteral("Мама"));
        QCOMPARE(windows_->main->editorWindow()->ChosenName(), QStringLiteral("Мама"));
        QCOMPARE(qobject_cast<QLineEdit *>(control("frmAddIn", "DateTxt"))->text(), QStringLiteral("5"));
        focus("frmAddIn", "Personal");
        press(Qt::Key_Right);
        QVERIFY(qobject_cast<QRadioButton *>(control("frmAddIn", "National"))->isChecked());
        QCOMPARE(combo->itemText(0), QStringLiteral("Женский день")); // the national section listed
        QVERIFY(!control("frmAddIn", "YearTxt")->isEnabled());
    }

    // Each window is a window to readers, named by its title.
    void windowsAreReadByTheirTitles() {
        const QList<std::pair<const char *, const char *>> windows{
            {"Form1", "Календарь 1900-2099 гг."}, {"Reminder", "Напоминание!"}, {"frmAddIn", "Редактирование базы данных"}};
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
        QTest::newRow("today") << "2025" << 3 << 5 << "среда, 5 марта 2025 г., сегодня";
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

    // An empty cell is hidden from readers; a day cell's press action clicks it.
    void dayCellsAct() {
        QVERIFY(!grid()->isCellShown(Kind::Day, 503));
        QAccessibleInterface *december = ChildPlacedAt(Reader(grid()), ScreenPlace(grid(), Kind::Month, 11));
        QVERIFY(december);
        QVERIFY(!ChildPlacedAt(december, ScreenPlace(grid(), Kind::Day, 503)));
        QCOMPARE(grid()->dayDescription(503), QString());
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
