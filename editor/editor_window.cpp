#include "editor/editor_window.h"

#include "editor/event_edit.h"
#include "editor/name_list_model.h"
#include "events/event_file.h"
#include "events/rewrite.h"
#include "kit/button_caption.h"
#include "kit/object_names.h"
#include "kit/ui_font.h"
#include "kit/user_notifier.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace pc {

namespace {

QGroupBox *MakeFrame(QWidget *parent, const char *name, const QString &caption, const QRect &geometry) {
    QGroupBox *frame = Named(new QGroupBox(caption, parent), name);
    frame->setGeometry(geometry);
    return frame;
}

QLineEdit *MakeTextBox(QWidget *parent, const char *name, const QRect &geometry, const QString &accessibleName) {
    QLineEdit *box = Named(new QLineEdit(parent), name);
    box->setGeometry(geometry);
    box->setAlignment(Qt::AlignCenter);
    box->setAccessibleName(accessibleName);
    return box;
}

void SetBase(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

// A small calendar page with a red band on top.
QIcon EditorIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(3, 4, 25, 25);
    painter.fillRect(4, 5, 24, 7, QColor(192, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 96, 96));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) painter.drawRect(7 + 5 * column, 15 + 5 * row, 3, 3);
    painter.setBrush(QColor(192, 0, 192));
    painter.drawRect(22, 25, 3, 3);
    return QIcon(pixmap);
}

// A file line as shown; a line may be megabytes.
QString ShownLine(const std::string &line) { return Utf8AtSize(line); }

} // namespace

EditorWindow::EditorWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent)
    : ProgramWindow(parent), notifier_(notifier), memoPath_(std::move(memoPath)) {
    setObjectName("frmAddIn");
    setWindowTitle(QStringLiteral("Редактирование базы данных"));
    setWindowIcon(EditorIcon());
    setFixedSize(401, 231);
    setFont(UiFont(false));
    // The close box discards the window and its state; the next opening starts afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    OpeningSteps();
}

void EditorWindow::BuildControls() {
    Personal = Named(new QRadioButton(QStringLiteral("Личные памятные даты"), this), "Personal");
    Personal->setGeometry(16, 16, 177, 17);
    National = Named(new QRadioButton(QStringLiteral("Национальные праздники"), this), "National");
    National->setGeometry(208, 16, 177, 17);
    auto *sections = new QButtonGroup(this);
    sections->addButton(Personal);
    sections->addButton(National);

    Frame5 = MakeFrame(this, "Frame5", QStringLiteral("Выберите событие для редактирования"), {16, 48, 369, 49});
    Combo1 = Named(new QComboBox(Frame5), "Combo1");
    Combo1->setGeometry(16, 16, 337, 21);
    Combo1->setEditable(true);
    // The typed text is the name as it stands: nothing completed, nothing added to the list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    // The names in one buffer, set at once; the drop-down lays out only the
    // rows it shows, all of one height.
    Combo1->setModel(new NameListModel(Combo1));
    Combo1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto *view = qobject_cast<QListView *>(Combo1->view())) view->setUniformItemSizes(true);
    Combo1->setAccessibleName(Frame5->title());

    Frame2 = MakeFrame(this, "Frame2", QStringLiteral("Дата"), {16, 104, 113, 49});
    DateTxt = MakeTextBox(Frame2, "DateTxt", {16, 16, 81, 21}, Frame2->title());
    Frame3 = MakeFrame(this, "Frame3", QStringLiteral("Месяц"), {144, 104, 113, 49});
    MonthTxt = MakeTextBox(Frame3, "MonthTxt", {16, 16, 81, 21}, Frame3->title());
    Frame4 = MakeFrame(this, "Frame4", QStringLiteral("Год"), {272, 104, 113, 49});
    // The year box lies over its frame rather than in it.
    YearTxt = MakeTextBox(this, "YearTxt", {288, 120, 81, 21}, Frame4->title());

    Label2 = Named(new QLabel(QStringLiteral("Напоминать за                      дней  - Введите количество дней здесь"), this),
                   "Label2");
    Label2->setGeometry(16, 160, 361, 17);
    // The lead box sits in the label's run of blanks, in the colour of the
    // window, so the row reads as one sentence with a gap to fill in.
    Remind = MakeTextBox(this, "Remind", {104, 160, 49, 19}, QStringLiteral("Напоминать за (дней)"));
    Remind->setFrame(false);
    SetBase(Remind, palette().color(QPalette::Window));
    Remind->setText(QStringLiteral("1"));
    Label2->setBuddy(Remind);

    auto button = [this](const char *name, const QRect &geometry, const QString &caption) {
        QPushButton *b = Named(new QPushButton(this), name);
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        SetButtonCaption(b, caption);
        return b;
    };
    AddNew = button("AddNew", {16, 192, 105, 25}, QStringLiteral("Создать новую"));
    OKButton = button("OKButton", {144, 192, 113, 25}, QStringLiteral("Сохранить"));
    OKButton->setDefault(true);
    DelDate = button("DelDate", {280, 192, 105, 25}, QStringLiteral("Удалить"));

    // The status line lies below the client area and is never shown.
    Label1 = Named(new QLabel(QStringLiteral("Label1"), this), "Label1");
    Label1->setGeometry(32, 248, 361, 25);
    QPalette statusPalette = Label1->palette();
    statusPalette.setColor(QPalette::WindowText, QColor(192, 0, 192));
    Label1->setPalette(statusPalette);
    Label1->hide();

    setTabOrder(OKButton, Personal);
    setTabOrder(Personal, National);
    setTabOrder(National, DateTxt);
    setTabOrder(DateTxt, MonthTxt);
    setTabOrder(MonthTxt, YearTxt);
    setTabOrder(YearTxt, Combo1);
    setTabOrder(Combo1, DelDate);
    setTabOrder(DelDate, AddNew);
    setTabOrder(AddNew, Remind);
    OKButton->setFocus();

    connect(Personal, &QRadioButton::clicked, this, &EditorWindow::SelectSection);
    connect(National, &QRadioButton::clicked, this, &EditorWindow::SelectSection);
    connect(Combo1, &QComboBox::activated, this, [this](int index) { LoadChosenEvent(Combo1->itemText(index)); });
    connect(OKButton, &QPushButton::clicked, this, &EditorWindow::SaveEvent);
    connect(AddNew, &QPushButton::clicked, this, &EditorWindow::AddEvent);
    connect(DelDate, &QPushButton::clicked, this, &EditorWindow::DeleteEvent);
    Combo1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
}

