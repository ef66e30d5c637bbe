#include "reminders/reminder_window.h"

#include "app/ui_style.h"
#include "app/user_notifier.h"
#include "reminders/reminder_choices.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace pc {

namespace {

const QString kToday = QStringLiteral("Сегодня");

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

    List1 = Named(new QListWidget(this), "List1");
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
    auto *group = new QButtonGroup(this);
    group->addButton(EveryBoot, kEveryBoot);
    group->addButton(NextDay, kNextDay);
    group->addButton(NoReminder, kNoReminder);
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

    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) SelectReminderLine();
    });
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) SetReminderChoice(id);
    });
    connect(Ok_Button, &QPushButton::clicked, this, &ReminderWindow::SaveReminderChoices);
    connect(Close, &QPushButton::clicked, this, &QWidget::hide);
}

void ReminderWindow::SetLines(const std::vector<ReminderLine> &lines) {
    // Filling the list is not a selection by the user.
    const QSignalBlocker blocker(List1);
    List1->clear();
    for (const ReminderLine &line : lines) {
        auto *item = new QListWidgetItem(QString::fromStdString(line.text), List1);
        item->setData(Qt::UserRole, line.choice);
    }
    List1->setCurrentRow(-1);
}

std::vector<ReminderLine> ReminderWindow::Lines() const {
    std::vector<ReminderLine> lines;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem *item = List1->item(i);
        lines.push_back({item->text().toStdString(), item->data(Qt::UserRole).toInt()});
    }
    return lines;
}

void ReminderWindow::ReminderPopUp() {
    if (List1->count() == 0 || List1->item(0)->text().isEmpty() || ClickYet) return;
    if (List1->currentRow() == 0)
        SelectReminderLine();
    else
        List1->setCurrentRow(0);
    if (List1->item(0)->text().startsWith(kToday)) NextDay->setEnabled(false);
    show();
}

void ReminderWindow::SelectReminderLine() {
    ClickYet = true;
    const QListWidgetItem *item = List1->currentItem();
    if (!item) return;
    const int choice = item->data(Qt::UserRole).toInt();
    (choice == kNextDay ? NextDay : choice == kNoReminder ? NoReminder : EveryBoot)->setChecked(true);
    NextDay->setEnabled(!item->text().startsWith(kToday));
}

void ReminderWindow::SetReminderChoice(int choice) {
    if (QListWidgetItem *item = List1->currentItem()) item->setData(Qt::UserRole, choice);
}

void ReminderWindow::SaveReminderChoices() {
    if (const auto error = RewriteEventFile(memoPath_, ReminderChoicesChange(Lines())))
        TellRewriteFailed(notifier_, QStringLiteral("записать выбор"), memoPath_, *error);
}

} // namespace pc
