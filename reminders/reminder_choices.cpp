#include "reminders/reminder_choices.h"

#include "calendar/number_text.h"
#include "events/event_record.h"
#include "events/line_cursor.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace pc {

namespace {

// The name a list line carries: after ": " up to its last character.
std::string_view NameOf(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || line.size() < colon + 3) return {};
    return line.substr(colon + 2, line.size() - (colon + 2) - 1);
}

// Positions in the list found by a key of a kind (a section) and a text, in
// one flat table whatever the list's size: a map of nodes would allocate per
// listed line, and a million of them would weigh more than the file.
class ListIndex {
public:
    using Key = std::pair<int, std::string_view>;
    using KeyOf = std::function<Key(std::size_t position)>;

    ListIndex(std::size_t count, KeyOf keyOf)
        : keyOf_(std::move(keyOf)), slots_(std::bit_ceil(2 * count + 2), kFree), found_(slots_.size(), false) {}

    // Makes the position the key's entry, in place of any before it.
    void put(std::size_t position) { slots_[slot(keyOf_(position))] = static_cast<std::uint32_t>(position); }

    // The position entered last for the key, if any.
    std::optional<std::size_t> find(const Key &key) const {
        const std::uint32_t at = slots_[slot(key)];
        return at == kFree ? std::nullopt : std::optional<std::size_t>(at);
    }

    // Marks the key as seen; false when it has no entry.
    bool mark(const Key &key) {
        const std::size_t s = slot(key);
        if (slots_[s] == kFree) return false;
        found_[s] = true;
        return true;
    }
    bool marked(std::size_t position) const { return found_[slot(keyOf_(position))]; }

private:
    static constexpr std::uint32_t kFree = UINT32_MAX;

    // The key's slot, or the free one where it would go.
    std::size_t slot(const Key &key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = (std::hash<std::string_view>{}(key.second) ^ static_cast<std::size_t>(key.first)) & mask;
        while (slots_[s] != kFree && keyOf_(slots_[s]) != key) s = (s + 1) & mask;
        return s;
    }

    KeyOf keyOf_;
    std::vector<std::uint32_t> slots_;
    std::vector<bool> found_;
};

// Days-left lines of the personal section end in "!"; every other line in ".".
int KindOf(const std::string &text) { return text.back() == '!' ? 1 : text.back() == '.' ? 0 : -1; }

struct SaveState {
    explicit SaveState(std::shared_ptr<const std::vector<ReminderLine>> lines)
        : list(std::move(lines)), used(UsedLines(*list)),
          byName(used, [this](std::size_t i) { return ListIndex::Key{KindOf((*list)[i].text), NameOf((*list)[i].text)}; }),
          byRecord(used, [this](std::size_t i) { return ListIndex::Key{(*list)[i].section, (*list)[i].eventLine}; }) {
        for (std::size_t i = 0; i < used; ++i) {
            const ReminderLine &listed = (*list)[i];
            if (listed.section != kNoSection) byRecord.put(i);
            if (KindOf(listed.text) < 0) continue;
            // A today line has no count to step down from: it decides nothing.
            if (listed.choice == kNextDay && !DaysOf(listed)) continue;
            byName.put(i); // the last listed line of a name decides
        }
    }

    // The list up to its first empty line, which ends it.
    static std::size_t UsedLines(const std::vector<ReminderLine> &list) {
        std::size_t used = 0;
        while (used < list.size() && !list[used].text.empty()) ++used;
        return used;
    }

    static std::optional<long long> DaysOf(const ReminderLine &listed) {
        return ParseWholeNumber(std::string_view(listed.text).substr(0, listed.text.find(' ')));
    }

    std::shared_ptr<const std::vector<ReminderLine>> list;
    std::size_t used;
    ListIndex byName;
    ListIndex byRecord;
    bool isPersonal = false;
    bool inSection = false;
};

void Rebuild(const SaveState &state, const std::string &line, std::vector<std::string> &out) {
    const EventFields fields = SplitEventLine(line, state.isPersonal);
    const auto decides = state.byName.find({state.isPersonal ? 1 : 0, fields.Name});
    if (!decides) {
        out.push_back(line);
        return;
    }
    const ReminderLine &listed = (*state.list)[*decides];
    EventRecord rebuilt = CopyFields(fields);
    if (listed.choice == kNextDay)
        rebuilt.Lead = std::to_string(*SaveState::DaysOf(listed) - 1);
    else if (listed.choice != kEveryBoot)
        rebuilt.Lead.clear();
    out.push_back(BuildEventLine(rebuilt, state.isPersonal));
}

// Marks every record line of the sections the scan reads, found as it finds
// them: the first two lines beginning with "[" that follow an end line (or
// the file's start) open them, and an end line closes each.
void MarkRecords(ListIndex &records, const std::vector<std::string> &lines) {
    LineCursor file(lines);
    for (int section = 0; section < 2; ++section) {
        while (!file.current().starts_with('['))
            if (!file.next()) return;
        while (file.next() && !file.current().starts_with("End"))
            if (!file.current().starts_with('\'')) records.mark({section, file.current()});
        if (!file.current().starts_with("End")) return; // the file ended inside the section
    }
}

// True when every record the list was made from stands in its section as the
// scan read it.
bool RecordsStand(SaveState &state, const std::vector<std::string> &lines) {
    MarkRecords(state.byRecord, lines);
    for (std::size_t i = 0; i < state.used; ++i)
        if ((*state.list)[i].section != kNoSection && !state.byRecord.marked(i)) return false;
    return true;
}

} // namespace

LineChange ReminderChoicesChange(std::vector<ReminderLine> list) {
    return ReminderChoicesChange(std::make_shared<const std::vector<ReminderLine>>(std::move(list)));
}

LineChange ReminderChoicesChange(std::shared_ptr<const std::vector<ReminderLine>> list) {
    auto state = std::make_shared<SaveState>(std::move(list));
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
        if (state->inSection && !line.starts_with('\''))
            Rebuild(*state, line, out);
        else
            out.push_back(line);
    };
    change.applies = [state](const std::vector<std::string> &lines) { return RecordsStand(*state, lines); };
    return change;
}

} // namespace pc
