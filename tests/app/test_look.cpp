/*
 * Checks the look of three windows held open by one shared fixture: their fonts, the place and
 * size of their controls, whether texts fit, and how they render at the scale in force. Controls
 * that are widgets are looked up by window and object name, while the calendar's cells are
 * addressed by kind and index through the grid. The text checks first work out the area a style
 * leaves for a widget's text, then compare it with the font's own measurements. The data functions
 * feed rows to the test of the same name. Because the windows stay open from one test to the next,
 * tests that change the year or a checked option set it again before they end.
 */
#include "support/look_fixture.h"

#include "kit/app_icon.h"
#include "kit/ui_font.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <optional>
#include <utility>

using namespace pc;

namespace {

// These are the keys the fixture's window() and control() take, so they must match its names
// exactly.
const QStringList kWindows{"Form1", "Reminder", "frmAddIn"};

// Where a control's text is drawn and the text itself; an empty box for a
// widget that shows no text of its own.
struct TextBox {
    QString text;
    QRect box;
    // Qt alignment and text flags, passed on to QFontMetrics::boundingRect when the text is
    // measured.
    int flags = 0;
};

// Builds the option a style needs to work out a button's sub-rectangles. initFrom fills in only
// what any widget has, such as its rectangle, state and font metrics, so the text and button
// features are added by hand.
QStyleOptionButton ButtonOption(QAbstractButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // A default button may keep a wider margin for its mark.
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return option;
}

// Asks the widget's own style for the text area, so the result follows the style in use. The box
// is in the widget's coordinates. The argument must not be null, since its style is read before
// any cast.
TextBox TextBoxOf(QWidget *w) {
    QStyle *style = w->style();
    if (auto *label = qobject_cast<QLabel *>(w))
        return {label->text(), label->contentsRect(),
                int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)};
    // Must come before the general button case: a radio button is a QAbstractButton too, and would
    // otherwise be measured as a push button, without the room its indicator takes.
    if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        const QStyleOptionButton option = ButtonOption(radio);
        return {radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio), Qt::AlignVCenter};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        const QStyleOptionButton option = ButtonOption(button);
        return {button->text(), style->subElementRect(QStyle::SE_PushButtonContents, &option, button), Qt::AlignCenter};
    }
    if (auto *frame = qobject_cast<QGroupBox *>(w)) {
        // The caption must stand inside the frame's top edge, between its corners.
        const int margin = style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
        // Only the sides are narrowed. The height stays that of the whole frame, so in practice it
        // is the width that limits a caption.
        return {frame->title(), frame->rect().adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignTop};
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        // A line edit without a frame gets a line width of 0, so that the style takes nothing off
        // its contents for a border.
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        return {edit->text(), contents.adjusted(2, 0, -2, 0), Qt::AlignCenter}; // QLineEdit keeps 2 px each side
    }
    // The empty text makes checkTextsFit pass over the widget.
    return {};
}

// Words the failure message. The first arg call fills %1 and %2 together; each later one fills the
// lowest number left, so width must come before height in both pairs.
QString Describe(QWidget *w, const QString &text, const QRect &needed, const QRect &box) {
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(w->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(box.width())
        .arg(box.height());
}

// An unset variable reads as 0 and counts as unscaled. windowsRender expects a pixel ratio of
// exactly 2 when this is true, so a scaled run has to use a factor of 2.
bool ScaledRun() { return qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1; }

using Kind = YearView::Kind;

// A grid cell by the name its label once had: MonthName1_3, Num_41, …
std::optional<std::pair<Kind, int>> GridCell(const QString &name) {
    // The order is free, as no prefix here begins another. The underscore matters: it keeps plain
    // labels such as Label1 or Label5 from being taken for cells.
    static const QList<std::pair<QString, Kind>> prefixes = {{"MonthName1_", Kind::Month},
                                                             {"Week_", Kind::Week},
                                                             {"Num_", Kind::Day},
                                                             {"DenNed_", Kind::WeekdayHeading},
                                                             {"Label3_", Kind::WeekHeading}};
    // The digits after the prefix become the index: for Num_41, four characters are dropped and
    // the result is Kind::Day with 41. A name with no known prefix gives nullopt, which tells
    // layout to look for a real widget.
    for (const auto &[prefix, kind] : prefixes)
        if (name.startsWith(prefix)) return std::pair(kind, name.mid(prefix.size()).toInt());
    return std::nullopt;
}

} // namespace

