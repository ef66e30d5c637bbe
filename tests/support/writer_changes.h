#pragma once

#include "editor/event_edit.h"
#include "events/store/event_file.h"
#include "events/store/rewrite.h"
#include "events/week_option_change.h"
#include "reminders/reminder_choices.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc::test {

// A calendar as users keep it: the default holidays, personal dates, remarks
// in both sections and right after an event that the writers change.
inline const std::vector<std::string> &WriterFixture() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l(DefaultEventLines().begin(),
                                   DefaultEventLines().begin() + 8); // header, "[national]"
        l.insert(l.end(), {"Новый Год,1,1,7",
                           "Похмелье после Нового Года,2,1,",
                           "Рождество,7,1,7",
                           "'в 2025 выходной",
                           "Международный женский день,8,3,7",
                           "День солидарности трудящихся,1,5,10",
                           "День Великой Победы,9,5,7",
                           "День Конституции,12,12,7",
                           "End [national]",
                           " ",
                           "[personal]",
                           "День рождения бабушки,23,8,1941,15",
                           "Свадьба,3,1,2001,10",
                           "'годовщины",
                           "Юбилей друга,5,1,1975,30",
                           "End [personal]",
                           " ",
                           "[week]",
                           "First",
                           "End [week]"});
        return l;
    }();
    return lines;
}

// The fixture grown by `extra` personal dates "<name><i>,<day>,<month>,<year>,",
// the years running through `years` years from firstYear.
inline std::vector<std::string> WriterFixtureWith(int extra, const std::string &name, int firstYear, int years) {
    std::vector<std::string> lines = WriterFixture();
    std::vector<std::string> more;
    for (int i = 0; i < extra; ++i)
        more.push_back(name + std::to_string(i) + "," + std::to_string(i % 28 + 1) + "," + std::to_string(i % 12 + 1) +
                       "," + std::to_string(firstYear + i % years) + ",");
    lines.insert(std::find(lines.begin(), lines.end(), "End [personal]"), more.begin(), more.end());
    return lines;
}

inline std::string WriterFixtureBytes() { return *EncodeEventLines(WriterFixture()); }

// What the start-up scan lists for the fixture on 1 January 2025.
inline const Date kFixtureToday{2025, 1, 1};
inline const std::vector<std::string> kFixtureReminders{"Сегодня: Новый Год.", "6 дней до: Рождество.",
                                                        "2 дней до: Свадьба!", "4 дней до: Юбилей друга!"};

enum class Writer { Closing, ReminderSave, EditorSave, EditorAdd, EditorDelete };
inline constexpr Writer kWriters[] = {Writer::Closing, Writer::ReminderSave, Writer::EditorSave, Writer::EditorAdd,
                                      Writer::EditorDelete};

inline const char *WriterName(Writer writer) {
    switch (writer) {
    case Writer::Closing: return "closing";
    case Writer::ReminderSave: return "reminder save";
    case Writer::EditorSave: return "editor save";
    case Writer::EditorAdd: return "editor add";
    case Writer::EditorDelete: return "editor delete";
    }
    return "?";
}

// Add reports through a flag that has to outlive the rewrite; it lives with the change.
inline LineChange AddChange(bool isPersonal, std::string line) {
    auto added = std::make_shared<bool>(false);
    LineChange inner = AddEventChange(isPersonal, std::move(line), *added);
    return {[inner, added](std::string_view l, std::vector<std::string> &out) { inner.each(l, out); }, inner.atEnd};
}

// The change a writer makes to the fixture (forth), and one that brings its
// result back to the fixture byte for byte (back). Changes keep state while
// they run, so each rewrite gets a fresh one.
inline LineChange WriterChange(Writer writer, bool forth = true) {
    switch (writer) {
    case Writer::Closing: return WeekOptionChange(forth ? WeekOption::Full : WeekOption::First);
    case Writer::ReminderSave:
        // Tomorrow for Christmas and the friend, no more for the wedding.
        if (forth)
            return ReminderChoicesChange({{kFixtureReminders[0], kEveryBoot},
                                          {kFixtureReminders[1], kNextDay},
                                          {kFixtureReminders[2], kNoReminder},
                                          {kFixtureReminders[3], kNextDay}});
        return ReminderChoicesChange({{"8 дней до: Рождество.", kNextDay},
                                      {"11 дней до: Свадьба!", kNextDay},
                                      {"31 дней до: Юбилей друга!", kNextDay}});
    case Writer::EditorSave:
        return ReplaceEventChange("Рождество", false, forth ? "Рождество,8,1,7" : "Рождество,7,1,7");
    case Writer::EditorAdd:
        return forth ? AddChange(true, "Новая дата,1,2,2000,5") : DeleteEventChange("Новая дата", true);
    case Writer::EditorDelete:
        return forth ? DeleteEventChange("День рождения бабушки", true)
                     : AddChange(true, "День рождения бабушки,23,8,1941,15");
    }
    return {};
}

} // namespace pc::test
