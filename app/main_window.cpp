#include "app/main_window.h"

#include "app/year_view.h"
#include "autostart/autostart_entry.h"
#include "calendar/calendar.h"
#include "calendar/day_description.h"
#include "calendar/number_text.h"
#include "commands/commands_module.h"
#include "editor/window/editor_window.h"
#include "events/day_info.h"
#include "events/store/file_error_text.h"
#include "events/highlight_events.h"
#include "events/section_walk.h"
#include "events/week_option_change.h"
#include "kit/button_caption.h"
#include "kit/clickable_label.h"
#include "kit/clock.h"
#include "kit/desktop_notifier.h"
#include "kit/object_names.h"
#include "kit/option_button.h"
#include "kit/ui_font.h"
#include "kit/user_notifier.h"
#include "reminders/reminder_choices.h"
#include "reminders/reminder_scan.h"
#include "reminders/window/reminder_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pc {

namespace {

const QString kTitle = QStringLiteral("Календарь 1900-2099 гг.");

void SetTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

Date ToDate(const QDate &date) { return {date.year(), date.month(), date.day()}; }

// How a control of the fixed layout looks beside its place and text.
enum Look : unsigned {
    Bold = 0,     // the window's face
    Regular = 1,  // the regular weight of the interface font
    Centred = 2,  // text centred; everything else keeps the toolkit's left alignment
    Hidden = 4,   // a colour holder: outside the client area, never shown
    Coloured = 8, // text in the row's colour
};

struct ControlRow {
    const char *name;
    QRect place; // within the parent: the window, or the year frame for the year box
    QString text;
    unsigned look;
    QColor color = {};
    QString spokenName = {}; // for screen readers, where the text is a glyph or absent
};

// The window as it is described: every single control's name, place, text
// and look. The month grids, made by index, follow in BuildControls.
const std::vector<ControlRow> &ControlRows() {
    const QColor yellow(255, 255, 0);
    // "Для то, чтобы…" and "Прграмма…" are the texts as the window has always
    // shown them: kept on purpose.
    static const std::vector<ControlRow> rows = {
        {"Label1", {8, 16, 129, 17}, {}, Centred | Coloured, yellow},
        {"Label4", {8, 32, 129, 17}, QStringLiteral("Текущее время"), Centred | Coloured, yellow},
        {"Frame1", {144, 8, 81, 41}, QStringLiteral("Введите год:"), Regular},
        {"Text1", {8, 16, 65, 19}, {}, Bold | Centred, {}, QStringLiteral("Год")},
        {"Back", {232, 8, 57, 41}, QStringLiteral("←"), Bold, {}, QStringLiteral("Предыдущий год")},
        {"Forward", {296, 8, 57, 41}, QStringLiteral("→"), Bold, {}, QStringLiteral("Следующий год")},
        {"Command1", {360, 8, 105, 41}, QStringLiteral("Показать календарь"), Regular},
        {"Database", {472, 8, 97, 41}, QStringLiteral("Праздники и памятные даты"), Regular},
        {"Close_Buttn", {576, 8, 97, 17}, QStringLiteral("Закрыть"), Regular},
        {"Command2", {576, 32, 97, 17}, QStringLiteral("Свернуть"), Regular},
        {"First", {104, 64, 233, 17}, QStringLiteral("Недели считаются с первой"), Regular},
        {"First_Full", {376, 64, 233, 17}, QStringLiteral("Недели считаются с первой целой "), Regular},
        {"Label5",
         {8, 592, 673, 17},
         QStringLiteral("Для то, чтобы получить информацию о дне, выделенном цветом (кроме обычных "
                        "субботы и воскресенья) кликните по нему ;-)"),
         Regular | Centred},
        {"Label2", {712, 56, 81, 57}, QStringLiteral("Прграмма расчёта календаря 1900-2099 гг."), Hidden},
        {"Label6", {712, 128, 105, 17}, {}, Hidden | Coloured, QColor(192, 0, 192)},
        {"Label7", {712, 160, 113, 17}, {}, Hidden | Coloured, QColor(255, 0, 0)},
    };
    return rows;
}

// Names the control and gives it the place, text and look of its row.
template <typename Control> Control *Build(Control *control, const char *name) {
    const auto &rows = ControlRows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [name](const ControlRow &r) { return qstrcmp(r.name, name) == 0; });
    Q_ASSERT(row != rows.end());
    Named(control, QString::fromLatin1(name));
    control->setGeometry(row->place);
    if (row->look & Regular) MakeRegular(control);
    if (row->look & Coloured) SetTextColor(control, row->color);
    if (row->look & Hidden) control->hide();
    if (!row->spokenName.isEmpty()) control->setAccessibleName(row->spokenName);
    if constexpr (std::is_base_of_v<QLabel, Control> || std::is_base_of_v<QLineEdit, Control>) {
        if (row->look & Centred) control->setAlignment(Qt::AlignCenter);
    }
    if constexpr (std::is_base_of_v<QLabel, Control>) {
        control->setText(row->text);
    } else if constexpr (std::is_base_of_v<QGroupBox, Control>) {
        control->setTitle(row->text);
    } else if constexpr (std::is_base_of_v<QLineEdit, Control>) {
        control->setFont(UiFont(true)); // bold inside the regular frame
    } else if constexpr (std::is_base_of_v<QRadioButton, Control>) {
        control->setText(row->text);
    } else if constexpr (std::is_base_of_v<QPushButton, Control>) {
        // A glyph is shown as it stands; a caption may wrap.
        if (row->spokenName.isEmpty())
            SetButtonCaption(control, row->text);
        else
            control->setText(row->text);
    }
    return control;
}

} // namespace

