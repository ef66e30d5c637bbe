#include "editor/window/editor_window.h"

#include "editor/event_edit.h"
#include "editor/window/name_list_model.h"
#include "kit/button_caption.h"
#include "kit/object_names.h"
#include "kit/option_button.h"
#include "kit/shown_text.h"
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
// The hidden last-line label holds what a user could read of the line.
QString ShownLine(const std::string &line) { return ShownText(line); }

} // namespace

EditorWindow::EditorWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent)
    : ProgramWindow(parent), notifier_(notifier), store_(std::move(memoPath)) {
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
    personalOption_ = Named(new OptionButton(QStringLiteral("Личные памятные даты"), this), "Personal");
    personalOption_->setGeometry(16, 16, 177, 17);
    nationalOption_ = Named(new OptionButton(QStringLiteral("Национальные праздники"), this), "National");
    nationalOption_->setGeometry(208, 16, 177, 17);
    auto *sections = new QButtonGroup(this);
    sections->addButton(personalOption_);
    sections->addButton(nationalOption_);

    nameFrame_ = MakeFrame(this, "Frame5", QStringLiteral("Выберите событие для редактирования"), {16, 48, 369, 49});
    nameBox_ = Named(new QComboBox(nameFrame_), "Combo1");
    nameBox_->setGeometry(16, 16, 337, 21);
    nameBox_->setEditable(true);
    // The typed text is the name as it stands: nothing completed, nothing added to the list.
    nameBox_->setInsertPolicy(QComboBox::NoInsert);
    nameBox_->setCompleter(nullptr);
    // The names in one buffer, set at once; the drop-down lays out only the
    // rows it shows, all of one height.
    nameBox_->setModel(new NameListModel(nameBox_));
    nameBox_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto *view = qobject_cast<QListView *>(nameBox_->view())) view->setUniformItemSizes(true);
    nameBox_->setAccessibleName(nameFrame_->title());

    dayFrame_ = MakeFrame(this, "Frame2", QStringLiteral("Дата"), {16, 104, 113, 49});
    dayBox_ = MakeTextBox(dayFrame_, "DateTxt", {16, 16, 81, 21}, dayFrame_->title());
    monthFrame_ = MakeFrame(this, "Frame3", QStringLiteral("Месяц"), {144, 104, 113, 49});
    monthBox_ = MakeTextBox(monthFrame_, "MonthTxt", {16, 16, 81, 21}, monthFrame_->title());
    yearFrame_ = MakeFrame(this, "Frame4", QStringLiteral("Год"), {272, 104, 113, 49});
    // The year box lies over its frame rather than in it.
    yearBox_ = MakeTextBox(this, "YearTxt", {288, 120, 81, 21}, yearFrame_->title());

    leadLabel_ = Named(
        new QLabel(QStringLiteral("Напоминать за                      дней  - Введите количество дней здесь"), this),
        "Label2");
    leadLabel_->setGeometry(16, 160, 361, 17);
    // The lead box sits in the label's run of blanks, in the colour of the
    // window, so the row reads as one sentence with a gap to fill in.
    leadBox_ = MakeTextBox(this, "Remind", {104, 160, 49, 19}, QStringLiteral("Напоминать за (дней)"));
    leadBox_->setFrame(false);
    SetBase(leadBox_, palette().color(QPalette::Window));
    leadBox_->setText(QStringLiteral("1"));
    leadLabel_->setBuddy(leadBox_);

    auto button = [this](const char *name, const QRect &geometry, const QString &caption) {
        QPushButton *b = Named(new QPushButton(this), name);
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        SetButtonCaption(b, caption);
        return b;
    };
    addButton_ = button("AddNew", {16, 192, 105, 25}, QStringLiteral("Создать новую"));
    saveButton_ = button("OKButton", {144, 192, 113, 25}, QStringLiteral("Сохранить"));
    saveButton_->setDefault(true);
    deleteButton_ = button("DelDate", {280, 192, 105, 25}, QStringLiteral("Удалить"));

    // The status line lies below the client area and is never shown.
    lastLineLabel_ = Named(new QLabel(QStringLiteral("Label1"), this), "Label1");
    lastLineLabel_->setGeometry(32, 248, 361, 25);
    QPalette statusPalette = lastLineLabel_->palette();
    statusPalette.setColor(QPalette::WindowText, QColor(192, 0, 192));
    lastLineLabel_->setPalette(statusPalette);
    lastLineLabel_->hide();

    setTabOrder(saveButton_, personalOption_);
    setTabOrder(personalOption_, nationalOption_);
    setTabOrder(nationalOption_, dayBox_);
    setTabOrder(dayBox_, monthBox_);
    setTabOrder(monthBox_, yearBox_);
    setTabOrder(yearBox_, nameBox_);
    setTabOrder(nameBox_, deleteButton_);
    setTabOrder(deleteButton_, addButton_);
    setTabOrder(addButton_, leadBox_);
    saveButton_->setFocus();

    connect(personalOption_, &QRadioButton::clicked, this, &EditorWindow::SelectSection);
    connect(nationalOption_, &QRadioButton::clicked, this, &EditorWindow::SelectSection);
    connect(nameBox_, &QComboBox::activated, this, [this](int index) { LoadChosenEvent(nameBox_->itemText(index)); });
    connect(saveButton_, &QPushButton::clicked, this, &EditorWindow::SaveEvent);
    connect(addButton_, &QPushButton::clicked, this, &EditorWindow::AddEvent);
    connect(deleteButton_, &QPushButton::clicked, this, &EditorWindow::DeleteEvent);
    nameBox_->installEventFilter(this);
    nameBox_->lineEdit()->installEventFilter(this);
}

