#include "reminders/reminder_choices.h"

#include "calendar/number_text.h"
#include "events/event_record.h"
#include "events/section_walk.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
// listed line, and a million of them would weigh more than the file. Each
// slot keeps its key's hash, so that a probe reads the list only on a match;
// the table is at most two thirds full.
class ListIndex {
public:
    using Key = std::pair<int, std::string_view>;
    using KeyOf = std::function<Key(std::size_t position)>;

    ListIndex(std::size_t count, KeyOf keyOf)
        : keyOf_(std::move(keyOf)), slots_(std::bit_ceil(count + count / 2 + 2), Slot{kFree, 0}) {}

    // Makes the position the key's entry, in place of any before it.
    void Put(std::size_t position) {
        const Key key = keyOf_(position);
        const std::uint32_t hash = HashOf(key);
        slots_[SlotOf(key, hash)] = {static_cast<std::uint32_t>(position), hash};
    }

    // The position entered last for the key, if any.
    std::optional<std::size_t> Find(const Key &key) const {
        const std::uint32_t at = slots_[SlotOf(key, HashOf(key))].position;
        return at == kFree ? std::nullopt : std::optional<std::size_t>(at);
    }

private:
    static constexpr std::uint32_t kFree = UINT32_MAX;
    struct Slot {
        std::uint32_t position;
        std::uint32_t hash;
    };