// The combo box still signals while QWidget tears the children down (it
// loses the focus); nothing may reach this half-destroyed window then.
EditorWindow::~EditorWindow() { Combo1->disconnect(this); }

void EditorWindow::ShowNames(NameBuffer names) {
    // One reset of the model: a million names added one by one took seconds.
    static_cast<NameListModel *>(Combo1->model())->setNames(std::move(names));
    // Filling the list chooses nothing.
    Combo1->setCurrentIndex(-1);
}

void EditorWindow::OpeningSteps() {
    chosenName_.clear();
    Personal->setChecked(true);
    SelectSection();

    Combo1->clear();
    Combo1->clearEditText();
    DateTxt->clear();
    MonthTxt->clear();
    YearTxt->clear();

    // The opening fill stops at the first line of the section beginning with "End".
    const EventFileText content(memoPath_);
    if (content.status() != ReadStatus::Ok) return;
    format_ = content.format();
    NameBuffer names;
    const auto lastLine =
        ForEachSectionName(content.lines(), true, true, [&names](std::string_view name) { names.add(name); });
    ShowNames(std::move(names));
    if (lastLine) Label1->setText(ShownLine(*lastLine));
}

bool EditorWindow::IsPersonal() const { return Personal->isChecked(); }

bool EditorWindow::DateCheck(const QString &day, const QString &month, const QString &year,
                             const QString &lead) const {
    return pc::DateCheck(day.toStdString(), month.toStdString(), year.toStdString(), lead.toStdString(), IsPersonal());
}

// A switch of section forgets the chosen event, so that a save afterwards
// never acts on a same-named line of the other section. A click on the
// section already shown only lists it again: the chosen event stays, or the
// next Save would add a copy of it instead of replacing it.
void EditorWindow::SelectSection() {
    if (chosenPersonal_ != IsPersonal()) chosenName_.clear();
    ListSection();
}

void EditorWindow::ClearFields() {
    DateTxt->clear();
    MonthTxt->clear();
    YearTxt->clear();
    Remind->clear();
}

void EditorWindow::ListSection() {
    ClearFields();
    Combo1->clear();
    Combo1->clearEditText();

    const bool personal = IsPersonal();
    SetBase(YearTxt, personal ? DateTxt->palette().color(QPalette::Base) : Frame3->palette().color(QPalette::Window));
    YearTxt->setEnabled(personal);

    // The file in one buffer and the names in another: no string per line.
    const EventFileText content(memoPath_);
    if (content.status() != ReadStatus::Ok) return;
    format_ = content.format();
    NameBuffer names;
    ForEachSectionName(content.lines(), personal, false, [&names](std::string_view name) { names.add(name); });
    ShowNames(std::move(names));
}