// The combo box still signals while QWidget tears the children down (it
// loses the focus); nothing may reach this half-destroyed window then.
EditorWindow::~EditorWindow() { nameBox_->disconnect(this); }

void EditorWindow::ShowNames(NameBuffer names) {
    // One reset of the model: a million names added one by one took seconds.
    static_cast<NameListModel *>(nameBox_->model())->SetNames(std::move(names));
    // Filling the list chooses nothing.
    nameBox_->setCurrentIndex(-1);
}

void EditorWindow::OpeningSteps() {
    chosenName_.clear();
    personalOption_->setChecked(true);
    SelectSection();

    nameBox_->clear();
    nameBox_->clearEditText();
    dayBox_->clear();
    monthBox_->clear();
    yearBox_->clear();

    // The opening fill stops at the first line of the section beginning with "End".
    const EventFile content = store_.ReadTexts();
    if (content.Status() != ReadStatus::Ok) return;
    format_ = content.Format();
    NameBuffer names;
    const auto lastLine =
        ForEachSectionName(content.Lines(), true, true, [&names](std::string_view name) { names.Add(name); });
    ShowNames(std::move(names));
    if (lastLine) lastLineLabel_->setText(ShownLine(*lastLine));
}

bool EditorWindow::IsPersonal() const { return personalOption_->isChecked(); }

bool EditorWindow::DateCheck(const QString &day, const QString &month, const QString &year, const QString &lead) const {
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
    dayBox_->clear();
    monthBox_->clear();
    yearBox_->clear();
    leadBox_->clear();
}

void EditorWindow::ListSection() {
    ClearFields();
    nameBox_->clear();
    nameBox_->clearEditText();

    const bool personal = IsPersonal();
    SetBase(yearBox_,
            personal ? dayBox_->palette().color(QPalette::Base) : monthFrame_->palette().color(QPalette::Window));
    yearBox_->setEnabled(personal);

    // The file in one buffer and the names in another: no string per line.
    const EventFile content = store_.ReadTexts();
    if (content.Status() != ReadStatus::Ok) return;
    format_ = content.Format();
    NameBuffer names;
    ForEachSectionName(content.Lines(), personal, false, [&names](std::string_view name) { names.Add(name); });
    ShowNames(std::move(names));
}