MainWindow::MainWindow(const Clock &clock, UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent)
    : ProgramWindow(parent), clock_(clock), notifier_(notifier), store_(std::move(memoPath)) {
    setObjectName("Form1");
    setWindowTitle(kTitle);
    setFixedSize(688, 615);
    setFont(UiFont(true));
    BuildControls();
    BuildContextMenu();
}

void MainWindow::BuildControls() {
    todayLine_ = Build(new ClickableLabel(this), "Label1");
    clockLabel_ = Build(new QLabel(this), "Label4");
    yearFrame_ = Build(new QGroupBox(this), "Frame1");
    yearBox_ = Build(new QLineEdit(yearFrame_), "Text1");
    backButton_ = Build(new QPushButton(this), "Back");
    forwardButton_ = Build(new QPushButton(this), "Forward");
    showYearButton_ = Build(new QPushButton(this), "Command1");
    editorButton_ = Build(new QPushButton(this), "Database");
    closeButton_ = Build(new QPushButton(this), "Close_Buttn");
    minimiseButton_ = Build(new QPushButton(this), "Command2");
    countFromFirstWeek_ = Build(new OptionButton(this), "First");
    countFromFirstFullWeek_ = Build(new OptionButton(this), "First_Full");
    hintLabel_ = Build(new QLabel(this), "Label5");
    normalColorHolder_ = Build(new QLabel(this), "Label2");
    personalColorHolder_ = Build(new QLabel(this), "Label6");
    nationalColorHolder_ = Build(new QLabel(this), "Label7");

    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) button->setAutoDefault(false);
    showYearButton_->setDefault(true);
    auto *weekGroup = new QButtonGroup(this);
    weekGroup->addButton(countFromFirstWeek_);
    weekGroup->addButton(countFromFirstFullWeek_);
    (kStartOption == WeekOption::First ? countFromFirstWeek_ : countFromFirstFullWeek_)->setChecked(true);

    yearView_ = new YearView(this);
    yearView_->SetDayDescriber([this](int i) { return DescribeDay(i); });

    clockTimer_ = Named(new QTimer(this), "Timer1");
    todayLineTimer_ = Named(new QTimer(this), "Timer2");
    // Ctrl+P: the year the grid shows, on paper.
    connect(Named(new QShortcut(QKeySequence::Print, this), "PrintYear"), &QShortcut::activated, this, [this] {
        if (const CommandsModule *module = CommandsModule::Load())
            module->printYearWithDialog(this, notifier_, shownYear_, CheckedWeekOption(), store_.Path());
    });

    connect(showYearButton_, &QPushButton::clicked, this, &MainWindow::ShowYear);
    connect(backButton_, &QPushButton::clicked, this, [this] { StepYear(-1); });
    connect(forwardButton_, &QPushButton::clicked, this, [this] { StepYear(+1); });
    todayLine_->SetClickHandler([this] { ShowCurrentYear(); });
    connect(minimiseButton_, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(editorButton_, &QPushButton::clicked, this, &MainWindow::ShowEditor);
    connect(closeButton_, &QPushButton::clicked, this, &MainWindow::CloseMainWindow);
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::ClockTick);
    connect(todayLineTimer_, &QTimer::timeout, this, &MainWindow::TodayLineTick);
    yearView_->SetDayClickHandler([this](int i) { ShowDayInfo(i); });
    yearBox_->installEventFilter(this);

    setTabOrder(yearBox_, showYearButton_);
    setTabOrder(showYearButton_, backButton_);
    setTabOrder(backButton_, forwardButton_);
    setTabOrder(forwardButton_, editorButton_);
    setTabOrder(editorButton_, closeButton_);
    setTabOrder(closeButton_, minimiseButton_);
    setTabOrder(minimiseButton_, countFromFirstWeek_);
    setTabOrder(countFromFirstWeek_, countFromFirstFullWeek_);
    setTabOrder(countFromFirstFullWeek_, yearView_);
    yearBox_->setFocus();
}

