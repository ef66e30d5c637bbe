#include "reminders/reminder_choices.h"

#include "calendar/number_text.h"
#include "events/dated_sections.h"
#include "events/event_record.h"
#include "events/section_walk.h"

#include <algorithm>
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

// The lines a scan made of [once] and [moving] records. They end as the
// personal and national lines do, so their section, not their text, says
// which records they are about.
bool IsDated(const ReminderLine &listed) { return listed.section == kOnceSection || listed.section == kMovingSection; }

// A listed line of a dated record, found by its section and the hash of the
// record's line: two [once] dates of one name (two visits to a doctor) are
// two records, and each keeps its own lead.
struct DatedChoice {
    int section;
    std::uint64_t lineHash;
    std::size_t position;

    auto operator<=>(const DatedChoice &) const = default;
};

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
            if (IsDated(listed))
                dated.push_back({listed.section, listed.eventLineHash, i});
            else
                byName.Put(i); // the last listed line of a name decides
        }
        std::sort(dated.begin(), dated.end());
        hasDated = std::any_of(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(used), IsDated);
    }

    // The listed line that decides for a dated record's line: the last one listed for it.
    const ReminderLine *DecidingFor(int section, std::string_view line) const {
        if (dated.empty()) return nullptr;
        const std::uint64_t hash = EventLineHash(line);
        const auto after = std::upper_bound(dated.begin(), dated.end(), DatedChoice{section, hash, SIZE_MAX});
        if (after == dated.begin() || std::prev(after)->section != section || std::prev(after)->lineHash != hash)
            return nullptr;
        return &(*list)[std::prev(after)->position];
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
    std::vector<DatedChoice> dated; // sorted
    bool hasDated = false;          // a listed line, deciding or not, of a dated record
    bool isPersonal = false;
    bool inSection = false;
    DatedSectionTracker tracker;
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

// Where the lead of a dated record's line begins: after its name and date
// (four fields) or its name and rule (two); nothing when the line has no lead field.
std::optional<std::size_t> LeadStart(std::string_view line, int section) {
    std::size_t start = 0;
    for (int field = 0; field < (section == kOnceSection ? 4 : 2); ++field) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
    return start;
}

// A [once] or [moving] record's line with the lead its listed line gives;
// every other field as written, so that a rule keeps its spelling. A record
// that would not read back, or whose lead stays, is written as read.
void RebuildDated(const SaveState &state, int section, std::string_view line, std::vector<std::string> &out) {
    const ReminderLine *listed = state.DecidingFor(section, line);
    const std::optional<DatedRecord> record = listed ? ParseDatedRecord(line, section) : std::nullopt;
    std::optional<int> lead = record ? record->lead : std::nullopt;
    if (record && listed->choice == kNextDay) {
        const long long days = *SaveState::DaysOf(*listed);
        if (days >= 1 && days - 1 <= kMaxDatedLead) lead = static_cast<int>(days - 1);
    } else if (record && listed->choice != kEveryBoot) {
        lead.reset();
    }
    if (!record || lead == record->lead) {
        out.emplace_back(line);
        return;
    }
    const std::optional<std::size_t> leadStart = LeadStart(line, section);
    std::string rebuilt(leadStart ? line.substr(0, *leadStart - 1) : line);
    rebuilt.push_back(',');
    if (lead) rebuilt += std::to_string(*lead);
    out.push_back(std::move(rebuilt));
}

// The record lines of the sections the scan reads, found as it finds them:
// those of the first two, then, when asked, those of [once] and [moving].
template <typename Step> void ForEachRecord(const std::vector<std::string_view> &lines, bool withDated, Step step) {
    // The lines alone: the check hashes them and needs no fields.
    WalkRecordLines(lines, [&step](std::string_view line, int section, bool) {
        step(section, line);
        return true;
    });
    if (!withDated) return;
    ForEachDatedRecordLine(lines, [&step](int section, std::string_view line, std::size_t) { step(section, line); });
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
    // A section the walks never give holds nothing.
    bool Holds(int section, std::uint64_t lineHash) const {
        return section >= 0 && section <= kMovingSection && slots_[SlotOf(KeyOf(section, lineHash))] != 0;
    }

private:
    static std::uint64_t KeyOf(int section, std::uint64_t lineHash) {
        static constexpr std::uint64_t kSalt[] = {0, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL,
                                                  0x165667B19E3779F9ULL};
        const std::uint64_t key = lineHash ^ kSalt[section];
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
    ForEachRecord(lines, state.hasDated, [&](int section, std::string_view line) {
        if (next == state.used || list[next].section != section) return;
        const std::uint64_t hash = EventLineHash(line);
        while (next < state.used && list[next].section == section && list[next].eventLineHash == hash) {
            ++next;
            skipUnscanned();
        }
    });
    if (next == state.used) return true;

    std::size_t records = 0;
    ForEachRecord(lines, state.hasDated, [&records](int, std::string_view) { ++records; });
    RecordSet held(records);
    ForEachRecord(lines, state.hasDated,
                  [&held](int section, std::string_view line) { held.Put(section, EventLineHash(line)); });
    for (std::size_t i = next; i < state.used; ++i)
        if (list[i].section != kNoSection && !held.Holds(list[i].section, list[i].eventLineHash)) return false;
    return true;
}

} // namespace

void FollowOwnWrite(std::vector<ReminderLine> &list, const RecordFates &fates) {
    if (fates.empty()) return;
    // The first two sections, [once] and [moving].
    std::unordered_map<std::uint64_t, const RecordFate *> bySection[4];
    const auto known = [](int section) { return section >= 0 && section <= kMovingSection; };
    for (const RecordFate &fate : fates)
        if (known(fate.section)) bySection[fate.section].emplace(fate.before, &fate);
    for (ReminderLine &line : list) {
        if (!known(line.section)) continue;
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
        // The lines of [once] and [moving] are theirs alone: the walk of the
        // first two sections goes on as if they were not there.
        switch (state->tracker.Next(line)) {
        case DatedLine::Outside: break;
        case DatedLine::OnceRecord: RebuildDated(*state, kOnceSection, line, out); return;
        case DatedLine::MovingRecord: RebuildDated(*state, kMovingSection, line, out); return;
        default: out.emplace_back(line); return;
        }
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
