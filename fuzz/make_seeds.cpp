// Writes the seed corpus of the fuzz targets: the default file and the files
// and lines of the tests, behind each target's leading bytes.
// Usage: make_seeds <folder>   (fuzz/corpus; target fuzz_seeds in build-fuzz)

#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "ics/ics_export.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// One seed before its leading bytes. The name becomes part of the seed's file name, so it must be
// unique within its list, or the later seed overwrites the earlier. main also chooses by name:
// "default" and "scan" get their own days, and names starting with "dated" get other list flags
// and stay out of the fuzz_event_line seeds. Renaming an entry can therefore change what is
// written.
struct NamedFile {
    std::string name;
    std::string bytes;
};

// Encodes with the default format. The result is dereferenced unchecked, so every line passed must
// be one that EncodeEventLines can encode.
std::string Bytes(const Lines &lines) { return *pc::EncodeEventLines(lines); }

// Replaces every match from left to right in its own copy of the text. `from` must not be empty:
// an empty string is found at every position, and the loop would not end.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again: turning "\n" into "\r\n" would stop after one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

Lines Sections(const Lines &national, const Lines &personal) {
    Lines lines{"Заголовок", " ", "[national]"};
    lines.insert(lines.end(), national.begin(), national.end());
    for (const char *line : {"End [national]", " ", "[personal]"}) lines.emplace_back(line);
    lines.insert(lines.end(), personal.begin(), personal.end());
    for (const char *line : {"End [personal]", " ", "[week]", "First", "End [week]"}) lines.emplace_back(line);
    return lines;
}

std::vector<NamedFile> Files() {
    const std::string standard = Bytes(pc::DefaultEventLines());
    std::string noLastEnd = standard;
    // Drops the final CR LF, two bytes, so that the last line has no end. This relies on the
    // encoded default file ending in that pair.
    noLastEnd.resize(noLastEnd.size() - 2);
    return {
        {"default", standard},
        {"default-lf", Replaced(standard, "\r\n", "\n")},
        {"default-cr", Replaced(standard, "\r\n", "\r")},
        {"default-no-last-line-end", noLastEnd},
        {"choices", Bytes({"Рождество,1,1,1",
                           " ",
                           "[national]",
                           "Рождество,7,1,7",
                           "' Рождество,7,1,7",
                           "Новый Год,1,1,7,лишнее",
                           "Общий,9,5,7",
                           "End [national]",
                           " ",
                           "[personal]",
                           "Общий,9,5,1945,10",
                           "Бабушка,31,7,1941,15",
                           "Бабушка,2,8,1950,3",
                           "Рождество,7,1,2000,3",
                           "End [personal]",
                           " ",
                           "[week]",
                           "Рождество",
                           "First",
                           "End [week]"})},
        {"scan", Bytes(Sections({"Рождество,7,1,7", "Весна,1,3,400", "Високосный,29,2,400", "Событие,11,3,1",
                                 "Похмелье после Нового Года,2,1,", "'Рождество,7,1,7", " ", ""},
                                {"Рождество,7,1,2000,400", "День рождения,31,7,1960,15", "Свадьба,3,1,1975",
                                 "Дробь,5,1,2000,2.5"}))},
        {"walk",
         Bytes({"шапка", "[national]", "'A,1,1,7", "B,2,2", "'", "Endless,2,2", "C,3,3", "End [national]", "текст,1,1",
                "", "[Personal]", "D,4,4,2000,5", "End [personal]", "[week]", "Full", "End [week]"})},
        {"no-end-markers", Bytes({"[national]", "A,1,1,7", "End [national]", "[personal]", "B,2,2,1990"})},
        {"week-lines-before-option", Bytes({"[week]", "' remark", "first", "Fxyz", "End [week]"})},
        {"week-no-option-line", Bytes({"x", "[week]", "' remark"})},
        {"week-option-past-end", Bytes({"[week]", "End [week]", "Full"})},
        {"week-header-case", Bytes({"[Week]", "Full", "End [Week]"})},
        {"cp1251-upper-half", std::string("[national]\r\n\x80\x88\x98\xA0\xA8\xB8\xB9\xBF\xC0\xFF,1,1,7\r\n"
                                          "End [national]\r\n")},
        {"empty", ""},
        // As a text editor saves it: UTF-8, with a byte-order mark or LF line ends.
        {"utf8-bom", *pc::EncodeEventLines(pc::DefaultEventLines(), {pc::TextEncoding::Utf8Bom})},
        {"utf8-lf", *pc::EncodeEventLines(pc::DefaultEventLines(), {pc::TextEncoding::Utf8, pc::LineEnd::Lf})},
        {"utf8-bom-and-cp1251-line",
         std::string(pc::kUtf8Bom) + "[national]\nНовый Год,1,1,7\n" + Bytes({"Рождество,7,1,7"}) + "End [national]\n"},
        {"default-and-entry", Bytes({"Новое событие|05|07|1990|10"}) + standard},
        {"entry-refused", Bytes({"Имя, с запятой|31|02|1890|400", "[personal]", "Имя,1,1,1990,3", "End [personal]"})},
        // [once] and [moving] after [week], holding lines the other sections' writers would take.
        {"dated", Bytes({"[national]",
                         "Иван,1,1,15",
                         "End [national]",
                         "[personal]",
                         "Иван,1,1,1980,15",
                         "End [personal]",
                         "[week]",
                         "First",
                         "End [week]",
                         " ",
                         "[once]",
                         "[personal]",
                         "Иван,1,1,1980,15",
                         "'Иван,1,1,2024,3",
                         "Иван,2,1,2024,007",
                         "Иван,3,1,2024",
                         "End [once]",
                         " ",
                         "[moving]",
                         "Иван,Пасха-2,7",
                         "Иван,четвертый четверг ноября",
                         "End [moving]"})},
        {"dated-no-week", Bytes({"[national]", "End [national]", "[personal]", "End [personal]", "[once]",
                                 "Иван,1,1,2024,3", "End [once]"})},
    };
}