QDate MainWindow::Today() const { return clock_.Now().date(); }

// The short date form of the Russian interface, whatever the system locale.
QString MainWindow::TodayText() const { return Today().toString(QStringLiteral("dd.MM.yyyy")); }

ReminderWindow *MainWindow::CurrentReminderWindow() const { return reminder_; }

EditorWindow *MainWindow::CurrentEditorWindow() const { return editor_; }

WeekOption MainWindow::CheckedWeekOption() const {
    return countFromFirstWeek_->isChecked() ? WeekOption::First : WeekOption::Full;
}

void MainWindow::StartUp(std::optional<StartUpRead> firstRead) {
    store_.EnsureDefault();
    if (firstRead && firstRead->file.Status() == ReadStatus::Missing) firstRead.reset();
    // One read serves the whole start-up: the week option, the scan and both
    // redraws, all within this one handler, see the same lines. Undecoded:
    // all but the names is ASCII, and the scan decodes the lines it lists.
    const EventFile content = firstRead ? std::move(firstRead->file) : store_.ReadFields();
    readOption_.reset();
    if (content.Status() == ReadStatus::Ok) {
        readOption_ = ReadWeekOption(content.Lines());
        if (readOption_)
            (*readOption_ == WeekOption::First ? countFromFirstWeek_ : countFromFirstFullWeek_)->setChecked(true);
    } else {
        // Nothing is ever written over a file that could not be read.
        notifier_.Tell(
            QString::fromStdString(ReadFailureText(content.Status(), store_.Path().filename().string(), content.Error())),
            QStringLiteral("Ошибка!"), this);
    }
    // A journal that is not the file's own stays as it is; said once.
    if (content.Journal() == JournalFinding::Left && !std::exchange(leftJournalTold_, true))
        notifier_.Tell(QString::fromStdString(LeftJournalText(store_.Path())), QStringLiteral("Внимание!"), this);
    // Gathered by the scan's walk over the records, laid on in the last redraw.
    EventColours colours;
    const auto highlight = [&content, &colours](YearGrid &grid) {
        return content.Status() == ReadStatus::Ok && colours.Apply(grid);
    };

    clockTimer_->start(1000);
    todayLineTimer_->start(60000);

    const QDate today = Today();
    startUpDay_ = today;
    todayLine_->setText(QStringLiteral("Сегодня: ") + TodayText());

    FillNameTables(grid_);

    // Neither coloured nor rendered: the scan lays the year out afresh
    // first thing, which clears every colour, and only the state after the
    // second redraw is ever shown.
    yearBox_->setText(QString::number(today.year()));
    RedrawGrid({});

    // The reminder window is made, hidden, the first time a scan finds lines;
    // once made, every scan refills it, an empty one included. The scan walks
    // the year the box shows after the clamp, which a clock outside
    // 1900..2099 does not give.
    std::vector<ReminderLine> lines;
    // A scan made ahead on this very grid, year and day left what this one
    // would: it is a function of them and the lines.
    StartUpScan *ahead = firstRead ? firstRead->scan.get() : nullptr;
    if (ahead && ahead->before == grid_ && ahead->year == shownYear_ && ahead->today == ToDate(today)) {
        grid_ = std::move(ahead->after);
        lines = std::move(ahead->lines);
        colours = std::move(ahead->colours);
    } else {
        lines = ScanUndecodedReminders(grid_, content.Lines(), content.Format(), shownYear_, ToDate(today), colours);
    }
    if (lines.empty()) {
        // Yesterday's notification would call back lines that are gone.
        announced_.clear();
        if (desktop_) desktop_->Withdraw();
    }
    if (!reminder_ && !lines.empty()) reminder_ = MakeReminderWindow();
    if (reminder_) reminder_->SetLines(std::move(lines));

    yearBox_->setText(QString::number(today.year()));
    if (RedrawGrid(highlight)) Render();
}

