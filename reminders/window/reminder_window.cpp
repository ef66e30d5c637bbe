/*
 * Builds the reminder window and keeps its list, its three option buttons and the saved records in
 * step. Selecting a row checks the option of that row's choice, and checking an option writes the
 * choice into the current row of the model; nothing reaches the file until Save hands the model's
 * lines to the store. Selecting a line also sets clickedSinceCleared_, which holds back further
 * pop-ups until it is cleared.
 */
#include "reminders/window/reminder_window.h"

#include "kit/button_caption.h"
#include "kit/object_names.h"
#include "kit/option_button.h"
#include "kit/ui_font.h"
#include "kit/user_notifier.h"
#include "reminders/reminder_choices.h"
#include "reminders/window/reminder_list_model.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

#include <string_view>

namespace pc {

namespace {

// A line starting with this text has the option for tomorrow disabled.
constexpr std::string_view kToday = "Сегодня";

} // namespace

ReminderWindow::ReminderWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent)
    : ProgramWindow(parent), notifier_(notifier), store_(std::move(memoPath)) {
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
    reminderList_ = Named(new QListView(this), "List1");
    reminderList_->setModel(model_);
    // Rows of one height, sized by the longest line: no row is measured but that one.
    reminderList_->setUniformItemSizes(true);
    // The view does not own its delegate, so the parent given here is what frees it.
    reminderList_->setItemDelegate(new LongestRowDelegate(reminderList_));
    reminderList_->setGeometry(16, 32, 337, 95);
    reminderList_->setFont(UiFont(true));
    reminderList_->setSelectionMode(QAbstractItemView::SingleSelection);
    reminderList_->setAccessibleName(QStringLiteral("Осталось:"));
    QPalette palette = reminderList_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    reminderList_->setPalette(palette);

    auto option = [this](const char *name, const QString &text, int top) {
        auto *button = Named(new OptionButton(text, this), name);
        button->setGeometry(16, top, 329, 25);
        return button;
    };
    everyBootOption_ = option("EveryBoot", QStringLiteral("Напоминать при запуске"), 128);
    nextDayOption_ = option("NextDay", QStringLiteral("Напомнить завтра"), 152);
    noReminderOption_ = option("NoReminder", QStringLiteral("Не доставать меня больше этой ерундой"), 176);
    auto *group = new QButtonGroup(this);
    // The button ids are the choice values themselves, so idToggled can pass its id straight to
    // SetReminderChoice.
    group->addButton(everyBootOption_, kEveryBoot);
    group->addButton(nextDayOption_, kNextDay);
    group->addButton(noReminderOption_, kNoReminder);
    // Checked before the group is connected, so this default is not taken for a choice.
    everyBootOption_->setChecked(true);

    saveButton_ = Named(new QPushButton(this), "Ok_Button");
    saveButton_->setGeometry(48, 208, 97, 33);
    SetButtonCaption(saveButton_, QStringLiteral("Сохранить"));
    closeButton_ = Named(new QPushButton(this), "Close");
    closeButton_->setGeometry(224, 208, 97, 33);
    SetButtonCaption(closeButton_, QStringLiteral("Закрыть"));

    // Without these calls Tab would follow the order of creation and begin at the list instead of
    // Save.
    setTabOrder(saveButton_, everyBootOption_);
    setTabOrder(everyBootOption_, nextDayOption_);
    setTabOrder(nextDayOption_, noReminderOption_);
    setTabOrder(noReminderOption_, reminderList_);
    setTabOrder(reminderList_, closeButton_);

    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(reminderList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && !filling_) SelectReminderLine();
            });
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Moving from one option to another reports both buttons; only the one now checked carries
        // the new choice.
        if (checked) SetReminderChoice(id);
    });
    connect(saveButton_, &QPushButton::clicked, this, &ReminderWindow::SaveReminderChoices);
    // Hiding keeps the window and its unsaved choices, whereas the close box deletes both.
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::hide);
}

// The copy is a temporary, so the call goes to the overload below and not back to this one.
void ReminderWindow::SetLines(const std::vector<ReminderLine> &lines) { SetLines(std::vector<ReminderLine>(lines)); }

void ReminderWindow::SetLines(std::vector<ReminderLine> &&lines) {
    // Filling the list is not a selection by the user.
    filling_ = true;
    model_->SetLines(std::move(lines));
    // With no current row, a toggled option changes no line until one is selected.
    reminderList_->setCurrentIndex({});
    filling_ = false;
}

std::vector<ReminderLine> ReminderWindow::Lines() const { return *model_->Lines(); }

void ReminderWindow::ReminderPopUp() {
    // The row count is tested first because Line(0) must not be read from an empty list.
    if (model_->rowCount() == 0 || model_->Line(0).text.empty() || clickedSinceCleared_) return;
    // This sets clickedSinceCleared_ by way of SelectReminderLine, so one pop-up blocks the next
    // until ClearLineClicked is called.
    SelectFirstLine();
    show();
    emit poppedUp();
}

void ReminderWindow::SelectFirstLine() {
    // Setting a row that is already current emits no currentRowChanged, so the selection is
    // handled directly. With no current row, row() is -1 and the other branch lets the signal do
    // it.
    if (reminderList_->currentIndex().row() == 0)
        SelectReminderLine();
    else
        reminderList_->setCurrentIndex(model_->index(0));
    if (model_->Line(0).text.starts_with(kToday)) nextDayOption_->setEnabled(false);
}

void ReminderWindow::BringForward() {
    // The same test as in ReminderPopUp, but here it decides only whether the first line is
    // selected; the window is shown either way, without poppedUp.
    if (model_->rowCount() != 0 && !model_->Line(0).text.empty() && !clickedSinceCleared_) SelectFirstLine();
    // Only the minimized flag is dropped, so a window in another state as well keeps that state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void ReminderWindow::SelectReminderLine() {
    clickedSinceCleared_ = true;
    const QModelIndex current = reminderList_->currentIndex();
    if (!current.isValid()) return;
    const ReminderLine &line = model_->Line(current.row());
    // Any value other than kNextDay and kNoReminder shows as a reminder at every start.
    QRadioButton *option = line.choice == kNextDay      ? nextDayOption_
                           : line.choice == kNoReminder ? noReminderOption_
                                                        : everyBootOption_;
    // If this changes the checked button, SetReminderChoice runs at once on the current row. That
    // row is already the new one, so a row with kNextDay merely gets kNextDay written back; were
    // the old row still current, it would take the new row's choice.
    option->setChecked(true);
    // Set both ways, since the button still has the state the previous line gave it.
    nextDayOption_->setEnabled(!line.text.starts_with(kToday));
}

void ReminderWindow::SetReminderChoice(int choice) {
    const QModelIndex current = reminderList_->currentIndex();
    if (current.isValid()) model_->setData(current, choice, Qt::UserRole);
}

void ReminderWindow::SaveReminderChoices() {
    RecordFates fates;
    // On failure the choices stay in the model, so the user can save again; neither the lines'
    // records nor the listeners are touched.
    if (const auto error = store_.Rewrite(SharedReminderChoicesChange(model_->Lines()), &fates)) {
        TellRewriteFailed(notifier_, this, QStringLiteral("записать выбор"), store_.Path(), *error);
        return;
    }
    // Done before the signal, so the window's own lines already match the written file when
    // receivers run.
    FollowOwnWrite(fates);
    emit recordsRewritten(fates);
}

// Updates the lines in place and emits no model signal, so selection and options stay as they are.
void ReminderWindow::FollowOwnWrite(const RecordFates &fates) { model_->FollowOwnWrite(fates); }

} // namespace pc