// Month and day count from 1 here, as on a calendar. The head functions do the shifting each
// target needs.
struct Day {
    int year, month, day;
};

// The folder is made first because ofstream creates only the file. Binary mode keeps CR LF, lone
// LF and lone CR as given on platforms that translate line ends, and the line-end seeds depend on
// that. A seed of the same name is replaced, while files left from earlier runs under other names
// stay in the folder.
void Write(const fs::path &path, const std::string &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Stamp(const Day &d) {
    // "2024-08-15" takes 10 characters and the closing zero, so 16 bytes are enough for four-digit
    // years.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// fuzz_file_readers: displayed year - 900 (two bytes), month, day, today's
// year offset (1: the displayed year), the record a walk stops after.
std::string ReadersHead(const Day &d) {
    // Stored high byte first: 2024 gives 1124, which is 4 * 256 + 100, so the bytes are 4 and 100.
    // The order and the 900 must match how fuzz_file_readers reads them.
    const int v = d.year - 900;
    return {char(v >> 8), char(v & 0xFF), char(d.month), char(d.day), char(1), char(2)};
}

// fuzz_line_changes: displayed year - 1900 (two bytes), month - 1, day - 1,
// four bytes of choices, the flags of the lines added to the list.
std::string ChangesHead(const Day &d, unsigned char choices, unsigned char listFlags) {
    // 2024 gives 124, so the bytes are 0 and 124. With 31 July the next two are 6 and 30.
    const int v = d.year - 1900;
    // The braces build the string from single characters, so zero bytes stay in it. Built from a C
    // string, it would end at the first zero, which here is the high byte of the year.
    return {char(v >> 8),  char(v & 0xFF), char(d.month - 1), char(d.day - 1),  char(choices),
            char(choices), char(choices),  char(choices),     char(listFlags)};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const std::vector<NamedFile> files = Files();
    const std::vector<Day> defaultDays = {{2024, 1, 1}, {2024, 8, 15}, {2024, 12, 30}, {2099, 12, 30}, {2023, 3, 1}};
    const std::vector<Day> otherDays = {{2024, 1, 1}, {2024, 7, 31}};
    // Leads of 400 days: a walk through the whole year ahead.
    const std::vector<Day> scanDays = {{2024, 1, 1}, {2024, 7, 31}, {2024, 3, 2}};

    for (const NamedFile &file : files) {
        const bool isDefault = file.name == "default";
        // Each day gives one seed in both folders under the same name, such as "scan-2024-03-02",
        // with the head its target expects. The days multiply the corpus: five for the default
        // file, three for "scan", two for the others.
        for (const Day &d : isDefault ? defaultDays : file.name == "scan" ? scanDays : otherDays) {
            Write(root / "fuzz_file_readers" / (file.name + "-" + Stamp(d)), ReadersHead(d) + file.bytes);
            // Every boot, next day, no reminder, and the value the window never gives.
            Write(root / "fuzz_line_changes" / (file.name + "-" + Stamp(d)),
                  ChangesHead(d, 0xE4, isDefault ? 1 : file.name.starts_with("dated") ? 2 : 0) + file.bytes);
        }
    }

    // fuzz_editor_changes: the personal flag, the line naming the chosen event
    // (the first record of the section), the line holding the entry (line 0).
    for (const NamedFile &file : files) {
        // Decoded again so that line numbers are counted as the decoder splits the file, whatever
        // its encoding or line ends.
        const pc::EventFile decoded = pc::DecodeEventFile(file.bytes);
        const Lines lines(decoded.Lines().begin(), decoded.Lines().end());
        for (const bool personal : {false, true}) {
            std::size_t record = 0;
            while (record < lines.size() && lines[record] != (personal ? "[personal]" : "[national]")) ++record;
            ++record;
            while (record < lines.size() && lines[record].starts_with('\'')) ++record;
            const std::string head{char(personal ? 1 : 0), char(record % 256), char(0)};
            Write(root / "fuzz_editor_changes" / (file.name + (personal ? "-personal" : "-national")),
                  head + file.bytes);
        }
    }

    // fuzz_event_line: the personal flag, then the line as the parser gets it.
    std::set<std::string> lines;
    for (const NamedFile &file : files) {
        // Their records are fuzz_dated_records' to read.
        if (file.name.starts_with("dated")) continue;
        const pc::EventFile decoded = pc::DecodeEventFile(file.bytes);
        // The set drops lines that several files share. It stores strings of its own, because
        // `decoded` lasts only for this pass.
        for (const std::string_view line : decoded.Lines()) lines.emplace(line);
    }
    for (const char *line : {"Рождество,,1,7", "Праздник,1,5,10,99", "Свадьба,12,6,1975,3,лишнее", "Д'Артаньян,1,2",
                             " Имя , 7 ,1 ", ",,,,", "'Свадьба,12,6,1975,3"})
        lines.insert(line);
    // Numbers follow the sorted order of the set, so adding one line to any file used here
    // renumbers the seeds of all lines that sort after it.
    int n = 0;
    for (const std::string &line : lines) {
        for (const char flag : {'\0', '\1'}) {
            char name[32];
            std::snprintf(name, sizeof name, "line-%03d-%s", n, flag ? "personal" : "national");
            // The flag is added as a string of length one. A "\0" literal would count as empty,
            // and the seed would lose its first byte.
            Write(root / "fuzz_event_line" / name, std::string(1, flag) + line);
        }
        // Raised only after both flags, so the two seeds of a line share its number.
        ++n;
    }
    // fuzz_dated_records: the [moving] flag, then the line.
    const std::pair<char, const char *> dated[] = {
        {'\0', "Приём,3,2,2027,5"},
        {'\0', "Приём,29,2,2028,"},
        {'\0', "Встреча,31,12,2099"},
        {'\1', "Троица,Пасха+49,7"},
        {'\1', "Прощёное воскресенье,Пасха-49,"},
        {'\1', "Пасха,Западная Пасха,0"},
        {'\1', "День матери,последнее воскресенье ноября,3"},
        {'\1', "День знаний,первый понедельник сентября,"},
        {'\1', "Пятый,пятая пятница марта,1"},
        {'\1', "Четверг,четвертый четверг ноября,365"},
    };
    // Restarted so that the record names count from 00.
    n = 0;
    for (const auto &[flag, line] : dated) {
        char name[32];
        std::snprintf(name, sizeof name, "record-%02d-%s", n++, flag ? "moving" : "once");
        Write(root / "fuzz_dated_records" / name, std::string(1, flag) + line);
    }
    // fuzz_ics_import: the national flag, then the calendar file.
    std::vector<std::string_view> defaultLines;
    // These views own no text: the strings they point to must stay alive until ExportIcs has run.
    for (const std::string &line : pc::DefaultEventLines()) defaultLines.push_back(line);
    // A date-only start with no end lasts one day, so this event ends as 16 March begins. The
    // alarm counts from that end: two days back is 14 March, one day before the birthday.
    const std::string event = "BEGIN:VEVENT\r\nSUMMARY:День рождения\r\nDTSTART;VALUE=DATE:19800315\r\n"
                              "RRULE:FREQ=YEARLY\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:-P2D\r\nEND:VALARM\r\n"
                              "END:VEVENT\r\n";
    // A whole day written as times, midnight to midnight, with a quoted time zone name. Only the
    // X-MICROSOFT property says outright that it is an all-day event.
    const std::string outlook =
        "BEGIN:VEVENT\r\nSUMMARY:Outlook\r\nDTSTART;TZID=\"W. Europe Standard Time\":20200101T000000\r\n"
        "DTEND;TZID=\"W. Europe Standard Time\":20200102T000000\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
        "END:VEVENT\r\n";
    const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + outlook + "END:VCALENDAR\r\n";
    // The last two break the usual structure. "never-ended" opens an event and then starts a whole
    // new calendar without closing it, and "nested" puts a complete event inside an unknown
    // component of another event.
    const std::vector<NamedFile> calendars = {
        {"export-default", pc::ExportIcs(defaultLines, pc::IcsStamp{}).text},
        {"events", calendar},
        {"events-lf", Replaced(calendar, "\r\n", "\n")},
        {"events-cr", Replaced(calendar, "\r\n", "\r")},
        {"never-ended", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\n" + calendar},
        {"nested", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\nBEGIN:X-A\r\n" + event +
                       "END:X-A\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
    };
    for (const NamedFile &file : calendars) {
        // Each calendar is written twice, the plain name with flag 0 and "-national" with flag 1.
        Write(root / "fuzz_ics_import" / file.name, std::string(1, '\0') + file.bytes);
        Write(root / "fuzz_ics_import" / (file.name + "-national"), std::string(1, '\1') + file.bytes);
    }
    return 0;
}
