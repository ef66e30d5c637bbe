/*
 * Builds synthetic event files as UTF-8 text lines and turns them into the bytes of a memo file. A
 * fixed pseudo-random sequence supplies months, days, years and leads; each event is drawn as a
 * record, printed by EventLine and kept beside its line, so both describe the same file. The
 * four-section variant takes such a file for half its events and appends two more sections, while
 * the worst-case files are sized from the line bound. Lines become code page bytes only in
 * EncodeMemo, which WriteMemo calls before it touches the disk.
 */
#include "bench/event_generator.h"

#include "events/store/event_file.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace pc::bench {

namespace {

// A fixed linear congruential sequence: no seeding from the machine.
class Sequence {
public:
    // Returns 0 to n - 1; n must be above 0. The product wraps modulo 2^64, and the shift keeps
    // the top 31 bits because the low bits of such a sequence repeat after short periods.
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_ = 20240615;
};

constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

} // namespace

// The comma before the lead stays when the lead is 0, so 9 June gives "name,9,6," without a lead
// and "name,9,6,5" with one of 5. A personal event has its year between month and lead.
std::string EventLine(const GeneratedEvent &event) {
    std::string line = event.name + "," + std::to_string(event.day) + "," + std::to_string(event.month) + ",";
    if (event.personal) line += std::to_string(event.year) + ",";
    if (event.lead > 0) line += std::to_string(event.lead);
    return line;
}

GeneratedFile GenerateEvents(std::size_t count) {
    Sequence random;
    GeneratedFile file;
    file.events.reserve(count);
    file.lines = {"Заголовок файла событий", "'знак апострофа в начале строки означает ремарку", " ", "[national]"};
    const std::size_t national = count / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const bool personal = i >= national;
        // Runs before event number national is drawn, so that event is the first in [personal].
        // With a count of 1, national is 0 and [national] closes empty.
        if (i == national) file.lines.insert(file.lines.end(), {"End [national]", " ", "[personal]"});
        // The order of the draws is part of the output: adding, removing or moving one changes
        // every later event for the same count.
        if (random.below(50) == 0) file.lines.push_back("'ремарка");
        GeneratedEvent event;
        event.personal = personal;
        event.name = (personal ? "День рождения " : "Праздник ") + std::to_string(i);
        event.month = random.below(12) + 1;
        // The month must be drawn first, as it sets the range of the day.
        event.day = random.below(kLength[event.month - 1]) + 1;
        if (personal) event.year = 1930 + random.below(90);
        event.lead = random.below(8) != 0 ? random.below(30) + 1 : 0;
        file.lines.push_back(EventLine(event));
        // The move empties the record's name, so it has to follow EventLine.
        file.events.push_back(std::move(event));
    }
    // Half of count equals count only for 0, when the loop never runs and the sections would not
    // be switched.
    if (national == count) file.lines.insert(file.lines.end(), {"End [national]", " ", "[personal]"});
    file.lines.insert(file.lines.end(), {"End [personal]", " ", "[week]", "First", "End [week]"});
    return file;
}