void MainWindow::ShowYear() {
    if (!fileHighlight_) fileHighlight_ = store_.RedrawHighlighter();
    if (RedrawGrid(fileHighlight_)) Render();
}

bool MainWindow::RedrawGrid(const Highlighter &highlight) {
    const auto text =
        pc::RedrawYear(grid_, yearBox_->text().toStdString(), CheckedWeekOption(), ToDate(Today()), highlight);
    if (!text) return false;
    const QString shown = QString::fromStdString(*text);
    if (shown != yearBox_->text()) yearBox_->setText(shown);
    shownYear_ = static_cast<int>(ParseWholeNumber(*text).value_or(0));
    return true;
}

void MainWindow::StepYear(int delta) {
    // The step is taken from the number typed, and ShowYear clamps what it
    // gives: 2500 steps back to 2099, 0 forward to 1900. A number too long
    // to read steps as one beyond any year, which clamps the same way; a box
    // that does not hold a whole number gives no year to step from.
    constexpr long long kBeyondAnyYear = 999'999'999'999'999;
    const std::optional<long long> year =
        ParseClampedWholeNumber(yearBox_->text().toStdString(), -kBeyondAnyYear, kBeyondAnyYear);
    if (!year) return;
    yearBox_->setText(QString::number(*year + delta));
    ShowYear();
}

void MainWindow::ShowCurrentYear() {
    yearBox_->setText(QString::number(Today().year()));
    ShowYear();
}

void MainWindow::ClockTick() {
    if (reminder_) reminder_->ReminderPopUp();

    const QDateTime now = clock_.Now();
    clockLabel_->setText(now.time().toString(QStringLiteral("H:mm:ss")));

    // The new day starts at one second past midnight; when that tick was
    // missed (a late timer, a machine asleep), the first later tick of the day.
    if (now.date() != startUpDay_ && now.time() >= QTime(0, 0, 1)) {
        if (reminder_) reminder_->ClearLineClicked();
        StartUp();
        if (reminder_) reminder_->setWindowState(reminder_->windowState() & ~Qt::WindowMinimized);
    }

    setWindowTitle(isMinimized() ? TodayText() + QStringLiteral(" Календарь") : kTitle);
}