// The slots run in the order they are declared, all on the one set of windows below. A test that
// leaves them changed therefore alters what the later ones see.
class TestLook : public QObject {
    Q_OBJECT

    ThreeWindows windows_;

    // The grid's cells in the same terms as the labels they replace: the
    // text in its cell's font fits the cell, and a month's caption stands
    // between the corners of its frame's top edge.
    void checkGridTextsFit(const YearView *grid) {
        for (Kind kind : {Kind::Month, Kind::Week, Kind::Day, Kind::WeekdayHeading, Kind::WeekHeading}) {
            for (int i = 0; i < YearView::Count(kind); ++i) {
                // Cells not shown in the current year are skipped, which is why textsFit repeats
                // this check for several years.
                if (!grid->IsCellShown(kind, i)) continue;
                const QString text = grid->CellText(kind, i);
                // The metrics must come from the font the cell is drawn with: month captions use
                // the grid's own font, other cells the interface font, bold or not cell by cell.
                // Bold text is usually wider, so the wrong weight would spoil the width check.
                const QFontMetrics metrics(kind == Kind::Month ? grid->font() : UiFont(grid->IsCellBold(kind, i)));
                QRect box = grid->CellRect(kind, i);
                if (kind == Kind::Month) {
                    const int margin = grid->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
                    box.adjust(margin, 0, -margin, 0);
                }
                const QString name = QStringLiteral("%1 %2").arg(QVariant::fromValue(kind).toString()).arg(i);
                for (const QChar c : text)
                    QVERIFY2(metrics.inFont(c), qPrintable(name + ": no glyph for " + QString(c)));
                // The huge rectangle puts no limit on the text, so what comes back is its natural
                // size rather than one cut to the cell.
                const QRect needed =
                    metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignVCenter, text);
                // The width must fit exactly, but the height may run over by 2 pixels: a cell 17
                // high accepts text measured at up to 19. A failure returns from this helper only,
                // and the caller goes on.
                QVERIFY2(needed.width() <= box.width() && needed.height() <= box.height() + 2,
                         qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                                        .arg(name, text)
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(box.width())
                                        .arg(box.height())));
            }
        }
    }

    void checkTextsFit(QWidget *window) {
        // The grid's cells are not child widgets, so the loop below would not meet them; they get
        // their own check.
        if (window == windows_.main.get()) checkGridTextsFit(windows_.grid());
        // The search goes down through all levels, so controls inside frames are included. The
        // window has to be open, because isVisible is false for a child of a hidden window and the
        // check would pass without looking at anything.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            const QFontMetrics metrics(w->font());
            if (auto *list = qobject_cast<QListView *>(w)) {
                for (int i = 0; i < list->model()->rowCount(); ++i) {
                    const QModelIndex index = list->model()->index(i, 0);
                    const QRect row = list->visualRect(index);
                    const QString text = index.data().toString();
                    const QRect needed = metrics.boundingRect(text);
                    // The width is held against the viewport less 4 pixels, not against the row's
                    // own rectangle, and the height against the font's full line height. An empty
                    // list checks nothing.
                    QVERIFY2(needed.width() <= list->viewport()->width() - 4 && metrics.height() <= row.height(),
                             qPrintable(Describe(w, text, needed, row)));
                }
                continue;
            }
            // The combo box has to be editable: lineEdit() returns null otherwise, and TextBoxOf
            // reads through its argument.
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                // Each listed name must fit the edit line once chosen.
                const TextBox edit = TextBoxOf(combo->lineEdit());
                for (int i = 0; i < combo->count(); ++i)
                    QVERIFY2(metrics.horizontalAdvance(combo->itemText(i)) <= edit.box.width(),
                             qPrintable(
                                 Describe(w, combo->itemText(i), metrics.boundingRect(combo->itemText(i)), edit.box)));
                continue;
            }
            const TextBox t = TextBoxOf(w);
            if (t.text.isEmpty()) continue;
            // A newline only breaks the line and needs no glyph, so it is left out.
            for (const QChar c : t.text)
                if (c != u'\n')
                    QVERIFY2(metrics.inFont(c), qPrintable(w->objectName() + ": no glyph for " + QString(c)));
            // Even with the word-wrap flag set, a rectangle 10000 wide leaves ordinary captions
            // unbroken, so only newlines in the text start new lines. A label must therefore fit
            // its box without relying on wrapping.
            const QRect needed = metrics.boundingRect(QRect(0, 0, 10000, 10000), t.flags, t.text);
            // Two lines, as in the caption of Command1, need at least twice the font's line
            // height, even if the measured rectangle comes out smaller.
            const int lines = int(t.text.count(u'\n')) + 1;
            QVERIFY2(needed.width() <= t.box.width() &&
                         std::max(needed.height(), lines * metrics.height()) <= t.box.height() + 2,
                     qPrintable(Describe(w, t.text, needed, t.box)));
        }
    }

