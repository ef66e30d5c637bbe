// One of the two programs of test_two_writers: makes the changes the windows
// make, one after another, on the memo.ini it is given, and prints what each
// returned and what the file must hold of its own events afterwards.
//
//   race_writer MEMO TAG ROUNDS PAUSE [ensure]
//
// It starts once its standard input ends, so that both begin together. Each
// round adds an event named "TAG <round>" (personal and national in turn)
// and stores the week option, as closing the main window does; every few
// rounds it also saves, deletes or sets the lead of one of its own events.
// After each change it pauses PAUSE microseconds: a program writes at a
// person's pace, not back to back, and a writer waiting for the lock, which
// looks again every few milliseconds, would hardly ever find the gap between
// rewrites that follow each other at once.
// Output, one line each: "ok KIND NS" (CLOCK_MONOTONIC once it returned), "fail KIND CODE OPERATION" (the error
// returned), "ensure N" (EnsureEventFile's result), then "keep p|n LINE" for
// every line of its own the file must hold in that section, "gone LINE" for
// every one it must not, and "done".

#include "editor/event_edit.h"
#include "events/store/event_file.h"
#include "events/store/rewrite.h"
#include "events/week_option_change.h"
#include "reminders/reminder_choices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace pc;
using namespace std::string_literals;

namespace {

struct Own {
    bool personal = false;
    std::string name;
    int day = 1;
    int month = 1;
    std::string lead;
    std::string line() const {
        return name + "," + std::to_string(day) + "," + std::to_string(month) + (personal ? ",1980," : ",") + lead;
    }
};

std::string out;

// The same clock in both programs: the test orders their changes by it.
timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

long pauseNs = 0;

// Notes what a change returned, then pauses; true when it was made.
bool Report(const char *kind, const std::optional<FileError> &error) {
    const timespec now = Now();
    if (error)
        out += "fail "s + kind + " " + std::to_string(error->code) + " " + error->operation + "\n";
    else
        out += "ok "s + kind + " " + std::to_string(now.tv_sec * 1'000'000'000LL + now.tv_nsec) + "\n";
    const timespec pause{time_t(pauseNs / 1'000'000'000), pauseNs % 1'000'000'000};
    ::nanosleep(&pause, nullptr);
    return !error;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5 && argc != 6) return 2;
    const std::string memo = argv[1];
    const std::string tag = argv[2];
    const int rounds = std::atoi(argv[3]);
    pauseNs = std::atol(argv[4]) * 1000;
    const bool ensure = argc == 6 && std::string(argv[5]) == "ensure";

    char byte;
    while (::read(0, &byte, 1) > 0) {}

    if (ensure) out += "ensure " + std::to_string(int(EnsureEventFile(memo))) + "\n";

    std::vector<Own> live;
    std::vector<std::string> gone;
    for (int i = 0; i < rounds; ++i) {
        Own own{i % 2 == 0, tag + " " + std::to_string(i), i % 28 + 1, i % 12 + 1, std::to_string(i % 30 + 1)};
        bool added = false;
        std::optional<FileError> addError = RewriteEventFile(memo, AddEventChange(own.personal, own.line(), added));
        if (!addError && !added) addError = FileError{"no section header", 0};
        if (Report("add", addError))
            live.push_back(own);
        else
            gone.push_back(own.line());

        if (!live.empty() && i % 5 == 4) { // the editor's Save: another day
            Own &saved = live[std::size_t(i) % live.size()];
            Own changed = saved;
            changed.day = saved.day % 28 + 1;
            const LineChange save = ReplaceEventChange(saved.name, saved.personal, changed.line());
            if (Report("save", RewriteEventFile(memo, save))) {
                gone.push_back(saved.line());
                saved = changed;
            } else {
                gone.push_back(changed.line());
            }
        }
        if (!live.empty() && i % 7 == 6) { // the editor's Delete
            const std::size_t at = std::size_t(i) % live.size();
            if (Report("delete", RewriteEventFile(memo, DeleteEventChange(live[at].name, live[at].personal)))) {
                gone.push_back(live[at].line());
                live.erase(live.begin() + long(at));
            }
        }
        if (!live.empty() && i % 11 == 10) { // the reminder window: remind again the day before
            Own &reminded = live[std::size_t(i) % live.size()];
            Own changed = reminded;
            changed.lead = "9";
            const std::string text = "10 дней до: " + reminded.name + (reminded.personal ? "!" : ".");
            if (Report("remind", RewriteEventFile(memo, ReminderChoicesChange({{text, kNextDay}})))) {
                if (changed.lead != reminded.lead) gone.push_back(reminded.line());
                reminded = changed;
            } else if (changed.lead != reminded.lead) {
                gone.push_back(changed.line());
            }
        }
        Report("close", RewriteEventFile(memo, WeekOptionChange(i % 2 ? WeekOption::Full : WeekOption::First)));
    }

    for (const Own &own : live) out += "keep "s + (own.personal ? "p " : "n ") + own.line() + "\n";
    for (const std::string &line : gone)
        if (std::none_of(live.begin(), live.end(), [&](const Own &own) { return own.line() == line; }))
            out += "gone " + line + "\n";
    out += "done\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
