#pragma once

#include "calendar/calendar.h"
#include "calendar/year_grid.h"
#include "kit/program_window.h"
#include "reminders/reminder_scan.h"
#include "events/store/event_store.h"

#include <QDate>
#include <QPointer>

#include <filesystem>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace pc {

class ClickableLabel;
class DesktopNotifier;
class EditorWindow;
class YearView;
class ReminderWindow;
class Clock;
class UserNotifier;

// The calendar window: the year as twelve month grids around the year box.
class MainWindow : public ProgramWindow {
    Q_OBJECT

public:
    MainWindow(const Clock &clock, UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent = nullptr);

    // The load step, run before the window is first shown and at every
    // midnight restart.
    void StartUp() { StartUp(std::nullopt); }
    // The same with memo.ini as it was read and scanned while the toolkit
    // started (ReadAndScanAhead); the scan is taken only where it ran on what
    // the window has, and a read that found no file is made again once the
    // default file is written.
    void StartUp(std::optional<StartUpRead> firstRead);
    // The week option of a new window, until a file names one.
    static constexpr WeekOption kStartOption = WeekOption::First;

    // Redraws the grid for the year in the year box.
    void ShowYear();

    // The handlers of the window's controls and timers.
    void StepYear(int delta);
    void ShowCurrentYear();
    void ClockTick();
    void TodayLineTick();
    void CloseMainWindow();
    void ShowDayInfo(int index);
    void ShowEditor();

    // Where the reminders are told beside their window, and from where the
    // user may call them back; none unless set.
    void SetDesktopNotifier(DesktopNotifier *desktop);
    // Brings the reminder window forward, or makes it again with the lines
    // it last popped up with when it was closed.
    void RecallReminders();
    // The context menu of the clock and the today line.
    QMenu *ContextMenu() const { return contextMenu_; }

    WeekOption CheckedWeekOption() const;
    const YearGrid &Grid() const { return grid_; }
    YearView *View() const { return yearView_; }
    const std::filesystem::path &MemoPath() const { return store_.Path(); }
    ReminderWindow *CurrentReminderWindow() const;
    EditorWindow *CurrentEditorWindow() const;

signals:
    // The whole program is to end now.
    void endRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    // ShowYear without showing: the grid redrawn for the year box, which
    // takes back the clamped year; false when the box holds no year.
    bool RedrawGrid(const Highlighter &highlight);
    void Render();
    QColor RoleColor(ColorRole role) const;
    ReminderWindow *MakeReminderWindow();
    void AnnounceReminders();
    // A write of this program's, taken for the file as it stands by every
    // list of reminders that a save may check.
    void FollowOwnWrite(const RecordFates &fates);
    void BuildContextMenu();
    void ShowContextMenu(QWidget *over, const QPoint &at);
    void SetAutostart(bool on);
    QDate Today() const;
    QString TodayText() const;
    QString DescribeDay(int index) const;

    const Clock &clock_;
    UserNotifier &notifier_;
    EventStore store_;
    // One for every redraw after the start-up: it may keep what it read.
    Highlighter fileHighlight_;
    YearGrid grid_;
    int shownYear_ = 0; // the year the grid was last drawn for
    QDate startUpDay_;  // the day the last start-up ran for
    // The week option the last start-up read; nothing when the file had none.
    std::optional<WeekOption> readOption_;
    bool leftJournalTold_ = false; // a journal left as it is, told once
    QPointer<ReminderWindow> reminder_;
    QPointer<EditorWindow> editor_;
    DesktopNotifier *desktop_ = nullptr;
    std::vector<ReminderLine> announced_; // the lines of the last pop-up
    QMenu *contextMenu_ = nullptr;
    QAction *autostartAction_ = nullptr;

    // The controls keep their old objectNames (Label1, Text1, …): tests and
    // screen readers find them by those.
    ClickableLabel *todayLine_ = nullptr;
    QLabel *clockLabel_ = nullptr;
    QGroupBox *yearFrame_ = nullptr;
    QLineEdit *yearBox_ = nullptr;
    QPushButton *backButton_ = nullptr;
    QPushButton *forwardButton_ = nullptr;
    QPushButton *showYearButton_ = nullptr;
    QPushButton *editorButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QPushButton *minimiseButton_ = nullptr;
    QRadioButton *countFromFirstWeek_ = nullptr;
    QRadioButton *countFromFirstFullWeek_ = nullptr;
    QLabel *hintLabel_ = nullptr;
    QLabel *normalColorHolder_ = nullptr;
    QLabel *personalColorHolder_ = nullptr;
    QLabel *nationalColorHolder_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    QTimer *todayLineTimer_ = nullptr;
    // The month grids and the headings beside them.
    YearView *yearView_ = nullptr;
};

} // namespace pc