void EditorWindow::LoadChosenEvent(const QString &name) {
    const EventFileContent content = ReadEventFile(memoPath_);
    if (content.status != ReadStatus::Ok) return;
    format_ = content.format;
    const bool personal = IsPersonal();
    ChosenEventSearch search = FindChosenEvent(content.lines, personal, name.toStdString());
    if (!search.headerFound) return;
    chosenName_ = name;
    chosenPersonal_ = personal;
    Label1->setText(search.lastLine ? ShownLine(*search.lastLine) : QString());
    if (search.record) {
        DateTxt->setText(QString::fromStdString(search.record->Day));
        MonthTxt->setText(QString::fromStdString(search.record->Month));
        if (personal) YearTxt->setText(QString::fromStdString(search.record->Year));
        Remind->setText(QString::fromStdString(search.record->Lead));
    }
    // What Save and Delete expect to find still standing; moved, not copied,
    // as a record's name may be megabytes. They compare the record alone: the
    // last line read, shown above, need not be kept.
    search.lastLine.reset();
    chosenLoaded_ = std::move(search);
}

EventRecord EditorWindow::Entry() const {
    EventRecord entry;
    entry.Name = Combo1->currentText().toStdString();
    entry.Day = DateTxt->text().toStdString();
    entry.Month = MonthTxt->text().toStdString();
    entry.Year = YearTxt->text().toStdString();
    entry.Lead = Remind->text().toStdString();
    return entry;
}

std::optional<std::string> EditorWindow::CheckedEntryLine() {
    const EventRecord typed = Entry();
    EventRecord entry = typed;
    ApplyLeadingZeroRule(entry);
    // The boxes show what is checked and written.
    if (entry.Day != typed.Day) DateTxt->setText(QString::fromStdString(entry.Day));
    if (entry.Month != typed.Month) MonthTxt->setText(QString::fromStdString(entry.Month));
    return CheckedEventLine(entry, IsPersonal(), format_);
}

void EditorWindow::Refuse() { notifier_.tell(QStringLiteral("Неверно введена дата"), QStringLiteral("Ошибка!")); }

void EditorWindow::SaveEvent() {
    if (chosenName_.isEmpty()) {
        AddEvent();
        return;
    }
    const auto line = CheckedEntryLine();
    if (!line)
        Refuse();
    else if (const auto error = RewriteEventFile(
                 memoPath_, ReplaceEventChange(chosenName_.toStdString(), IsPersonal(), *line, chosenLoaded_)))
        TellRewriteFailed(notifier_, QStringLiteral("сохранить событие"), memoPath_, *error);
    else
        ListSection();
    chosenName_.clear();
    emit editAttempted();
}

void EditorWindow::AddEvent() {
    const auto line = CheckedEntryLine();
    bool added = false;
    // A file without the section's header takes no new line: that is a refusal too.
    if (!line)
        Refuse();
    else if (const auto error = RewriteEventFile(memoPath_, AddEventChange(IsPersonal(), *line, added)))
        TellRewriteFailed(notifier_, QStringLiteral("добавить событие"), memoPath_, *error);
    else if (!added)
        Refuse();
    else
        ListSection();
    chosenName_.clear();
    emit editAttempted();
}

void EditorWindow::DeleteEvent() {
    if (chosenName_.isEmpty()) return;
    if (const auto error =
            RewriteEventFile(memoPath_, DeleteEventChange(chosenName_.toStdString(), IsPersonal(), chosenLoaded_)))
        TellRewriteFailed(notifier_, QStringLiteral("удалить событие"), memoPath_, *error);
    else
        ListSection();
    chosenName_.clear();
    emit editAttempted();
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched != Combo1 && watched != Combo1->lineEdit()) return QWidget::eventFilter(watched, event);
    // The combo box would take Enter for itself (and choose a listed name
    // typed in); here it presses OKButton as in every other field.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKButton->click();
            return true;
        }
    }
    // Leaving the combo box with a listed name typed in would choose that
    // item too and load it over the fields; only the list chooses.
    if (watched == Combo1 && event->type() == QEvent::FocusOut) {
        const QSignalBlocker blocker(Combo1);
        static_cast<QObject *>(Combo1)->event(event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pc