    static std::uint32_t HashOf(const Key &key) {
        const std::size_t hash = std::hash<std::string_view>{}(key.second) * 31 + static_cast<std::size_t>(key.first);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    // The key's slot, or the free one where it would go.
    std::size_t SlotOf(const Key &key, std::uint32_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t found = hash & mask;
        while (slots_[found].position != kFree && (slots_[found].hash != hash || keyOf_(slots_[found].position) != key))
            found = (found + 1) & mask;
        return found;
    }

    KeyOf keyOf_;
    std::vector<Slot> slots_;
};

// Days-left lines of the personal section end in "!"; every other line in ".".
int KindOf(const std::string &text) { return text.back() == '!' ? 1 : text.back() == '.' ? 0 : -1; }

struct SaveState {
    explicit SaveState(std::shared_ptr<const std::vector<ReminderLine>> lines)
        : list(std::move(lines)), used(UsedLines(*list)), byName(used, [this](std::size_t i) {
              return ListIndex::Key{KindOf((*list)[i].text), NameOf((*list)[i].text)};
          }) {
        for (std::size_t i = 0; i < used; ++i) {
            const ReminderLine &listed = (*list)[i];
            if (KindOf(listed.text) < 0) continue;
            // A today line has no count to step down from: it decides nothing.
            if (listed.choice == kNextDay && !DaysOf(listed)) continue;
            byName.Put(i); // the last listed line of a name decides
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
    bool isPersonal = false;
    bool inSection = false;
};

void Rebuild(const SaveState &state, std::string_view line, std::vector<std::string> &out) {
    const EventFields fields = SplitEventLine(line, state.isPersonal);
    const auto decides = state.byName.Find({state.isPersonal ? 1 : 0, fields.Name});
    if (!decides) {
        out.emplace_back(line);
        return;
    }
    const ReminderLine &listed = (*state.list)[*decides];
    std::string lead(fields.Lead);
    if (listed.choice == kNextDay)
        lead = std::to_string(*SaveState::DaysOf(listed) - 1);
    else if (listed.choice != kEveryBoot)
        lead.clear();
    // BuildEventLine's line, made from the views: a name of megabytes is copied once.
    std::string rebuilt;
    rebuilt.reserve(line.size() + lead.size() + 5);
    for (const std::string_view field : {fields.Name, fields.Day, fields.Month}) rebuilt.append(field).push_back(',');
    if (state.isPersonal) rebuilt.append(fields.Year).push_back(',');
    out.push_back(std::move(rebuilt.append(lead)));
}

// The record lines of the sections the scan reads, found as it finds them.
template <typename Step> void ForEachRecord(const std::vector<std::string_view> &lines, Step step) {
    // The lines alone: the check hashes them and needs no fields.
    WalkRecordLines(lines, [&step](std::string_view line, int section, bool) {
        step(section, line);
        return true;
    });
}

// The records of the file by section and line hash, in one flat table of
// keys: a zero slot is free, and a key that would be zero is taken as one
// (one more of the negligible collisions of EventLineHash).
class RecordSet {
public:
    explicit RecordSet(std::size_t count) : slots_(std::bit_ceil(count + count / 2 + 2), 0) {}

    void Put(int section, std::uint64_t lineHash) {
        slots_[SlotOf(KeyOf(section, lineHash))] = KeyOf(section, lineHash);
    }
    bool Holds(int section, std::uint64_t lineHash) const { return slots_[SlotOf(KeyOf(section, lineHash))] != 0; }

private:
    static std::uint64_t KeyOf(int section, std::uint64_t lineHash) {
        const std::uint64_t key = section == 1 ? lineHash ^ 0x9E3779B97F4A7C15ULL : lineHash;
        return key == 0 ? 1 : key;
    }

    // The key's slot, or the free one where it would go.
    std::size_t SlotOf(std::uint64_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = static_cast<std::size_t>(key ^ (key >> 29)) & mask;
        while (slots_[s] != 0 && slots_[s] != key) s = (s + 1) & mask;
        return s;
    }

    std::vector<std::uint64_t> slots_;
};

// True when every record the list was made from stands in its section as the
// scan read it, lines compared by their hashes. A scan lists in file order,
// so the list's records are first looked for in that order, in one pass side
// by side with the file; only a list in another order (lines moved meanwhile,
// or a list made otherwise) needs the table of what the file holds.
bool RecordsStand(const SaveState &state, const std::vector<std::string_view> &lines) {
    const std::vector<ReminderLine> &list = *state.list;
    std::size_t next = 0;
    const auto skipUnscanned = [&] {
        while (next < state.used && list[next].section == kNoSection) ++next;
    };
    skipUnscanned();
    ForEachRecord(lines, [&](int section, std::string_view line) {
        if (next == state.used || list[next].section != section) return;
        const std::uint64_t hash = EventLineHash(line);
        while (next < state.used && list[next].section == section && list[next].eventLineHash == hash) {
            ++next;
            skipUnscanned();
        }
    });
    if (next == state.used) return true;

    std::size_t records = 0;
    ForEachRecord(lines, [&records](int, std::string_view) { ++records; });
    RecordSet held(records);
    ForEachRecord(lines, [&held](int section, std::string_view line) { held.Put(section, EventLineHash(line)); });
    for (std::size_t i = next; i < state.used; ++i)
        if (list[i].section != kNoSection && !held.Holds(list[i].section, list[i].eventLineHash)) return false;
    return true;
}

} // namespace

void FollowOwnWrite(std::vector<ReminderLine> &list, const RecordFates &fates) {
    if (fates.empty()) return;
    std::unordered_map<std::uint64_t, const RecordFate *> bySection[2];
    for (const RecordFate &fate : fates)
        if (fate.section == 0 || fate.section == 1) bySection[fate.section].emplace(fate.before, &fate);
    for (ReminderLine &line : list) {
        if (line.section != 0 && line.section != 1) continue;
        const auto found = bySection[line.section].find(line.eventLineHash);
        if (found == bySection[line.section].end()) continue;
        if (found->second->after)
            line.eventLineHash = *found->second->after;
        else
            line.section = kNoSection;
    }
}

LineChange ReminderChoicesChange(std::vector<ReminderLine> list) {
    return SharedReminderChoicesChange(std::make_shared<const std::vector<ReminderLine>>(std::move(list)));
}

LineChange SharedReminderChoicesChange(std::shared_ptr<const std::vector<ReminderLine>> list) {
    auto state = std::make_shared<SaveState>(std::move(list));
    LineChange change;
    change.each = [state](std::string_view line, std::vector<std::string> &out) {
        if (line == "[national]" || line == "[personal]") {
            state->isPersonal = line == "[personal]";
            state->inSection = true;
            out.emplace_back(line);
            return;
        }
        // As for the readers, a line beginning with "[" inside a section is a
        // record, an event whose name begins so; only an end line or the
        // [week] header ends the section.
        if (line == "[week]" || line.starts_with("End")) state->inSection = false;
        if (state->inSection && !line.starts_with('\''))
            Rebuild(*state, line, out);
        else
            out.emplace_back(line);
    };
    change.applies = [state](const std::vector<std::string_view> &lines) { return RecordsStand(*state, lines); };
    return change;
}

} // namespace pc
