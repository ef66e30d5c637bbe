#pragma once

#include "editor/event_edit.h"
#include "editor/window/name_list_model.h"
#include "events/event_record.h"
#include "events/store/event_store.h"
#include "events/text_format.h"
#include "kit/program_window.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pc {

struct FileError;
class UserNotifier;

// Browses the events of one section of memo.ini at a time and saves, adds and
// deletes them. Made afresh each time it is opened; the close box discards it.
class EditorWindow : public ProgramWindow {
    Q_OBJECT

public:
    // Runs the opening steps: the personal section listed, no event chosen.
    EditorWindow(UserNotifier &notifier, std::filesystem::path memoPath, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // The entry check of Save and Add, for the section selected now.
    bool DateCheck(const QString &day, const QString &month, const QString &year, const QString &lead) const;

    // The name of the event last chosen from the list; empty when none is.
    const QString &ChosenName() const { return chosenName_; }

    // The handlers of the window's controls.
    void SelectSection();
    void ListSection();
    void LoadChosenEvent(const QString &name);
    void SaveEvent();
    void AddEvent();
    void DeleteEvent();

signals:
    // After every save, add or delete attempt, refused or not: the calendar
    // is to be drawn again from the file.
    void editAttempted();
    // After every write that succeeded: what it made of the records.
    void recordsRewritten(const RecordFates &fates);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void OpeningSteps();
    bool IsPersonal() const;
    EventRecord Entry() const;
    // Applies the leading-zero rule to the boxes and gives the line to write, if any.
    std::optional<std::string> CheckedEntryLine();
    void Refuse();
    // The end of every save, add or delete attempt: the refusal or the write's
    // failure told, else the section listed again; then the chosen event
    // forgotten and editAttempted emitted.
    void EndEditAttempt(bool refused, const std::optional<FileError> &error, const QString &what,
                        const RecordFates &fates = {});
    void ClearFields();
    // Lists the names in nameBox_, none of them chosen.
    void ShowNames(NameBuffer names);

    UserNotifier &notifier_;
    EventStore store_;
    QString chosenName_;
    bool chosenPersonal_ = true;     // the section chosenName_ was chosen in
    ChosenEventSearch chosenLoaded_; // the chosen event as it was loaded
    // The file's format as last read: what an entry is checked against.
    TextFormat format_;

    // The controls keep their old objectNames (Personal, Combo1, DateTxt, …):
    // tests and screen readers find them by those.
    QRadioButton *personalOption_ = nullptr;
    QRadioButton *nationalOption_ = nullptr;
    QGroupBox *nameFrame_ = nullptr;
    QComboBox *nameBox_ = nullptr;
    QGroupBox *dayFrame_ = nullptr;
    QLineEdit *dayBox_ = nullptr;
    QGroupBox *monthFrame_ = nullptr;
    QLineEdit *monthBox_ = nullptr;
    QGroupBox *yearFrame_ = nullptr;
    QLineEdit *yearBox_ = nullptr;
    QLabel *leadLabel_ = nullptr;
    QLineEdit *leadBox_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *deleteButton_ = nullptr;
    QLabel *lastLineLabel_ = nullptr;
};

} // namespace pc
