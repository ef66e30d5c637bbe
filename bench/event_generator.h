#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::bench {

// One generated event, as numbers, so that another format (another
// program's reminder file, say) can be printed from the same records.
struct GeneratedEvent {
    bool personal = false; // [personal] when true, [national] otherwise
    std::string name;      // unique: "Праздник <i>" or "День рождения <i>"
    int day = 1;
    int month = 1;
    int year = 0; // birth year, personal events only (0 otherwise)
    int lead = 0; // days of warning 1..30; 0 means the field is left empty
};

struct GeneratedFile {
    std::vector<GeneratedEvent> events; // in file order: national first
    std::vector<std::string> lines;     // the whole memo.ini as UTF-8 lines, no line ends
};

// N events, half national and half personal, on valid dates over the whole
// year (29 February never, so every birth year takes it), leads 1 to 30 with
// one in eight left empty, and now and then a comment line as in a file kept
// by hand. The same N always gives the same file, on every machine.
GeneratedFile GenerateEvents(std::size_t count);

// N events spread evenly over the four sections: GenerateEvents' file of
// half of them, then a quarter in [once] (dates of 2020–2030) and the rest in
// [moving] (days from Easter of either church and weekdays of a month), leads
// as there. The same N always gives the same lines.
std::vector<std::string> GenerateFourSections(std::size_t count);

// The worst files the program still reads (events/event_file.h: 16 MiB,
// 1,000,000 lines), all of them events of 16 June with a lead of 9, so that
// every one is listed by a scan on 15 June and coloured on one day:
// The files have one line less than the bound, room for the editor's Add.
//   Reminded: as many unique six-letter Cyrillic names as the line bound takes;
//   HugeName: one event whose name is 15 MB of Cyrillic letters;
//   OneName: as many events of the one name "Имя" as the line bound takes.
enum class WorstFile { Reminded, HugeName, OneName };
std::vector<std::string> WorstFileLines(WorstFile kind);
// "reminded", "huge-name", "one-name"; nothing for another text.
std::optional<WorstFile> WorstFileNamed(std::string_view name);

// The lines as memo.ini stores them: Windows-1251, CR LF after each line.
std::string EncodeMemo(const std::vector<std::string> &lines);

// The lines written to path as memo.ini stores them; throws when they
// cannot be, so that no benchmark times a missing or partial file.
void WriteMemo(const std::filesystem::path &path, const std::vector<std::string> &lines);

// N of a command line "program N", the size the generators take; nothing
// when there is no single argument or it is not a whole number of 0 or more.
std::optional<std::size_t> CountArgument(int argc, char **argv);

// The record's line in its section.
std::string EventLine(const GeneratedEvent &event);

} // namespace pc::bench
