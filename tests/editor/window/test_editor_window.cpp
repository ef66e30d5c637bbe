#include "editor/window/editor_window.h"

#include "app/main_window.h"
#include "app/year_view.h"
#include "events/cp1251.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"
#include "support/recording_notifier.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace pc;
using pc::test::Inserted;
using pc::test::Removed;
using pc::test::Replaced;

namespace {

using Messages = QList<QPair<QString, QString>>;

} // namespace

Q_DECLARE_METATYPE(pc::TextFormat)

namespace {

const Messages kRefusal{{"Ошибка!", "Неверно введена дата"}};

// What a rewrite that fails tells.
Messages Failed(const QString &what, const QString &reason) {
    return {{"Ошибка!", QStringLiteral("Не удалось %1 в файл memo.ini: %2. Файл оставлен как был.").arg(what, reason)}};
}

// Free text that bears a personal name, a remark after a holiday and after a
// personal date, and a Christmas in both sections.
const QStringList kFixture{
    "Заголовок",
    "Мама,1,1",
    " ",
    "[national]",
    "Женский день,8,3,7",
    "'ремарка",
    "Рождество,7,1,7",
    "End [national]",
    " ",
    "[personal]",
    "Мама,14,6,1980,15",
    "'после мамы",
    "Папа,20,7,1975,",
    "Рождество,25,12,1999,",
    "End [personal]",
    " ",
    "[week]",
    "First",
    "End [week]",
};

} // namespace

class TestEditorWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0))};
    RecordingNotifier notifier_;
    std::unique_ptr<MainWindow> main_;
    EditorWindow *editor_ = nullptr;

    QString memoPath() const { return dir_.filePath("memo.ini"); }

    QStringList memo() const {
        QFile file(memoPath());
        if (!file.open(QIODevice::ReadOnly)) return {"<unreadable>"};
        QString text = QString::fromStdString(DecodeCp1251(file.readAll().toStdString()));
        if (!text.endsWith("\r\n")) return {"<no line end at the end>"};
        text.chop(2);
        return text.split("\r\n");
    }

    // The main window on the fixture, and the editor opened by its button.
    void open(const QStringList &lines = kFixture) {
        QVERIFY(pc::test::WriteMemo(memoPath().toStdString(), lines));
        openWritten();
    }

    // The same on whatever memo.ini holds.
    void openWritten() {
        main_ = std::make_unique<MainWindow>(clock_, notifier_, memoPath().toStdString());
        main_->StartUp();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QTest::mouseClick(main_->findChild<QPushButton *>("Database"), Qt::LeftButton);
        editor_ = main_->CurrentEditorWindow();
        QVERIFY(editor_);
        QTRY_COMPARE(QApplication::activeWindow(), editor_);
    }

    template <typename T> T *find(const QString &name) const {
        T *widget = editor_->findChild<T *>(name);
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QComboBox *combo() const { return find<QComboBox>("Combo1"); }
    QLineEdit *box(const char *name) const { return find<QLineEdit>(name); }

    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < combo()->count(); ++i) names << combo()->itemText(i);
        return names;
    }
    // DateTxt, MonthTxt, YearTxt, Remind.
    QStringList fields() const {
        return {box("DateTxt")->text(), box("MonthTxt")->text(), box("YearTxt")->text(), box("Remind")->text()};
    }

    // Picks a line of the drop-down list with the mouse.
    void choose(const QString &name) {
        const int row = combo()->findText(name, Qt::MatchExactly);
        QVERIFY2(row >= 0, qPrintable(name));
        combo()->showPopup();
        QAbstractItemView *view = combo()->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(combo()->currentText(), name);
    }

    void click(const char *name) {
        QWidget *button = find<QWidget>(name);
        if (qobject_cast<QRadioButton *>(button))
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        else
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // Replaces the text of a box key by key, Cyrillic included.
    void type(QLineEdit *edit, const QString &text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(edit->text(), text);
    }
    void typeName(const QString &text) { type(combo()->lineEdit(), text); }

    void fill(const QString &name, const QString &day, const QString &month, const QString &year, const QString &lead) {
        typeName(name);
        type(box("DateTxt"), day);
        type(box("MonthTxt"), month);
        if (box("YearTxt")->isEnabled()) type(box("YearTxt"), year);
        type(box("Remind"), lead);
    }

    // The colour of a day of the year shown in the main window.
    QColor dayColour(int month, int day) const {
        const YearView *grid = main_->View();
        for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
            if (grid->IsCellShown(YearView::Kind::Day, k) &&
                grid->CellText(YearView::Kind::Day, k) == QString::number(day))
                return grid->CellColor(YearView::Kind::Day, k);
        return {};
    }

private slots:
    void init() {
        notifier_.messages.clear();
        notifier_.askers.clear();
        QFile::remove(memoPath());
    }
    void cleanup() {
        main_.reset();
        editor_ = nullptr;
        QDir(dir_.filePath("temp.ini")).removeRecursively();
        QFile::remove(dir_.filePath("temp.ini"));
    }

    void databaseOpensTheEditorOnceAndKeepsItsState() {
        open();
        QCOMPARE(editor_->objectName(), QStringLiteral("frmAddIn"));
        QVERIFY(editor_->isVisible());
        choose("Папа");
        type(box("DateTxt"), "21");

        editor_->showMinimized();
        QTest::mouseClick(main_->findChild<QPushButton *>("Database"), Qt::LeftButton);
        QCOMPARE(main_->CurrentEditorWindow(), editor_);
        QVERIFY(editor_->isVisible());
        QCOMPARE(editor_->ChosenName(), QStringLiteral("Папа"));
        QCOMPARE(fields(), (QStringList{"21", "7", "1975", ""}));

        // The close box discards it; the next press opens a fresh one.
        editor_->close();
        QTRY_VERIFY(!main_->CurrentEditorWindow());
        QTest::mouseClick(main_->findChild<QPushButton *>("Database"), Qt::LeftButton);
        editor_ = main_->CurrentEditorWindow();
        QVERIFY(editor_);
        QVERIFY(editor_->ChosenName().isEmpty());
        QCOMPARE(fields(), (QStringList{"", "", "", ""}));
        QCOMPARE(memo(), kFixture);
        QVERIFY(notifier_.messages.isEmpty());
    }

    void opensOnThePersonalSection() {
        open();
        QCOMPARE(editor_->windowTitle(), QStringLiteral("Редактирование базы данных"));
        QCOMPARE(editor_->size(), QSize(401, 231));
        QCOMPARE(editor_->minimumSize(), editor_->maximumSize());
        QVERIFY(!(editor_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(editor_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!editor_->windowIcon().isNull());
        QVERIFY(!editor_->isModal());
        QVERIFY(find<QRadioButton>("Personal")->isChecked());
        QVERIFY(!find<QRadioButton>("National")->isChecked());
        QCOMPARE(listed(), (QStringList{"Мама", "Папа", "Рождество"}));
        QCOMPARE(combo()->currentText(), QString());
        QCOMPARE(fields(), (QStringList{"", "", "", ""}));
        QVERIFY(box("YearTxt")->isEnabled());
        QVERIFY(editor_->ChosenName().isEmpty());
        QVERIFY(find<QPushButton>("OKButton")->isDefault());
        QVERIFY(find<QPushButton>("OKButton")->hasFocus());

        // The status line holds the last line read and is never seen.
        auto *status = find<QLabel>("Label1");
        QCOMPARE(status->text(), QStringLiteral("End [personal]"));
        QVERIFY(!status->isVisible());
        QVERIFY(!editor_->rect().intersects(status->geometry()));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(192, 0, 192));
        QVERIFY(notifier_.messages.isEmpty());
    }

    // The lead box stands in the label's run of blanks, with no border and in
    // the colour of the window, so the row reads as one sentence.
    void remindSitsInTheLabelsGap() {
        open();
        auto *label = find<QLabel>("Label2");
        QLineEdit *remind = box("Remind");
        const QFontMetrics metrics(label->font());
        const QString text = label->text();
        const int before = text.indexOf("за") + 2, after = text.indexOf("дней");
        const int left = label->x() + label->contentsRect().x();
        QVERIFY(left + metrics.horizontalAdvance(text.left(before)) < remind->x());
        QVERIFY(left + metrics.horizontalAdvance(text.left(after)) > remind->geometry().right());
        QVERIFY(!remind->hasFrame());
        QCOMPARE(remind->palette().color(QPalette::Base), editor_->palette().color(QPalette::Window));
        QCOMPARE(remind->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QVERIFY(remind->geometry().intersects(label->geometry()));
        // Drawn on top of the label.
        QVERIFY(editor_->children().indexOf(remind) > editor_->children().indexOf(label));
    }

    void switchingSectionsListsThem() {
        open();
        choose("Папа");
        click("National");
        QCOMPARE(listed(), (QStringList{"Женский день", "Рождество"}));
        QCOMPARE(combo()->currentText(), QString());
        QCOMPARE(fields(), (QStringList{"", "", "", ""}));
        QVERIFY(editor_->ChosenName().isEmpty());
        QLineEdit *year = box("YearTxt");
        QVERIFY(!year->isEnabled());
        QCOMPARE(year->palette().color(QPalette::Disabled, QPalette::Base),
                 find<QWidget>("Frame3")->palette().color(QPalette::Window));

        // A national line: no year, the fourth field is the lead.
        choose("Женский день");
        QCOMPARE(fields(), (QStringList{"8", "3", "", "7"}));
        QCOMPARE(editor_->ChosenName(), QStringLiteral("Женский день"));
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Женский день,8,3,7"));

        // The arrow keys move within the group and list the section selected.
        find<QRadioButton>("National")->setFocus();
        QTest::keyClick(find<QRadioButton>("National"), Qt::Key_Left);
        QVERIFY(find<QRadioButton>("Personal")->isChecked());
        QCOMPARE(listed(), (QStringList{"Мама", "Папа", "Рождество"}));
        QCOMPARE(fields(), (QStringList{"", "", "", ""}));
        QVERIFY(year->isEnabled());
        QCOMPARE(year->palette().color(QPalette::Base), box("DateTxt")->palette().color(QPalette::Base));
        QVERIFY(editor_->ChosenName().isEmpty());

        choose("Папа");
        QCOMPARE(fields(), (QStringList{"20", "7", "1975", ""}));
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Папа,20,7,1975,"));
        QVERIFY(notifier_.messages.isEmpty());
    }

    // A click on the section already shown lists it again and keeps the
    // chosen event: Save then replaces it, as without the click.
    void clickOnTheShownSectionKeepsTheChosenEvent() {
        open();
        choose("Папа");
        QTest::mouseClick(find<QRadioButton>("Personal"), Qt::LeftButton);
        QVERIFY(find<QRadioButton>("Personal")->isChecked());
        QCOMPARE(listed(), (QStringList{"Мама", "Папа", "Рождество"}));
        QCOMPARE(editor_->ChosenName(), QStringLiteral("Папа"));
        // The other section and back: forgotten, as before.
        QTest::mouseClick(find<QRadioButton>("National"), Qt::LeftButton);
        QTest::mouseClick(find<QRadioButton>("Personal"), Qt::LeftButton);
        QVERIFY(editor_->ChosenName().isEmpty());
    }

    // Opening stops the list at a record beginning with "End"; listing the
    // section again passes over it.
    void openingStopsAtAnEndRecord() {
        open(Inserted(kFixture, 11, "Endspiel,1,1,2000,"));
        QCOMPARE(listed(), (QStringList{"Мама"}));
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Endspiel,1,1,2000,"));
        click("National");
        click("Personal");
        QCOMPARE(listed(), (QStringList{"Мама", "Папа", "Рождество"}));
    }

    void choosingAnEmptyItemLoadsNothing() {
        open(Inserted(kFixture, 11, ""));
        QCOMPARE(listed(), (QStringList{"Мама", "", "Папа", "Рождество"}));
        choose("Мама");
        choose("");
        QVERIFY(editor_->ChosenName().isEmpty());
        QCOMPARE(fields(), (QStringList{"14", "6", "1980", "15"}));
    }

    // Typing a listed name chooses nothing: neither leaving the box nor Enter
    // loads that event over what was typed.
    void typingAListedNameIsNotChoosing() {
        open();
        choose("Рождество");
        typeName("Папа");
        type(box("DateTxt"), "26");
        combo()->setFocus();
        QTest::mouseClick(find<QPushButton>("OKButton"), Qt::LeftButton);
        QCOMPARE(memo(), Replaced(kFixture, {{13, "Папа,26,12,1999,"}}));

        choose("Мама");
        typeName("Папа");
        type(box("DateTxt"), "2");
        combo()->setFocus();
        QTest::keyClick(combo(), Qt::Key_Return);
        QCOMPARE(memo(), Replaced(kFixture, {{13, "Папа,26,12,1999,"}, {10, "Папа,2,6,1980,15"}}));
        QVERIFY(notifier_.messages.isEmpty());
    }

    // The example of the form: "07" in the day box and Enter.
    void enterSavesWithTheLeadingZeroDropped() {
        open();
        click("National");
        choose("Рождество");
        type(box("DateTxt"), "08");
        QTest::keyClick(box("DateTxt"), Qt::Key_Return);
        QCOMPARE(memo(), Replaced(kFixture, {{6, "Рождество,8,1,7"}}));
        QCOMPARE(fields(), (QStringList{"", "", "", ""}));
        QCOMPARE(combo()->currentText(), QString());
        QCOMPARE(listed(), (QStringList{"Женский день", "Рождество"}));
        QVERIFY(editor_->ChosenName().isEmpty());
        QVERIFY(notifier_.messages.isEmpty());
        // The main calendar shows it at once.
        QCOMPARE(dayColour(1, 8), QColor(255, 0, 0));
        QCOMPARE(dayColour(1, 7), main_->findChild<QLabel *>("Label2")->palette().color(QPalette::WindowText));
    }

    void enterInAnyField_data() {
        QTest::addColumn<QString>("field");
        for (const char *field : {"Combo1", "DateTxt", "MonthTxt", "YearTxt", "Remind", "Personal"})
            QTest::newRow(field) << field;
    }
    void enterInAnyField() {
        QFETCH(QString, field);
        open();
        fill("Дед", "10", "3", "1940", "");
        QWidget *target = find<QWidget>(field);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(memo(), Inserted(kFixture, 10, "Дед,10,3,1940,"));
    }

    void renameThroughTheComboBox() {
        open();
        choose("Мама");
        typeName("Мамочка");
        type(box("Remind"), "20");
        combo()->setFocus();
        QTest::keyClick(combo(), Qt::Key_Return);
        // The free-text line of the old name and the remark after it stay.
        QCOMPARE(memo(), Replaced(kFixture, {{10, "Мамочка,14,6,1980,20"}}));
        QCOMPARE(listed(), (QStringList{"Мамочка", "Папа", "Рождество"}));
        QVERIFY(notifier_.messages.isEmpty());
    }

    void saveWithNothingChosenAdds() {
        open();
        QCOMPARE(dayColour(3, 10), main_->findChild<QLabel *>("Label2")->palette().color(QPalette::WindowText));
        fill("Дед", "10", "03", "1940", "");
        click("OKButton");
        QCOMPARE(memo(), Inserted(kFixture, 10, "Дед,10,3,1940,"));
        QCOMPARE(listed(), (QStringList{"Дед", "Мама", "Папа", "Рождество"}));
        QCOMPARE(dayColour(3, 10), QColor(192, 0, 192));

        click("National");
        fill("", "1", "9", "", "3");
        click("AddNew");
        QCOMPARE(memo(), Inserted(Inserted(kFixture, 10, "Дед,10,3,1940,"), 4, ",1,9,3"));
        QCOMPARE(listed(), (QStringList{"", "Женский день", "Рождество"}));
        QCOMPARE(dayColour(9, 1), QColor(255, 0, 0));
        QVERIFY(notifier_.messages.isEmpty());
    }

    // A refusal keeps what was typed and forgets the chosen event, so the
    // corrected entry is added and the old line stays.
    void saveAfterARefusalAdds() {
        open();
        choose("Папа");
        type(box("DateTxt"), "00");
        click("OKButton");
        QCOMPARE(notifier_.messages, kRefusal);
        QCOMPARE(notifier_.askers, QList<QWidget *>{editor_});
        QCOMPARE(fields(), (QStringList{"0", "7", "1975", ""}));
        QCOMPARE(combo()->currentText(), QStringLiteral("Папа"));
        QVERIFY(editor_->ChosenName().isEmpty());
        QCOMPARE(memo(), kFixture);

        type(box("DateTxt"), "21");
        click("OKButton");
        QCOMPARE(notifier_.messages, kRefusal);
        QCOMPARE(memo(), Inserted(kFixture, 10, "Папа,21,7,1975,"));
    }

    // The refusal box belongs to the editor: centred on it, modal, and the
    // editor, not the main window, is in front once it is closed.
    void refusalBoxBelongsToTheEditor() {
        QVERIFY(pc::test::WriteMemo(memoPath().toStdString(), kFixture));
        MessageBoxNotifier boxes;
        MainWindow main(clock_, boxes, memoPath().toStdString());
        main.StartUp();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::mouseClick(main.findChild<QPushButton *>("Database"), Qt::LeftButton);
        editor_ = main.CurrentEditorWindow();
        QVERIFY(editor_);
        editor_->move(main.geometry().topLeft() + QPoint(300, 200));
        QTRY_COMPARE(QApplication::activeWindow(), editor_);
        fill("Дед", "30", "2", "1940", "5");

        QPointer<QMessageBox> box;
        QWidget *boxParent = nullptr;
        QPoint boxCentre;
        bool modal = false;
        QTimer::singleShot(0, this, [&] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            boxParent = box->parentWidget();
            boxCentre = box->frameGeometry().center();
            modal = box->isModal();
            box->button(QMessageBox::Ok)->click();
        });
        click("AddNew");
        QVERIFY(box.isNull()); // closed by its OK
        QCOMPARE(boxParent, editor_);
        QVERIFY(modal);
        QVERIFY2((boxCentre - editor_->frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box centred at %1, %2").arg(boxCentre.x()).arg(boxCentre.y())));
        QTRY_COMPARE(QApplication::activeWindow(), editor_);
        QCOMPARE(memo(), kFixture);
        editor_ = nullptr;
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void refusals_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("name with a comma") << "Combo1" << "Ма,ма";
        QTest::newRow("30 February") << "DateTxt" << "30";
        QTest::newRow("month 13") << "MonthTxt" << "13";
        QTest::newRow("year 2100") << "YearTxt" << "2100";
        QTest::newRow("lead 366") << "Remind" << "366";
        QTest::newRow("lead with a sign") << "Remind" << "+5";
    }
    // clang-format on
    void refusals() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        open();
        fill("Дед", "10", "2", "1940", "5");
        type(box == "Combo1" ? combo()->lineEdit() : find<QLineEdit>(box), text);
        const QStringList typed = fields();
        for (const char *button : {"OKButton", "AddNew"}) click(button);
        QCOMPARE(notifier_.messages, kRefusal + kRefusal);
        QCOMPARE(memo(), kFixture);
        QCOMPARE(fields(), typed);
    }

    void sameNameTwice() {
        open();
        fill("Мама", "1", "6", "1955", "");
        click("AddNew");
        QCOMPARE(memo(), Inserted(kFixture, 10, "Мама,1,6,1955,"));
        QCOMPARE(listed(), (QStringList{"Мама", "Мама", "Папа", "Рождество"}));

        // Either item loads the first line, the new one.
        choose("Мама");
        QCOMPARE(fields(), (QStringList{"1", "6", "1955", ""}));
        type(box("Remind"), "3");
        click("OKButton");
        // Every line of the name in the section takes the new line.
        QCOMPARE(memo(), Replaced(Inserted(kFixture, 10, "Мама,1,6,1955,3"), {{11, "Мама,1,6,1955,3"}}));
        QCOMPARE(dayColour(6, 14), QColor(0, 0, 192));  // a plain Saturday again
        QCOMPARE(dayColour(6, 1), QColor(192, 0, 192)); // a Sunday in the event's colour

        choose("Мама");
        click("DelDate");
        // Both go; the free text of that name and the remark stay.
        QCOMPARE(memo(), Removed(kFixture, {10}));
        QCOMPARE(listed(), (QStringList{"Папа", "Рождество"}));
        QVERIFY(notifier_.messages.isEmpty());
    }

    void deleteLeavesTheOtherSection() {
        open();
        QCOMPARE(dayColour(3, 8), QColor(255, 0, 0));
        click("National");
        choose("Рождество");
        click("DelDate");
        QCOMPARE(memo(), Removed(kFixture, {6}));
        QCOMPARE(listed(), (QStringList{"Женский день"}));
        QVERIFY(editor_->ChosenName().isEmpty());

        choose("Женский день");
        click("DelDate");
        QCOMPARE(memo(), Removed(kFixture, {6, 4}));
        QCOMPARE(dayColour(3, 8), QColor(0, 0, 192)); // a plain Saturday again

        // With nothing chosen Delete does nothing.
        const QStringList before = memo();
        click("DelDate");
        QCOMPARE(memo(), before);
        QVERIFY(notifier_.messages.isEmpty());
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void failedRewrite_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("what");
        QTest::newRow("save") << "OKButton" << "сохранить событие";
        QTest::newRow("add") << "AddNew" << "добавить событие";
        QTest::newRow("delete") << "DelDate" << "удалить событие";
    }
    // clang-format on
    // A write that fails is no refusal of the entry: the user is told why.
    void failedRewrite() {
        QFETCH(QString, button);
        QFETCH(QString, what);
        open();
        choose("Папа");
        // A folder where temp.ini has to go makes the rewrite fail.
        QVERIFY(QDir(dir_.path()).mkdir("temp.ini"));
        click(qPrintable(button));
        QCOMPARE(notifier_.messages, Failed(what, "на месте временного файла temp.ini стоит папка"));
        QCOMPARE(memo(), kFixture);
        QVERIFY(editor_->ChosenName().isEmpty());
        QCOMPARE(fields(), (QStringList{"20", "7", "1975", ""}));
    }

    // Another program changes the file between the load of an event and the
    // press: a save or delete that would undo or revive its change writes nothing.
    void eventChangedMeanwhile_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<bool>("refused");
        const QStringList changed = Replaced(kFixture, {{12, "Папа,21,7,1975,"}});
        const QStringList removed = Removed(kFixture, {12});
        const QStringList other = Replaced(kFixture, {{10, "Мама,15,6,1980,15"}});
        QTest::newRow("save, changed") << "OKButton" << changed << true;
        QTest::newRow("save, removed") << "OKButton" << removed << true;
        QTest::newRow("delete, changed") << "DelDate" << changed << true;
        QTest::newRow("delete, removed") << "DelDate" << removed << true;
        QTest::newRow("save, another event changed") << "OKButton" << other << false;
        QTest::newRow("delete, another event changed") << "DelDate" << other << false;
    }
    void eventChangedMeanwhile() {
        QFETCH(QString, button);
        QFETCH(QStringList, meanwhile);
        QFETCH(bool, refused);
        open();
        choose("Папа");
        type(box("Remind"), "3");
        QVERIFY(pc::test::WriteMemo(memoPath().toStdString(), meanwhile));
        click(qPrintable(button));
        const bool save = button == "OKButton";
        if (refused) {
            QCOMPARE(notifier_.messages, Failed(save ? "сохранить событие" : "удалить событие",
                                                "событие тем временем изменено или удалено другой программой"));
            QCOMPARE(memo(), meanwhile);
        } else {
            QVERIFY(notifier_.messages.isEmpty());
            QCOMPARE(memo(), save ? Replaced(meanwhile, {{12, "Папа,20,7,1975,3"}}) : Removed(meanwhile, {12}));
        }
        QVERIFY(editor_->ChosenName().isEmpty());
    }

    // A second start in the same folder, as two windows of one process (the
    // lock nests there as it would wait between programs): each adds an
    // event and both close, and nothing either did is lost.
    void twoStartsOnOneFile() {
        open();
        EditorWindow *first = editor_;
        MainWindow second(clock_, notifier_, memoPath().toStdString());
        second.StartUp();
        second.show();
        QTest::mouseClick(second.findChild<QPushButton *>("Database"), Qt::LeftButton);
        QVERIFY(second.CurrentEditorWindow());

        fill("Дед", "10", "3", "1940", "");
        click("AddNew");
        editor_ = second.CurrentEditorWindow();
        // Its list was read before the first one's add, and still takes its own.
        QCOMPARE(listed(), (QStringList{"Мама", "Папа", "Рождество"}));
        fill("Бабушка", "5", "9", "1945", "7");
        click("AddNew");
        QCOMPARE(listed(), (QStringList{"Бабушка", "Дед", "Мама", "Папа", "Рождество"}));
        editor_ = first;

        // The second chooses full weeks and closes first; the first, untouched, after it.
        QTest::mouseClick(second.findChild<QRadioButton *>("First_Full"), Qt::LeftButton);
        QTest::mouseClick(second.findChild<QPushButton *>("Close_Buttn"), Qt::LeftButton);
        QTest::mouseClick(main_->findChild<QPushButton *>("Close_Buttn"), Qt::LeftButton);
        QCOMPARE(memo(), Replaced(Inserted(Inserted(kFixture, 10, "Дед,10,3,1940,"), 10, "Бабушка,5,9,1945,7"),
                                  {{19, "Full"}}));
        QVERIFY(notifier_.messages.isEmpty());
    }

    void addWithoutTheSectionHeaderIsRefused() {
        QStringList lines = kFixture.mid(0, 9);
        lines << "[week]"
              << "First"
              << "End [week]";
        open(lines);
        QCOMPARE(listed(), QStringList{});
        fill("Дед", "10", "3", "1940", "");
        click("AddNew");
        QCOMPARE(notifier_.messages, kRefusal);
        QCOMPARE(memo(), lines);
    }

    // A file a text editor saved as UTF-8 with a byte-order mark right before
    // [national] and LF line ends: its holidays show, and an Add of a name
    // the code page lacks goes in as UTF-8; a Windows-1251 file refuses it.
    void nameOutsideTheCodePage_data() {
        QTest::addColumn<TextFormat>("format");
        QTest::addColumn<bool>("added");
        QTest::newRow("UTF-8 with BOM, LF") << TextFormat{TextEncoding::Utf8Bom, LineEnd::Lf} << true;
        QTest::newRow("Windows-1251") << TextFormat{} << false;
    }

    void nameOutsideTheCodePage() {
        QFETCH(TextFormat, format);
        QFETCH(bool, added);
        const std::vector<std::string> lines = pc::test::StdLines(kFixture.mid(3)); // "[national]" first
        const std::string before = *EncodeEventLines(lines, format);
        QVERIFY(pc::test::WriteBytes(memoPath().toStdString(), before));
        openWritten();

        QCOMPARE(dayColour(3, 8), QColor(255, 0, 0));
        YearView *grid = main_->View();
        for (int k = YearGrid::kCellsPerMonth * 2; k < YearGrid::kCellsPerMonth * 3; ++k)
            if (grid->IsCellShown(YearView::Kind::Day, k) && grid->CellText(YearView::Kind::Day, k) == "8")
                QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(YearView::Kind::Day, k).center());
        QCOMPARE(notifier_.messages, (Messages{{"Праздник!", "Женский день"}}));
        notifier_.messages.clear();
        notifier_.askers.clear();

        click("National");
        QCOMPARE(listed(), (QStringList{"Женский день", "Рождество"}));
        fill("Праздник α 漢", "1", "6", "", "7");
        click("AddNew");
        if (!added) {
            QCOMPARE(notifier_.messages, kRefusal);
            QCOMPARE(pc::test::ReadBytes(memoPath().toStdString()), before);
            return;
        }
        QVERIFY(notifier_.messages.isEmpty());
        std::vector<std::string> expected = lines;
        expected.insert(expected.begin() + 1, "Праздник α 漢,1,6,7");
        QCOMPARE(QByteArray::fromStdString(pc::test::ReadBytes(memoPath().toStdString())),
                 QByteArray::fromStdString(*EncodeEventLines(expected, format)));
        QCOMPARE(listed(), (QStringList{"Праздник α 漢", "Женский день", "Рождество"}));
        QCOMPARE(dayColour(6, 1), QColor(255, 0, 0));
    }

    void missingFileIsQuiet() {
        EditorWindow editor(notifier_, memoPath().toStdString());
        editor_ = &editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(listed(), QStringList{});
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Label1"));
        click("National");
        QCOMPARE(listed(), QStringList{});
        QVERIFY(notifier_.messages.isEmpty());
        fill("Д", "1", "1", "", "");
        click("AddNew");
        QCOMPARE(notifier_.messages, Failed("добавить событие", "файл не найден"));
        QVERIFY(!QFile::exists(memoPath()));
    }
};

QTEST_MAIN(TestEditorWindow)
#include "test_editor_window.moc"
