#pragma once

#include "kit/program_window.h"
#include "reminders/reminder_scan.h"

#include <filesystem>
#include <vector>

class QListView;
class QPushButton;
class QRadioButton;

namespace pc {

class ReminderListModel;
class UserNotifier;

// Lists the reminders of the day; for each the user chooses whether to be
// reminded at every start, tomorrow, or no more, and saves the choices.
class ReminderWindow : public ProgramWindow {
    Q_OBJECT

public:
    ReminderWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent = nullptr);

    // Set once a line has been selected since it was last cleared; the window
    // pops up only while it is clear.
    bool ClickYet = false;

    // Empties the list and fills it with the lines of a scan, each with its choice.
    void SetLines(const std::vector<ReminderLine> &lines);
    void SetLines(std::vector<ReminderLine> &&lines);
    std::vector<ReminderLine> Lines() const;

    void ReminderPopUp();
    void SelectReminderLine();
    void SetReminderChoice(int choice);
    void SaveReminderChoices();

private:
    UserNotifier &notifier_;
    std::filesystem::path memoPath_;

    // The rows of List1, made only as it shows them.
    ReminderListModel *model_ = nullptr;
    bool filling_ = false;

    QListView *List1 = nullptr;
    QRadioButton *EveryBoot = nullptr;
    QRadioButton *NextDay = nullptr;
    QRadioButton *NoReminder = nullptr;
    QPushButton *Ok_Button = nullptr;
    QPushButton *Close = nullptr;
};

} // namespace pc
