#include "reminders/reminder_choices.h"

#include "calendar/number_text.h"
#include "events/event_record.h"

#include <memory>

namespace pc {

namespace {

// The name a list line carries: after ": " up to its last character.
std::string NameOf(const std::string &line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() < colon + 3) return {};
    return line.substr(colon + 2, line.size() - (colon + 2) - 1);
}

struct SaveState {
    std::vector<ReminderLine> list;
    bool isPersonal = false;
    bool inSection = false;
};

std::string Rebuild(const SaveState &state, const std::string &line) {
    const EventRecord record = ParseEventLine(line, state.isPersonal);
    std::string result = line;
    for (const ReminderLine &listed : state.list) {
        if (listed.text.empty()) break;
        const std::string name = NameOf(listed.text);
        if (name != record.Name) continue;
        EventRecord rebuilt = record;
        if (listed.choice == kNextDay) {
            const auto days = ParseWholeNumber(listed.text.substr(0, listed.text.find(' ')));
            if (!days) continue; // a today line has no count to step down from
            rebuilt.Lead = std::to_string(*days - 1);
        } else if (listed.choice != kEveryBoot) {
            rebuilt.Lead.clear();
        }
        // Days-left lines of the personal section end in "!"; every other line in ".".
        const char last = listed.text.back();
        if ((last == '!' && state.isPersonal) || (last == '.' && !state.isPersonal))
            result = BuildEventLine(rebuilt, state.isPersonal);
    }
    return result;
}

} // namespace

LineChange ReminderChoicesChange(std::vector<ReminderLine> list) {
    auto state = std::make_shared<SaveState>();
    state->list = std::move(list);
    LineChange change;
    change.each = [state](const std::string &line, std::vector<std::string> &out) {
        if (line == "[national]" || line == "[personal]") {
            state->isPersonal = line == "[personal]";
            state->inSection = true;
            out.push_back(line);
            return;
        }
        // As for the readers, a line beginning with "[" inside a section is a
        // record, an event whose name begins so; only an end line or the
        // [week] header ends the section.
        if (line == "[week]" || line.starts_with("End")) state->inSection = false;
        const bool eventLine = state->inSection && !line.starts_with('\'');
        out.push_back(eventLine ? Rebuild(*state, line) : line);
    };
    return change;
}

} // namespace pc
