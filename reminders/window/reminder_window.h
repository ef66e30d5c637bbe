#pragma once

#include "events/store/event_store.h"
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

    // Whether a line has been selected since the mark was last cleared; the
    // window pops up only while it is clear.
    bool LineClickedSinceCleared() const { return clickedSinceCleared_; }
    // Clears the mark, as the midnight restart does, so the window pops up again.
    void ClearLineClicked() { clickedSinceCleared_ = false; }

    // Empties the list and fills it with the lines of a scan, each with its choice.
    void SetLines(const std::vector<ReminderLine> &lines);
    void SetLines(std::vector<ReminderLine> &&lines);
    std::vector<ReminderLine> Lines() const;

    void ReminderPopUp();
    // Shows the window, restored, in front, as a click on its desktop
    // notification asks; a window made again pops up with its first line.
    void BringForward();
    void SelectReminderLine();
    void SetReminderChoice(int choice);
    void SaveReminderChoices();
    // Takes a write of this program for the file as it now stands: Save
    // refuses only what another program changed since.
    void FollowOwnWrite(const RecordFates &fates);

signals:
    // The window popped up by itself: the lines are due to be seen.
    void poppedUp();
    // Save wrote the choices: what it made of the records.
    void recordsRewritten(const RecordFates &fates);

private:
    void SelectFirstLine();

    UserNotifier &notifier_;
    EventStore store_;

    // The rows of reminderList_, made only as it shows them.
    ReminderListModel *model_ = nullptr;
    bool filling_ = false;
    bool clickedSinceCleared_ = false;

    // The controls keep their old objectNames (List1, EveryBoot, …): tests
    // and screen readers find them by those.
    QListView *reminderList_ = nullptr;
    QRadioButton *everyBootOption_ = nullptr;
    QRadioButton *nextDayOption_ = nullptr;
    QRadioButton *noReminderOption_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
};

} // namespace pc