std::vector<std::string> GenerateFourSections(std::size_t count) {
    std::vector<std::string> lines = GenerateEvents(count / 2).lines;
    // A new sequence from the same start, so these draws don't depend on how many the first half
    // used.
    Sequence random;
    const auto lead = [&random] { return random.below(8) != 0 ? std::to_string(random.below(30) + 1) : std::string(); };
    const std::size_t once = count / 4;
    lines.insert(lines.end(), {" ", "[once]"});
    for (std::size_t i = 0; i < once; ++i) {
        const int month = random.below(12) + 1;
        const int day = random.below(kLength[month - 1]) + 1;
        lines.push_back("Встреча " + std::to_string(i) + "," + std::to_string(day) + "," + std::to_string(month) +
                        "," + std::to_string(2020 + random.below(11)) + "," + lead());
    }
    lines.insert(lines.end(), {"End [once]", " ", "[moving]"});
    static const char *const weekdays[] = {"понедельник", "вторник", "среда",      "четверг",
                                           "пятница",     "суббота", "воскресенье"};
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    static const char *const ordinals[] = {"первое", "второе", "третье", "последнее"};
    // Numbering goes on from [once], and the bound gives this section the remainders of the
    // divisions: 10 events split into 5 from GenerateEvents, 2 here in [once] and 3 in this loop.
    for (std::size_t i = once; i < count - count / 2; ++i) {
        std::string rule;
        switch (random.below(3)) {
        case 0: rule = "Пасха" + std::string(i % 2 ? "+" : "-") + std::to_string(random.below(60)); break;
        case 1: rule = "Западная Пасха+" + std::to_string(random.below(60)); break;
        default:
            rule = std::string(ordinals[random.below(4)]) + " " + weekdays[random.below(7)] + " " +
                   months[random.below(12)];
        }
        lines.push_back("Праздник-правило " + std::to_string(i) + "," + rule + "," + lead());
    }
    lines.emplace_back("End [moving]");
    return lines;
}

std::vector<std::string> WorstFileLines(WorstFile kind) {
    const std::vector<std::string> head{"[national]"};
    const std::vector<std::string> tail{"End [national]", " ",     "[personal]", "End [personal]", " ",
                                        "[week]",         "First", "End [week]"};
    // One line short of the bound, so that the editor can still add an event.
    const std::size_t events = kMaxEventFileLines - 1 - head.size() - tail.size();
    std::vector<std::string> lines = head;
    if (kind == WorstFile::HugeName) {
        std::string name;
        name.reserve(30'000'000);
        for (int i = 0; i < 15'000'000; ++i) name += "Щ"; // one byte in the file, two in memory
        lines.push_back(name + ",16,6,9");
    } else {
        lines.reserve(kMaxEventFileLines);
        static const char *const letters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к",
                                              "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф", "х",
                                              "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я"};
        for (std::size_t i = 0; i < events; ++i) {
            std::string name = "Дн";
            if (kind == WorstFile::OneName) {
                name = "Имя";
            } else {
                // Writes i as four base-32 digits, lowest first: 33 gives "Днббаа". 32^4 is
                // 1,048,576, more than the events needed, so no name repeats. Each line takes 15
                // bytes with its CR LF, about 15 MB in all; two more letters would pass 16 MiB.
                for (std::size_t rest = i, k = 0; k < 4; ++k, rest /= 32) name += letters[rest % 32];
            }
            lines.push_back(name + ",16,6,9");
        }
    }
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

std::optional<WorstFile> WorstFileNamed(std::string_view name) {
    if (name == "reminded") return WorstFile::Reminded;
    if (name == "huge-name") return WorstFile::HugeName;
    if (name == "one-name") return WorstFile::OneName;
    return std::nullopt;
}

std::string EncodeMemo(const std::vector<std::string> &lines) {
    std::optional<std::string> bytes = EncodeEventLines(lines);
    if (!bytes) throw std::runtime_error("generated lines the code page cannot store");
    return *std::move(bytes);
}

void WriteMemo(const std::filesystem::path &path, const std::vector<std::string> &lines) {
    // Encoding comes before the open, which truncates, so lines that cannot be encoded leave an
    // existing file as it was.
    const std::string bytes = EncodeMemo(lines);
    // Binary mode keeps the line ends as encoded, where text mode could translate them on some
    // platforms.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, and flushing brings out errors
    // still hidden by the buffer.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::size_t> CountArgument(int argc, char **argv) {
    char *end = nullptr;
    // The -1 makes a wrong number of arguments fail the same test as a negative number. For "12x"
    // the parse stops at the x, so the text is refused.
    const long count = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
    if (count < 0 || !end || *end != '\0') return std::nullopt;
    return static_cast<std::size_t>(count);
}

} // namespace pc::bench
