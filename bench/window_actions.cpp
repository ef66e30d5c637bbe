// The whole program's windows on the worst files the read bounds let in
// (bench/event_generator.h, WorstFile), timed as the user meets them: the
// main window from its construction until it is on screen, the reminder
// window's pop-up at the first tick, a step of the year, a click on a day,
// the reminder Save, the editor opened on its national section and its
// Save, Delete and Add. Each action runs --runs times; the median and the
// slowest are printed, then the process's peak RSS (getrusage).
//
//   build-bench/bench/make_worst reminded /tmp/reminded.ini
//   build-bench/bench/window_actions /tmp/reminded.ini [runs]
//
// The file is copied to a scratch folder first, so the run changes nothing
// of it, and it is made by another process, so the peak is the program's own.
//
// The offscreen platform paints as on a desktop, without the copy to the
// screen; messages go to a counting notifier instead of message boxes.

#include "app/main_window.h"
#include "editor/window/editor_window.h"
#include "events/store/event_file.h"
#include "kit/program_style.h"
#include "kit/user_notifier.h"
#include "reminders/window/reminder_window.h"
#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the messages and keeps the last few: a click on a day of a million
// events tells a million of them, one box each, which the program never holds at once.
class CountingNotifier final : public pc::UserNotifier {
public:
    void Tell(const QString &text, const QString &title, QWidget *) override {
        ++count;
        if (kept.size() < 4) kept << qMakePair(title, text.left(200));
    }
    void clear() {
        count = 0;
        kept.clear();
    }
    long count = 0;
    QList<QPair<QString, QString>> kept;
};

std::map<std::string, std::vector<double>> timings;
std::vector<std::string> order;

// Runs the action and lets Qt deliver what it posted, its repaints included.
void Time(const std::string &name, const std::function<void()> &action) {
    QElapsedTimer timer;
    timer.start();
    action();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (!timings.count(name)) order.push_back(name);
    timings[name].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (std::getenv("PC_BENCH_VERBOSE")) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "%s: %.1f ms, peak so far %ld MiB\n", name.c_str(), timings[name].back(),
                     usage.ru_maxrss / 1024);
    }
}

void WaitExposed(QWidget *widget) {
    for (int i = 0; i < 1000 && !(widget->windowHandle() && widget->windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
}

int Fail(const char *what) {
    std::fprintf(stderr, "window_actions: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pc::ApplyProgramLook(app);
    if (argc < 2) return Fail("usage: window_actions memo.ini [runs]");
    const std::string kind = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir folder;
    const std::filesystem::path memo = folder.filePath(QString::fromLatin1(pc::kEventFileName)).toStdString();
    std::error_code error;
    if (!std::filesystem::copy_file(kind, memo, error)) return Fail("cannot copy the file");

    FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(12, 0))};
    CountingNotifier notifier;
    std::unique_ptr<pc::MainWindow> window;
    for (int run = 0; run < runs; ++run) {
        window.reset();
        Time("start-up to shown", [&] {
            window = std::make_unique<pc::MainWindow>(clock, notifier, memo);
            window->StartUp();
            window->show();
            WaitExposed(window.get());
        });
        for (QTimer *timer : window->findChildren<QTimer *>()) timer->stop();
        Time("reminder pop-up (first tick)", [&] {
            window->ClockTick();
            if (window->CurrentReminderWindow()) WaitExposed(window->CurrentReminderWindow());
        });
    }
    if (notifier.count) return Fail("the start-up told something");

    int cell = -1;
    for (int k = pc::YearGrid::kCellsPerMonth * 5; k < pc::YearGrid::kCellsPerMonth * 6; ++k)
        if (window->Grid().days[k].text == "16") cell = k;
    for (int run = 0; run < runs; ++run) {
        Time("year step", [&] { window->StepYear(+1); });
        window->StepYear(-1); // back to the year of the day clicked
        Time("click on a day", [&] { window->ShowDayInfo(cell); });
    }
    const long dayMessages = notifier.count / runs;
    notifier.clear();

    if (pc::ReminderWindow *reminder = window->CurrentReminderWindow()) {
        for (int run = 0; run < runs; ++run) Time("reminder Save", [&] { reminder->SaveReminderChoices(); });
        if (notifier.count) return Fail("the reminder Save failed");
    }

    pc::EditorWindow *editor = nullptr;
    Time("editor opened, national listed", [&] {
        window->ShowEditor();
        editor = window->CurrentEditorWindow();
        editor->findChild<QRadioButton *>("National")->click();
        WaitExposed(editor);
    });
    auto *combo = editor->findChild<QComboBox *>("Combo1");
    if (!combo || combo->count() == 0) return Fail("the editor lists nothing");
    // Each round leaves the file as it was: the first record saved as it
    // stands, a new event added (the worst files leave room for one line)
    // and deleted again.
    const QString name = combo->itemText(0);
    const QString added = QStringLiteral("Новое событие");
    for (int run = 0; run < runs; ++run) {
        combo->setCurrentIndex(0);
        editor->LoadChosenEvent(name);
        Time("editor Save", [&] { editor->SaveEvent(); });
        combo->setEditText(added);
        editor->findChild<QLineEdit *>("DateTxt")->setText("16");
        editor->findChild<QLineEdit *>("MonthTxt")->setText("6");
        editor->findChild<QLineEdit *>("Remind")->setText("9");
        Time("editor Add", [&] { editor->AddEvent(); });
        combo->setEditText(added);
        editor->LoadChosenEvent(added);
        Time("editor Delete", [&] { editor->DeleteEvent(); });
    }
    // The editor cannot take a name longer than its line edit holds: refused, and so told.
    for (const auto &[title, text] : notifier.kept) std::printf("told: %s: %s\n", qPrintable(title), qPrintable(text));

    std::printf("%-32s %10s %10s  (%d runs, file %s)\n", "action", "median ms", "max ms", runs, kind.c_str());
    for (const std::string &action : order) {
        std::vector<double> &t = timings[action];
        std::sort(t.begin(), t.end());
        std::printf("%-32s %10.1f %10.1f\n", action.c_str(), t[t.size() / 2], t.back());
    }
    std::printf("a click on the day told %ld messages\n", dayMessages);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.0f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