private slots:
    // Qt Test calls this once before the first test, so the windows exist for all of them.
    void initTestCase() { windows_.open(); }

    // The chosen face is there, with the Cyrillic and arrow glyphs the texts use.
    void fontIsTheChosenOne() {
        for (const QString &name : kWindows) {
            // QFontInfo reports the font really in use after matching, where QFont would only
            // repeat the request. A missing family thus shows up here instead of as odd widths in
            // textsFit.
            const QFontInfo info(windows_.window(name)->font());
            QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(info.pixelSize(), 11);
        }
        QVERIFY(QFontInfo(windows_.main->font()).bold());
        QVERIFY(!QFontInfo(windows_.window("Reminder")->font()).bold());
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void layout_data() {
        // The column names and types must agree with the QFETCH lines in layout.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // in the window's client area
        QTest::addColumn<QString>("caption"); // as a screen reader has it; empty: not compared
        // The grid's cells go by the names their labels once had.
        auto row = [](const char *window, const QString &name, const QRect &geometry, const QString &caption = {}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(window, name.isEmpty() ? "window" : name)))
                << QString(window) << name << geometry << caption;
        };
        row("Form1", "", {0, 0, 688, 615});
        row("Form1", "Label1", {8, 16, 129, 17}, "Сегодня: 05.03.2025");
        row("Form1", "Label4", {8, 32, 129, 17});
        row("Form1", "Frame1", {144, 8, 81, 41}, "Введите год:");
        // Written as the frame's corner plus an offset inside it, giving 152, 24 in the window.
        // The table holds window coordinates throughout, and layout maps each widget to them.
        row("Form1", "Text1", {144 + 8, 8 + 16, 65, 19}, "Год");
        row("Form1", "Back", {232, 8, 57, 41}, "Предыдущий год");
        row("Form1", "Forward", {296, 8, 57, 41}, "Следующий год");
        row("Form1", "Command1", {360, 8, 105, 41}, "Показать календарь");
        row("Form1", "Database", {472, 8, 97, 41}, "Праздники и памятные даты");
        row("Form1", "Close_Buttn", {576, 8, 97, 17}, "Закрыть");
        row("Form1", "Command2", {576, 32, 97, 17}, "Свернуть");
        row("Form1", "First", {104, 64, 233, 17}, "Недели считаются с первой");
        row("Form1", "First_Full", {376, 64, 233, 17}, "Недели считаются с первой целой ");
        row("Form1", "Label5", {8, 592, 673, 17},
            "Для то, чтобы получить информацию о дне, выделенном цветом (кроме обычных субботы и воскресенья) "
            "кликните по нему ;-)");
        // This and the next two start at x 712, past the window's width of 688, so they lie
        // outside its client area. colourHoldersStayHidden relies on that.
        row("Form1", "Label2", {712, 56, 81, 57});
        row("Form1", "Label6", {712, 128, 105, 17});
        row("Form1", "Label7", {712, 160, 113, 17});
        // Fixed corners, worked out by hand, of the first and last cell of
        // each kind and a few between: the loops below place the rest from the
        // window's plan (cell p of month m at 8 + 16 * column, 40 + 16 * row
        // in its frame at 104 + 120 * (m % 4), 88 + 168 * (m / 4)).
        const QHash<QString, QPoint> corners = {
            {"MonthName1_0", {104, 88}}, {"MonthName1_5", {224, 256}}, {"MonthName1_11", {464, 424}},
            {"Week_0", {112, 104}},      {"Week_5", {192, 104}},       {"Week_40", {416, 272}},
            {"Week_71", {552, 440}},     {"Num_0", {112, 128}},        {"Num_6", {112, 224}},
            {"Num_41", {192, 224}},      {"Num_42", {232, 128}},       {"Num_250", {312, 376}},
            {"Num_461", {432, 560}},     {"Num_503", {552, 560}},      {"DenNed_0", {16, 128}},
            {"DenNed_20", {16, 560}},    {"DenNed_21", {592, 128}},    {"DenNed_41", {592, 560}},
            {"Label3_0", {16, 104}},     {"Label3_5", {592, 440}},
        };
        QSet<QString> fixed; // a misspelt name in the table would check nothing
        auto placed = [&corners, &fixed](const QString &name, const QRect &planned) {
            // Only the corner is replaced; the size still comes from the plan. A hand-worked
            // corner that disagrees with the formula therefore makes that row fail in layout,
            // which guards the formulas themselves.
            if (!corners.contains(name)) return planned;
            fixed.insert(name);
            return QRect(corners.value(name), planned.size());
        };
        const QString frames[12] = {"Январь", "Феараль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("MonthName1_%1").arg(i);
            // Four frames to a row: month 5 is in column 1 of row 1, at 104 + 120 = 224 and 88 +
            // 168 = 256, as the table of corners has it.
            row("Form1", name, placed(name, {104 + 120 * (i % 4), 88 + 168 * (i / 4), 113, 161}), frames[i]);
        }
        auto inFrame = [](int frame, int x, int y) {
            return QRect(104 + 120 * (frame % 4) + x, 88 + 168 * (frame / 4) + y, 17, 17);
        };
        // Six week numbers for each of twelve months. Week_40 belongs to frame 6, column 4: the
        // frame stands at 344, 256, so the cell is at 344 + 8 + 64 = 416 and 256 + 16 = 272.
        for (int i = 0; i < 72; ++i) {
            const QString name = QStringLiteral("Week_%1").arg(i);
            row("Form1", name, placed(name, inFrame(i / 6, 8 + 16 * (i % 6), 16)));
        }
        // 42 day cells a month, running down each column of seven before moving right. Num_250 is
        // in frame 5 with p = 40, so column 5, row 5: 224 + 8 + 80 = 312 and 256 + 40 + 80 = 376.
        for (int i = 0; i < 504; ++i) {
            const int p = i % 42;
            const QString name = QStringLiteral("Num_%1").arg(i);
            row("Form1", name, placed(name, inFrame(i / 42, 8 + 16 * (p / 7), 40 + 16 * (p % 7))));
        }
        const QString weekdays[7] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
        // Six groups of seven, the three on the left first and then the three on the right.
        // DenNed_21 has g = 3 and r = 0, so it opens the right side at 592, 128.
        for (int i = 0; i < 42; ++i) {
            const int g = i / 7, r = i % 7;
            const QString name = QStringLiteral("DenNed_%1").arg(i);
            row("Form1", name, placed(name, {g < 3 ? 16 : 592, 128 + 168 * (g % 3) + 16 * r, 81, 17}), weekdays[r]);
        }
        // Unlike the weekday names, these alternate between left and right: index 5 is on the
        // right in the third row, at 104 + 168 * 2 = 440.
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("Label3_%1").arg(i);
            row("Form1", name, placed(name, {i % 2 == 0 ? 16 : 592, 104 + 168 * (i / 2), 81, 17}), "Неделя");
        }
        // Fails if a corner's name was never produced by the loops above. It has to stay after the
        // last of them.
        QCOMPARE(fixed.size(), corners.size());

        row("Reminder", "", {0, 0, 369, 254});
        row("Reminder", "Label1", {16, 8, 337, 25}, "Осталось:");
        row("Reminder", "List1", {16, 32, 337, 95}, "Осталось:");
        row("Reminder", "EveryBoot", {16, 128, 329, 25}, "Напоминать при запуске");
        row("Reminder", "NextDay", {16, 152, 329, 25}, "Напомнить завтра");
        row("Reminder", "NoReminder", {16, 176, 329, 25}, "Не доставать меня больше этой ерундой");
        row("Reminder", "Ok_Button", {48, 208, 97, 33}, "Сохранить");
        row("Reminder", "Close", {224, 208, 97, 33}, "Закрыть");

        row("frmAddIn", "", {0, 0, 401, 231});
        row("frmAddIn", "Personal", {16, 16, 177, 17}, "Личные памятные даты");
        row("frmAddIn", "National", {208, 16, 177, 17}, "Национальные праздники");
        row("frmAddIn", "Frame5", {16, 48, 369, 49}, "Выберите событие для редактирования");
        row("frmAddIn", "Combo1", {32, 64, 337, 21}, "Выберите событие для редактирования");
        row("frmAddIn", "Frame2", {16, 104, 113, 49}, "Дата");
        row("frmAddIn", "DateTxt", {32, 120, 81, 21}, "Дата");
        row("frmAddIn", "Frame3", {144, 104, 113, 49}, "Месяц");
        row("frmAddIn", "MonthTxt", {160, 120, 81, 21}, "Месяц");
        row("frmAddIn", "Frame4", {272, 104, 113, 49}, "Год");
        row("frmAddIn", "YearTxt", {288, 120, 81, 21}, "Год");
        row("frmAddIn", "Label2", {16, 160, 361, 17}, "Напоминать за                      дней  - Введите количество дней здесь");
        row("frmAddIn", "Remind", {104, 160, 49, 19}, "Напоминать за (дней)");
        row("frmAddIn", "AddNew", {16, 192, 105, 25}, "Создать новую");
        row("frmAddIn", "OKButton", {144, 192, 113, 25}, "Сохранить");
        row("frmAddIn", "DelDate", {280, 192, 105, 25}, "Удалить");
        // Its top, 248, is below the window's height of 231, so it lies outside the client area.
        // The last lines of colourHoldersStayHidden check that it is also hidden.
        row("frmAddIn", "Label1", {32, 248, 361, 25}, "End [personal]");
    }
    // clang-format on
    // Every control at its place and size, in logical pixels at any scale,
    // with its caption, the one on the screen or the one a screen reader reads.
    void layout() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QWidget *top = windows_.window(window);
        // Cells have no widget to look up, so the grid gives their place and their accessible
        // name. The window is tested too, as only Form1 has a grid.
        if (const auto cell = GridCell(name); cell && window == "Form1") {
            QCOMPARE(windows_.cellPlace(cell->first, cell->second), geometry);
            if (caption.isEmpty()) return;
            QAccessibleInterface *reader = windows_.grid()->AccessibleCell(cell->first, cell->second);
            QVERIFY(reader);
            QCOMPARE(reader->text(QAccessible::Name), caption);
            return;
        }
        QWidget *w = windows_.control(window, name);
        // For the window itself only the size counts, not its place on the desktop. Equal minimum
        // and maximum sizes mean it cannot be resized.
        if (w == top) {
            QCOMPARE(QRect(QPoint(0, 0), w->size()), geometry);
            QCOMPARE(w->minimumSize(), w->maximumSize());
            QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
            return;
        }
        // mapTo adds up the offsets of the parents in between, so a control inside a frame is
        // compared in window coordinates like the rest.
        QCOMPARE(QRect(w->mapTo(top, QPoint(0, 0)), w->size()), geometry);
        if (caption.isEmpty()) return;
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(w);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), caption);
    }

    // Every text shown fits its box at the chosen font and has its glyphs:
    // labels, wrapped button captions, option buttons, frame captions, the
    // text boxes, the reminder lines and the editor's listed names.
    void textsFit_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("year");
        // Year 0 stands for leaving the year as it is.
        for (const QString &name : kWindows) QTest::newRow(qPrintable(name)) << name << 0;
        // Years whose months fill six columns and whose week numbers run to 53.
        for (int year : {2026, 2020, 1900, 2099})
            QTest::newRow(qPrintable(QStringLiteral("Form1 in %1").arg(year))) << "Form1" << year;
    }
    void textsFit() {
        QFETCH(QString, window);
        QFETCH(int, year);
        if (year) {
            // The year goes in through the text property, so the plain widget pointer needs no
            // cast. It must be set before ShowYear is called.
            windows_.control("Form1", "Text1")->setProperty("text", QString::number(year));
            windows_.main->ShowYear();
        }
        checkTextsFit(windows_.window(window));
        // Reached even when a text did not fit, because a failed check returns only from
        // checkTextsFit. The next row then starts from the current year again.
        if (year) windows_.main->ShowCurrentYear();
    }

    // Wrapped captions break where the design expects them.
    void wrappedCaptions() {
        auto *database = windows_.main->findChild<QAbstractButton *>("Database");
        QCOMPARE(database->text().count(u'\n'), 1);
        auto *show = windows_.main->findChild<QAbstractButton *>("Command1");
        // The caption carries a real line break, while layout expects the same button's accessible
        // name to have a space there.
        QCOMPARE(show->text(), QStringLiteral("Показать\nкалендарь"));
        for (const char *name : {"AddNew", "OKButton", "DelDate"})
            QCOMPARE(windows_.window("frmAddIn")->findChild<QAbstractButton *>(name)->text().count(u'\n'), 0);
    }

    // The colour holders are never on screen, whatever the window goes through.
    void colourHoldersStayHidden() {
        // A failure leaves the lambda only, so the later stages still run; the stage's name in the
        // message tells them apart.
        auto check = [this](const char *when) {
            for (const char *name : {"Label2", "Label6", "Label7"}) {
                QWidget *holder = windows_.control("Form1", name);
                QVERIFY2(!holder->isVisible(), qPrintable(QStringLiteral("%1 %2").arg(name, when)));
                QVERIFY(!windows_.main->rect().intersects(holder->geometry()));
                QVERIFY(QAccessible::queryAccessibleInterface(holder)->state().invisible);
            }
        };
        check("after start-up");
        windows_.main->StepYear(+1);
        check("after a step");
        windows_.main->ShowCurrentYear();
        // Showing a window again also shows its children, except those hidden explicitly. This
        // step catches a holder that was merely not yet shown.
        windows_.main->hide();
        windows_.main->show();
        // Waits until the window is really on screen, so that the next check does not pass just
        // because nothing is visible yet.
        QVERIFY(QTest::qWaitForWindowExposed(windows_.main.get()));
        check("shown again");
        windows_.main->showMinimized();
        windows_.main->showNormal();
        windows_.main->StartUp();
        check("after a restart");
        QWidget *status = windows_.control("frmAddIn", "Label1");
        QVERIFY(!status->isVisible());
        QVERIFY(QAccessible::queryAccessibleInterface(status)->state().invisible);
    }

    // The windows render at the scale in force: the grab holds one device
    // pixel per logical pixel times the ratio, and shows the today colour.
    void windowsRender() {
        for (const QString &name : kWindows) {
            QWidget *w = windows_.window(name);
            const QPixmap shot = w->grab();
            const qreal ratio = w->devicePixelRatioF();
            QCOMPARE(ratio, ScaledRun() ? 2.0 : 1.0);
            // A pixmap's size is in device pixels: the main window, 688 by 615, gives 1376 by 1230
            // at a ratio of 2. Dividing by the ratio must lead back to the logical size.
            QCOMPARE(shot.size(), w->size() * ratio);
            QCOMPARE(shot.deviceIndependentSize(), QSizeF(w->size()));
        }
        const QRect today = windows_.cellPlace(Kind::Day, windows_.dayCell(3, 5));
        const QImage shot = windows_.main->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // The cell's place is in logical pixels but the image is read in device pixels, so both
        // corner and size are scaled: 17 by 17 becomes 34 by 34 at a ratio of 2.
        const QRect cell(today.topLeft() * ratio, today.size() * ratio);
        int yellow = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Each match adds 1. The thresholds leave room for smoothed glyph edges, and a
                // single clearly yellow pixel is enough to pass.
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
            }
        QVERIFY2(yellow > 0, "today's number is not drawn in its colour");
    }

    // An option button takes a click anywhere in its rectangle, the far
    // corners and the blank beyond its text included.
    void optionButtonsTakeTheirWholeRectangle_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sibling"); // checked first, so that the click has something to change
        // The first entry spells out its type so that the bare braces after it convert to the same
        // one. The button's name alone titles the row, so it has to be unique across the windows.
        for (const auto &[window, name, sibling] : {std::array<const char *, 3>{"Form1", "First", "First_Full"},
                                                    {"Form1", "First_Full", "First"},
                                                    {"frmAddIn", "Personal", "National"},
                                                    {"frmAddIn", "National", "Personal"},
                                                    {"Reminder", "EveryBoot", "NoReminder"},
                                                    {"Reminder", "NextDay", "EveryBoot"},
                                                    {"Reminder", "NoReminder", "EveryBoot"}})
            QTest::newRow(name) << QString(window) << QString(name) << QString(sibling);
    }
    void optionButtonsTakeTheirWholeRectangle() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, sibling);
        auto *button = qobject_cast<QAbstractButton *>(windows_.control(window, name));
        auto *other = qobject_cast<QAbstractButton *>(windows_.control(window, sibling));
        QVERIFY(button && other && button->isEnabled());
        const QAbstractButton *wasChecked = button->isChecked() ? button : other;
        const QRect whole = button->rect();
        // right() and bottom() are the last pixels inside. For First, 233 by 17, the clicks land
        // at 232, 8, then 232, 0, then 232, 16, then 0, 16.
        for (const QPoint &at :
             {QPoint(whole.right(), whole.center().y()), whole.topRight(), whole.bottomRight(), whole.bottomLeft()}) {
            // Done before each click: a checked option stays checked when clicked, so without this
            // the later points would pass without proving anything.
            other->click();
            QVERIFY(!button->isChecked());
            QTest::mouseClick(button, Qt::LeftButton, {}, at);
            QVERIFY2(button->isChecked(), qPrintable(QStringLiteral("a click at %1, %2").arg(at.x()).arg(at.y())));
        }
        // Back as the other tests found it.
        const_cast<QAbstractButton *>(wasChecked)->click();
    }

    // The icon carries a picture of twice the size exactly where the screen is scaled.
    void iconFitsTheScale() {
        const QList<QSize> sizes = AppIcon().availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        // An equality, so it works both ways: the 64-pixel picture must be there in a scaled run
        // and must be absent otherwise.
        QCOMPARE(sizes.contains(QSize(64, 64)), ScaledRun());
    }
};

// Supplies main(), which sets up the application object and runs the slots. The moc file is
// included below because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestLook)
#include "test_look.moc"