void EditorWindow::LoadChosenEvent(const QString &name) {
    const EventFile content = store_.ReadTexts();
    if (content.Status() != ReadStatus::Ok) return;
    format_ = content.Format();
    const bool personal = IsPersonal();
    ChosenEventSearch search = FindChosenEvent(content.Lines(), personal, name.toStdString());
    if (!search.headerFound) return;
    chosenName_ = name;
    chosenPersonal_ = personal;
    lastLineLabel_->setText(search.lastLine ? ShownLine(*search.lastLine) : QString());
    if (search.record) {
        dayBox_->setText(QString::fromStdString(search.record->Day));
        monthBox_->setText(QString::fromStdString(search.record->Month));
        if (personal) yearBox_->setText(QString::fromStdString(search.record->Year));
        leadBox_->setText(QString::fromStdString(search.record->Lead));
    }
    // What Save and Delete expect to find still standing; moved, not copied,
    // as a record's name may be megabytes. They compare the record alone: the
    // last line read, shown above, need not be kept.
    search.lastLine.reset();
    chosenLoaded_ = std::move(search);
}

EventRecord EditorWindow::Entry() const {
    EventRecord entry;
    entry.Name = nameBox_->currentText().toStdString();
    entry.Day = dayBox_->text().toStdString();
    entry.Month = monthBox_->text().toStdString();
    entry.Year = yearBox_->text().toStdString();
    entry.Lead = leadBox_->text().toStdString();
    return entry;
}

std::optional<std::string> EditorWindow::CheckedEntryLine() {
    const EventRecord typed = Entry();
    EventRecord entry = typed;
    ApplyLeadingZeroRule(entry);
    // The boxes show what is checked and written.
    if (entry.Day != typed.Day) dayBox_->setText(QString::fromStdString(entry.Day));
    if (entry.Month != typed.Month) monthBox_->setText(QString::fromStdString(entry.Month));
    return CheckedEventLine(entry, IsPersonal(), format_);
}

void EditorWindow::Refuse() { notifier_.Tell(QStringLiteral("Неверно введена дата"), QStringLiteral("Ошибка!"), this); }

void EditorWindow::SaveEvent() {
    if (chosenName_.isEmpty()) {
        AddEvent();
        return;
    }
    const auto line = CheckedEntryLine();
    std::optional<FileError> error;
    RecordFates fates;
    if (line)
        error = store_.Rewrite(
            ReplaceEventChange(chosenName_.toStdString(), IsPersonal(), *line, chosenLoaded_), &fates);
    EndEditAttempt(!line, error, QStringLiteral("сохранить событие"), fates);
}

void EditorWindow::AddEvent() {
    const auto line = CheckedEntryLine();
    bool added = false;
    std::optional<FileError> error;
    RecordFates fates;
    if (line) error = store_.Rewrite(AddEventChange(IsPersonal(), *line, added), &fates);
    // A file without the section's header takes no new line: that is a refusal too.
    EndEditAttempt(!line || (!error && !added), error, QStringLiteral("добавить событие"), fates);
}

void EditorWindow::DeleteEvent() {
    if (chosenName_.isEmpty()) return;
    RecordFates fates;
    const auto error =
        store_.Rewrite(DeleteEventChange(chosenName_.toStdString(), IsPersonal(), chosenLoaded_), &fates);
    EndEditAttempt(false, error, QStringLiteral("удалить событие"), fates);
}

void EditorWindow::EndEditAttempt(bool refused, const std::optional<FileError> &error, const QString &what,
                                  const RecordFates &fates) {
    // A write that succeeded is told first, also when its section is then refused.
    if (!error && !fates.empty()) emit recordsRewritten(fates);
    if (refused)
        Refuse();
    else if (error)
        TellRewriteFailed(notifier_, this, what, store_.Path(), *error);
    else
        ListSection();
    chosenName_.clear();
    emit editAttempted();
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched != nameBox_ && watched != nameBox_->lineEdit()) return QWidget::eventFilter(watched, event);
    // The combo box would take Enter for itself (and choose a listed name
    // typed in); here it presses saveButton_ as in every other field.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            saveButton_->click();
            return true;
        }
    }
    // Leaving the combo box with a listed name typed in would choose that
    // item too and load it over the fields; only the list chooses.
    if (watched == nameBox_ && event->type() == QEvent::FocusOut) {
        const QSignalBlocker blocker(nameBox_);
        static_cast<QObject *>(nameBox_)->event(event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pc
