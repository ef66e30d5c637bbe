/*
 * Shows the reminder lines a scan made and lets the user give each a choice, kept with the line in
 * the list model. Selecting a row sets the radio buttons from its stored choice, and toggling a
 * button writes its id back to the current row, so the two stay in step. Lines go in through
 * SetLines before ReminderPopUp, which selects the first row and shows the window. Nothing reaches
 * the event file until the save button passes the model's list to the rewrite.
 */
#include "reminders/reminder_window.h"

#include "kit/button_caption.h"
#include "kit/object_names.h"
#include "kit/ui_font.h"
#include "kit/user_notifier.h"
#include "reminders/reminder_choices.h"
#include "reminders/reminder_list_model.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

#include <string_view>

namespace pc {

namespace {

// Matched at the start of a line only: "Сегодня: X." fits, while "3 дней до: Сегодня!" begins with
// its day count and does not.
constexpr std::string_view kToday = "Сегодня";

} // namespace

ReminderWindow::ReminderWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent)
    : ProgramWindow(parent), notifier_(notifier), memoPath_(std::move(memoPath)) {
    setObjectName("Reminder");
    setWindowTitle(QStringLiteral("Напоминание!"));
    setFixedSize(369, 254);
    setFont(UiFont(false));
    // The close box discards the window with its lines; the next scan makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = Named(new QLabel(QStringLiteral("Осталось:"), this), "Label1");
    label->setGeometry(16, 8, 337, 25);
    label->setFont(UiFont(true));

    model_ = new ReminderListModel(this);
    List1 = Named(new QListView(this), "List1");
    List1->setModel(model_);
    // Rows of one height, sized by the longest line: no row is measured but that one.
    List1->setUniformItemSizes(true);
    List1->setItemDelegate(new LongestRowDelegate(List1));
    List1->setGeometry(16, 32, 337, 95);
    List1->setFont(UiFont(true));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setAccessibleName(QStringLiteral("Осталось:"));
    QPalette palette = List1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    List1->setPalette(palette);

    auto option = [this](const char *name, const QString &text, int top) {
        auto *button = Named(new QRadioButton(text, this), name);
        button->setGeometry(16, top, 329, 25);
        return button;
    };
    EveryBoot = option("EveryBoot", QStringLiteral("Напоминать при запуске"), 128);
    NextDay = option("NextDay", QStringLiteral("Напомнить завтра"), 152);
    NoReminder = option("NoReminder", QStringLiteral("Не доставать меня больше этой ерундой"), 176);
    // The button ids are the choice constants themselves, so the id a toggle reports is stored
    // without translation.
    auto *group = new QButtonGroup(this);
    group->addButton(EveryBoot, kEveryBoot);
    group->addButton(NextDay, kNextDay);
    group->addButton(NoReminder, kNoReminder);
    // Checked before the toggle signal is connected, so this default is not taken for a user's
    // choice.
    EveryBoot->setChecked(true);

    Ok_Button = Named(new QPushButton(this), "Ok_Button");
    Ok_Button->setGeometry(48, 208, 97, 33);
    SetButtonCaption(Ok_Button, QStringLiteral("Сохранить"));
    Close = Named(new QPushButton(this), "Close");
    Close->setGeometry(224, 208, 97, 33);
    SetButtonCaption(Close, QStringLiteral("Закрыть"));

    setTabOrder(Ok_Button, EveryBoot);
    setTabOrder(EveryBoot, NextDay);
    setTabOrder(NextDay, NoReminder);
    setTabOrder(NoReminder, List1);
    setTabOrder(List1, Close);

    connect(List1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && !filling_) SelectReminderLine();
            });
    // Switching buttons reports two toggles, one off and one on; only the one turned on carries
    // the new choice.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) SetReminderChoice(id);
    });
    connect(Ok_Button, &QPushButton::clicked, this, &ReminderWindow::SaveReminderChoices);
    // Hiding is not closing, so WA_DeleteOnClose does not act here and the lines with their
    // choices stay in memory.
    connect(Close, &QPushButton::clicked, this, &QWidget::hide);
}

void ReminderWindow::SetLines(const std::vector<ReminderLine> &lines) { SetLines(std::vector<ReminderLine>(lines)); }

void ReminderWindow::SetLines(std::vector<ReminderLine> &&lines) {
    // Filling the list is not a selection by the user.
    filling_ = true;
    model_->setLines(std::move(lines));
    List1->setCurrentIndex({});
    filling_ = false;
}

std::vector<ReminderLine> ReminderWindow::Lines() const { return *model_->lines(); }

// Does nothing for an empty list, an empty first line, or once SelectReminderLine has run and set
// ClickYet.
void ReminderWindow::ReminderPopUp() {
    if (model_->rowCount() == 0 || model_->line(0).text.empty() || ClickYet) return;
    // Setting the row that is already current emits no change signal, so row 0 must then be
    // selected by a direct call.
    if (List1->currentIndex().row() == 0)
        SelectReminderLine();
    else
        List1->setCurrentIndex(model_->index(0));
    if (model_->line(0).text.starts_with(kToday)) NextDay->setEnabled(false);
    show();
}

// Checking a button also fires its toggle: for a stored choice of 1, NextDay turns on and
// SetReminderChoice writes 1 to the same row.
void ReminderWindow::SelectReminderLine() {
    ClickYet = true;
    const QModelIndex current = List1->currentIndex();
    if (!current.isValid()) return;
    const ReminderLine &line = model_->line(current.row());
    (line.choice == kNextDay ? NextDay : line.choice == kNoReminder ? NoReminder : EveryBoot)->setChecked(true);
    NextDay->setEnabled(!line.text.starts_with(kToday));
}

// Without a current row there is no line to hold the choice, and the toggle changes only the
// buttons.
void ReminderWindow::SetReminderChoice(int choice) {
    const QModelIndex current = List1->currentIndex();
    if (current.isValid()) model_->setData(current, choice, Qt::UserRole);
}

// The list is shared with the change, not copied. A failed or refused rewrite is reported to the
// user, and the window keeps its lines either way.
void ReminderWindow::SaveReminderChoices() {
    if (const auto error = RewriteEventFile(memoPath_, SharedReminderChoicesChange(model_->lines())))
        TellRewriteFailed(notifier_, QStringLiteral("записать выбор"), memoPath_, *error);
}

} // namespace pc