void MainWindow::TodayLineTick() {
    todayLine_->setText(QStringLiteral("Сегодня: ") + TodayText());
    if (yearBox_->text() == QString::number(Today().year())) ShowCurrentYear();
}

// Only a choice made here is stored: a window left as it was read would put
// its old option back over one that another program stored meanwhile.
void MainWindow::CloseMainWindow() {
    if (!readOption_ || CheckedWeekOption() != *readOption_) {
        RecordFates fates;
        if (const auto error = store_.Rewrite(WeekOptionChange(CheckedWeekOption()), &fates))
            TellRewriteFailed(notifier_, this, QStringLiteral("сохранить выбор недель"), store_.Path(), *error);
        else
            FollowOwnWrite(fates);
    }
    emit endRequested();
}

void MainWindow::ShowDayInfo(int index) {
    const EventFile content = store_.ReadTexts();
    // Each box is shown as its message is found; the walk's arguments are
    // copies, taken before the first box, so nothing a box lets happen moves them.
    const std::string caption = grid_.days[index].text;
    ForEachDayInfoMessage(content.Lines(), index, caption, grid_.year, yearBox_->text().toStdString(), ToDate(Today()),
                          [this](const DayMessage &message) {
                              notifier_.Tell(QString::fromStdString(message.text),
                                             QString::fromStdString(message.title), this);
                          });
}

