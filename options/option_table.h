#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pc {

// Every option of both programs, the toolkit's own among them, is declared
// once in option_table.cpp: its name, its argument, who answers it, its
// text in --help and in the manual page, and the exit codes of the starts.
// The programs read their command lines through it (option_reader.h), and
// --help and the manual page are made from it (option_texts.h).

// Who answers an option, as a set: the terminal's program, or in the window
// program its commands module, its own start, or the toolkit.
using Answerers = unsigned;
inline constexpr Answerers kTerminal = 1u << 0;
inline constexpr Answerers kFileCommands = 1u << 1;
inline constexpr Answerers kWindowStart = 1u << 2;
inline constexpr Answerers kToolkit = 1u << 3;

// Which option a row declares, for the code that acts on it; every option
// of the toolkit is Toolkit.
enum class OptionId : unsigned char {
    Reminders,
    Agenda,
    Year,
    Month,
    Weeks,
    Days,
    Date,
    Help,
    Version,
    Minimized,
    National,
    Pdf,
    File,
    Toolkit,
    Autostart,
    ExportIcs,
    ImportIcs,
    PrintYear,
};

// How an option takes its argument.
enum class Argument : unsigned char {
    None,     // a flag: --minimized
    Either,   // required: the next word, or after "=" (--file PATH, --file=PATH)
    Separate, // required, the next word only: -platform xcb
    Joined,   // required, after "=" only: -qmljsdebugger=port:1234; the bare name is no option
    // The next word unless it begins with "-", after "=", or not at all:
    // --year, --year 2025, --year=2025; "--year --date …" gives --year none.
    Optional,
};

enum class Role : unsigned char {
    Command, // says what the start does, one to a command line
    Info,    // --help, --version: answered whatever else is given with it
    Setting, // goes with the commands that list it, or with the window's own start
};

// Where --help shows an option.
enum class HelpEntry : unsigned char {
    None,   // nowhere of its own: in the usage of the commands it goes with
    Below,  // its usage on a line, its text under it
    Beside, // its usage and its text on one line
    Named,  // a toolkit option named in the toolkit's entry; the others only in the manual
};

// A setting that goes with a command. A required one has the text told
// after the command's name when it is missing.
struct Companion {
    OptionId option;
    std::string_view missing = {};
};

struct Option {
    OptionId id;
    std::string_view name;  // "--year", "-platform"
    std::string_view alias; // another name ("-h"), or empty
    Answerers answeredBy;
    Role role;
    Argument argument;
    // What the argument is, as --help shows it ("ГОД"); for a choice the
    // words it may be, joined by '|' ("first|full").
    std::string_view valueName;
    bool choice;
    // For a command: the settings that go with it, in the order its usage shows them.
    std::span<const Companion> companions;
    HelpEntry helpEntry;
    // The lines --help shows, unindented; the toolkit's entry has its own.
    std::string_view help;
    // The paragraph under its item in the manual page (roff); empty: no item
    // of its own, it is named in its commands' items.
    std::string_view manual;
};

// Exit codes, told by the table to --help and the manual page and used by
// the programs.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoneDue = 1;              // --reminders: nothing due that day; --agenda: nothing named
inline constexpr int kExitAutostartOff = 1;         // --autostart status
inline constexpr int kExitAutostartFailed = 1;      // --autostart on, off
inline constexpr int kExitRefused = 2;              // the command line, a file, no display
inline constexpr int kExitAutostartProgramGone = 3; // --autostart status: on, but its program is gone
inline constexpr int kExitWindowNotStarted = 126;   // the window program could not be started
inline constexpr int kExitNoWindowProgram = 127;    // the window program is not there

struct ExitCode {
    int code;
    std::string_view manual; // its line in the manual page (roff)
};

// Starts that end with the same codes, as the manual page lists them.
struct ExitCase {
    std::string_view manualTitle;             // said before the starts, or for none of them
    std::span<const std::string_view> starts; // "--reminders", "--autostart status"; none: the window's own start
    std::span<const ExitCode> codes;
};

// The cases --help tells in one passage.
struct ExitCodeGroup {
    // The passage's lines: the first follows two blanks, the others four.
    std::string_view help;
    std::span<const ExitCase> cases;
};

// The toolkit's entry: what --help says after the named ones and under
// them, and the manual's paragraph around the list of the others.
struct ToolkitTexts {
    std::string_view synopsis; // how the manual's synopsis names them all
    std::string_view afterNames;
    std::string_view help;
    std::string_view manualBefore;
    std::string_view manualAfter;
};

std::span<const Option> Options();
const Option &OptionOf(OptionId id);
// The settings of the window's own start, without a command.
std::span<const Companion> WindowStartCompanions();
std::span<const ExitCodeGroup> ExitCodeGroups();
const ToolkitTexts &ToolkitEntry();

// Whether `setting` goes with `command`.
bool GoesWith(const Option &command, OptionId setting);
// The words a choice may be, as a refusal lists them: "on, off или status".
std::string ChoiceList(const Option &option);
// Whether `value` is one of the words of the choice.
bool IsChoiceOf(const Option &option, std::string_view value);

} // namespace pc