// The editor is made, and its opening steps run, when it is not open; an open
// one keeps its state and is only brought to the front.
void MainWindow::ShowEditor() {
    if (!editor_) {
        editor_ = new EditorWindow(notifier_, store_.Path(), this);
        connect(editor_, &EditorWindow::editAttempted, this, &MainWindow::ShowYear);
        connect(editor_, &EditorWindow::recordsRewritten, this, &MainWindow::FollowOwnWrite);
    }
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

QColor MainWindow::RoleColor(ColorRole role) const {
    const QLabel *holder = nullptr;
    switch (role) {
    case ColorRole::NormalDay: holder = normalColorHolder_; break;
    case ColorRole::Saturday: return yearView_->CellColor(YearView::Kind::WeekdayHeading, 5);
    case ColorRole::Sunday: return yearView_->CellColor(YearView::Kind::WeekdayHeading, 6);
    case ColorRole::National: holder = nationalColorHolder_; break;
    case ColorRole::Personal: holder = personalColorHolder_; break;
    case ColorRole::Today: holder = todayLine_; break;
    }
    return holder->palette().color(QPalette::WindowText);
}

namespace {

// The texts of the grid's cells, each made once: day and week numbers, "00"
// and the names, a few hundred texts in all. A step of the year sets hundreds
// of them, and none needs a string of its own.
const QString &CellText(const std::string &text) {
    static std::unordered_map<std::string, QString> made;
    auto found = made.find(text);
    if (found == made.end()) found = made.emplace(text, QString::fromStdString(text)).first;
    return found->second;
}

} // namespace

// The view repaints only what differs from what it shows, so that a redraw
// of the same year repaints nothing and a step to the next year only the
// cells that change.
void MainWindow::Render() {
    using Kind = YearView::Kind;
    for (int m = 0; m < YearGrid::kMonths; ++m) {
        for (int w = 6 * m; w < 6 * m + 6; ++w)
            yearView_->SetCell(Kind::Week, w, CellText(grid_.weeks[w].text), grid_.weeks[w].visible);
        for (int k = YearGrid::kCellsPerMonth * m; k < YearGrid::kCellsPerMonth * (m + 1); ++k) {
            const DayCell &cell = grid_.days[k];
            yearView_->SetDay(k, CellText(cell.text), cell.bold, RoleColor(cell.color), cell.visible);
        }
        yearView_->SetMonth(m, CellText(grid_.months[m].caption), grid_.months[m].visible);
    }
    for (int i = 0; i < YearGrid::kHeaderCells; ++i)
        yearView_->SetCell(Kind::WeekdayHeading, i, CellText(grid_.headers[i].text), grid_.headers[i].visible);
    for (int i = 0; i < YearGrid::kWeekHeadings; ++i)
        yearView_->SetCell(Kind::WeekHeading, i, {}, grid_.weekHeadingVisible[i]);
}

// Asked for by screen readers only, so the year step pays nothing for it.
QString MainWindow::DescribeDay(int index) const {
    // The grid holds what the cells show: Render draws nothing but it.
    const DayCell &cell = grid_.days[index];
    const int day = LaidOutDay(cell.text);
    if (day == 0) return {};
    return QString::fromStdString(
        DayDescription({shownYear_, MonthOfDayCell(index), day}, RowOfDayCell(index), cell.events, cell.bold));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == yearBox_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            StepYear(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closed by the window system: the program ends without storing anything.
void MainWindow::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    emit endRequested();
}

ReminderWindow *MainWindow::MakeReminderWindow() {
    auto *window = new ReminderWindow(notifier_, store_.Path(), this);
    connect(window, &ReminderWindow::poppedUp, this, &MainWindow::AnnounceReminders);
    // The window follows its own saves; the lines it popped up with follow here.
    connect(window, &ReminderWindow::recordsRewritten, this,
            [this](const RecordFates &fates) { pc::FollowOwnWrite(announced_, fates); });
    return window;
}

void MainWindow::FollowOwnWrite(const RecordFates &fates) {
    pc::FollowOwnWrite(announced_, fates);
    if (reminder_) reminder_->FollowOwnWrite(fates);
}

void MainWindow::AnnounceReminders() {
    announced_ = reminder_->Lines();
    if (!desktop_) return;
    QStringList texts;
    for (const ReminderLine &line : announced_) texts << QString::fromStdString(line.text);
    desktop_->Notify(QStringLiteral("Напоминание!"), texts);
}

void MainWindow::SetDesktopNotifier(DesktopNotifier *desktop) {
    if (desktop_) disconnect(desktop_, nullptr, this, nullptr);
    desktop_ = desktop;
    if (desktop_) connect(desktop_, &DesktopNotifier::activated, this, &MainWindow::RecallReminders);
}

void MainWindow::RecallReminders() {
    if (announced_.empty()) return;
    if (!reminder_) {
        reminder_ = MakeReminderWindow();
        reminder_->SetLines(announced_);
    }
    reminder_->BringForward();
}

// The clock and the today line carry the program's settings: the start at
// login. The menu key and Shift+F10 open it anywhere in the window.
void MainWindow::BuildContextMenu() {
    contextMenu_ = Named(new QMenu(this), "ContextMenu");
    autostartAction_ = contextMenu_->addAction(QStringLiteral("Запускать при входе в систему"));
    autostartAction_->setObjectName("Autostart");
    autostartAction_->setCheckable(true);
    connect(contextMenu_, &QMenu::aboutToShow, this,
            [this] { autostartAction_->setChecked(AutostartEntry::ForThisProcess().IsOn()); });
    connect(autostartAction_, &QAction::triggered, this, &MainWindow::SetAutostart);
    for (QLabel *label : {static_cast<QLabel *>(todayLine_), clockLabel_}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint &at) { ShowContextMenu(label, at); });
    }
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this] { ShowContextMenu(clockLabel_, clockLabel_->rect().bottomLeft()); });
    }
}

void MainWindow::ShowContextMenu(QWidget *over, const QPoint &at) { contextMenu_->popup(over->mapToGlobal(at)); }

void MainWindow::SetAutostart(bool on) {
    const AutostartEntry entry = AutostartEntry::ForThisProcess();
    if (const auto error = on ? entry.TurnOn() : entry.TurnOff())
        notifier_.Tell(QString::fromStdString(AutostartFailureText(on, *error)), QStringLiteral("Ошибка!"), this);
    autostartAction_->setChecked(entry.IsOn());
}

} // namespace pc
