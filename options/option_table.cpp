/*
 * Holds the command line's vocabulary as constant arrays and gives views of them to the code that
 * parses options and writes their texts. A row in the option table points to a list of companion
 * settings, by id, and the id leads back to a row through OptionOf. Exit codes form a second tree:
 * a group has one passage for --help and the cases the manual spells out. Nothing is built or
 * changed at run time, so array order is the order of output.
 */
#include "options/option_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace pc {

namespace {

using enum OptionId;

// The usage built from this list is "--reminders [--date ГГГГ-ММ-ДД] [--file ПУТЬ]": a companion
// without a text for its absence is optional and gets brackets.
constexpr Companion kRemindersWith[] = {{Date}, {File}};
// --days goes with this command alone; the other lists leave it out, so GoesWith denies it to
// them.
constexpr Companion kAgendaWith[] = {{Date}, {Days}, {File}};
// Shared by --year and --month, so a setting added here goes with both.
constexpr Companion kYearWith[] = {{Weeks}, {Date}, {File}};
constexpr Companion kExportWith[] = {{File}};
// --national has no paragraph of its own in the manual, so it is shown in the tag of the
// --import-ics item.
constexpr Companion kImportWith[] = {{National}, {File}};
// The text makes --pdf required, and the usage shows it without brackets: "--print-year ГОД --pdf
// ФАЙЛ [--file ПУТЬ]". Removing the text would make the setting optional.
constexpr Companion kPrintWith[] = {{Pdf, "печатает в файл PDF: нужен --pdf ФАЙЛ.pdf"}, {File}};
// No row of the table points to this list, because the window's own start has no command;
// WindowStartCompanions hands it out instead. Toolkit stands here for the whole family of toolkit
// rows, which the synopsis shows as one bracket.
constexpr Companion kWindowStartWith[] = {{Minimized}, {File}, {Toolkit}};

// A toolkit option: Qt's documentation lists them for this platform
// (QGuiApplication, QApplication, X11). The toolkit reads them itself.
constexpr Option ToolkitOption(std::string_view name, Argument argument, HelpEntry entry) {
    // The values follow the order of Option's members, so a member added in the middle has to be
    // added here and in the rows below. The value name, help and manual text stay empty: the
    // toolkit's entry speaks for these rows together. They share one id, so a single one is told
    // apart by its name.
    return {Toolkit, name, {}, kToolkit, Role::Setting, argument, {}, false, {}, entry, {}, {}};
}

// In the order --help and the manual page show them.
// clang-format off
constexpr Option kOptions[] = {
    {Reminders, "--reminders", {}, kTerminal, Role::Command, Argument::None, {}, false, kRemindersWith,
     HelpEntry::Below,
     "вывести строки напоминаний, которые окно показало бы при запуске\n"
     "в этот день (без --date — сегодня), по одной в строке",
     R"roff(Выводит строки напоминаний, которые окно показало бы при запуске в этот день,
по одной в строке, в UTF-8, в том же виде, что и окно:
.RI \(Fo N " дней до: " Имя .\(Fc
для праздника,
.RI \(Fo N " дней до: " Имя !\(Fc
для памятной даты и
.RI \(FoСегодня: " Имя" .\(Fc
для события, которое приходится на сегодня.)roff"},
    {Agenda, "--agenda", {}, kTerminal, Role::Command, Argument::None, {}, false, kAgendaWith,
     HelpEntry::Below,
     "вывести праздники и памятные даты N дней (1–366, без --days — 7)\n"
     "с этого дня (без --date — с сегодняшнего), но не дальше 2099 года:\n"
     "по событию в строке, дата, день недели, через сколько дней\n"
     "(«сегодня» — в сам день) и название",
     R"roff(Выводит праздники и памятные даты всех разделов файла событий за
.I N
дней подряд, считая первый, с дня
.B \-\-date
(без него \(em с сегодняшнего), но не дальше 31.12.2099: по событию в строке,
по порядку дней, а в один день \(em в порядке файла, например
.nf
.in +4n
07.01.2026 ср  через 7 дн.  Рождество
07.01.2026 ср  через 7 дн.  Иван (46\-я годовщина)
.in
.fi
Дата, день недели, через сколько дней (в сам день \(em \(Foсегодня\(Fc) и
название, у памятной даты \(em с годовщиной, как в окне; столбцы выровнены.
29 февраля \(em только в високосные годы. Цвета \(em как у
.BR \-\-year .)roff"},
    {Year, "--year", {}, kTerminal, Role::Command, Argument::Optional, "ГОД", false, kYearWith,
     HelpEntry::Below,
     "вывести год (1900–2099, без него — текущий) так, как его показывает\n"
     "окно, с событиями из файла; недели считаются с первой (first) или\n"
     "с первой целой (full), без --weeks — как выбрано в файле; --date —\n"
     "день, отмеченный как сегодняшний; цвета — только в терминале\n"
     "и без NO_COLOR",
     R"roff(Выводит год от 1900 до 2099 (без него \(em текущий, а с
.B \-\-date
\(em год этого дня) так, как его показывает окно, в пределах
80 столбцов: четыре ряда по три месяца, в каждом месяце номера недель над
шестью столбцами недель и дни в семи строках дней недели, понедельник вверху,
названия дней недели и \(FoНеделя\(Fc по обе стороны ряда.
Если вывод идёт в терминал, выходные, праздники, памятные даты и сегодняшний
день выделены цветом, как в окне; при выводе в файл или программу, при
непустой переменной
.B NO_COLOR
и при
.BR TERM=dumb
цветов нет.)roff"},
    {Month, "--month", {}, kTerminal, Role::Command, Argument::Optional, "ГГГГ-ММ", false, kYearWith,
     HelpEntry::Below,
     "вывести месяц (без него — текущий) так, как --year выводит месяцы\n"
     "года: с номерами недель, событиями из файла и теми же цветами",
     R"roff(Выводит месяц
.I ГГГГ\-ММ
(без него \(em текущий, а с
.B \-\-date
\(em месяц этого дня) так, как
.B \-\-year
выводит каждый месяц года: название и год, номера недель над столбцами
недель и дни в семи строках дней недели, понедельник вверху, с названиями
дней недели слева и теми же цветами.)roff"},
    {Weeks, "--weeks", {}, kTerminal, Role::Setting, Argument::Either, "first|full", true, {},
     HelpEntry::None, {},
     R"roff(Только с
.B \-\-year
и
.BR \-\-month :
недели считаются с первой недели года (first) или с первой целой (full).
Без этого параметра \(em как выбрано в файле событий, а если там ничего не
выбрано, с первой.)roff"},
    {Days, "--days", {}, kTerminal, Role::Setting, Argument::Either, "N", false, {},
     HelpEntry::None, {},
     R"roff(Только с
.BR \-\-agenda :
сколько дней выводить, от 1 до 366, считая первый; без этого параметра \(em 7.)roff"},
    {Date, "--date", {}, kTerminal, Role::Setting, Argument::Either, "ГГГГ-ММ-ДД", false, {},
     HelpEntry::None, {},
     R"roff(День, который считается сегодняшним, от 1900-01-01 до 2099-12-31; без него \(em
сегодняшний день по системным часам. У
.B \-\-agenda
это первый из выводимых дней.)roff"},
    {Help, "--help", "-h", kTerminal, Role::Info, Argument::None, {}, false, {},
     HelpEntry::Beside, "показать эту справку и выйти",
     "Показывает справку по всем параметрам и завершается."},
    {Version, "--version", {}, kTerminal, Role::Info, Argument::None, {}, false, {},
     HelpEntry::Beside, "показать версию и выйти",
     "Показывает версию и завершается."},
    {Minimized, "--minimized", {}, kWindowStart, Role::Setting, Argument::None, {}, false, {},
     HelpEntry::Below, "открыть окно свёрнутым",
     "Открывает окно свёрнутым."},
    {National, "--national", {}, kFileCommands, Role::Setting, Argument::None, {}, false, {},
     HelpEntry::None, {}, {}},
    {Pdf, "--pdf", {}, kFileCommands, Role::Setting, Argument::Either, "ФАЙЛ", false, {},
     HelpEntry::None, {}, {}},
    {File, "--file", {}, kTerminal | kFileCommands | kWindowStart, Role::Setting, Argument::Either, "ПУТЬ", false, {},
     HelpEntry::Below,
     "открыть файл событий ПУТЬ вместо memo.ini в текущей папке (его нет —\n"
     "создаётся, как memo.ini)",
     R"roff(Открывает файл событий
.I ПУТЬ
вместо
.B memo.ini
в текущей папке, по тем же правилам: если его нет, он создаётся с тем же
содержимым, а
.B temp.ini
и блокировка записи \(em в его папке.)roff"},
    // Those named in --help first.
    ToolkitOption("-platform", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-display", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-style", Argument::Either, HelpEntry::Named),
    ToolkitOption("-stylesheet", Argument::Either, HelpEntry::Named),
    ToolkitOption("-geometry", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-reverse", Argument::None, HelpEntry::Named),
    ToolkitOption("-qwindowgeometry", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-qwindowtitle", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-session", Argument::Separate, HelpEntry::Named),
    ToolkitOption("-platformpluginpath", Argument::Separate, HelpEntry::None),
    ToolkitOption("-platformtheme", Argument::Separate, HelpEntry::None),
    ToolkitOption("-plugin", Argument::Separate, HelpEntry::None),
    ToolkitOption("-qwindowicon", Argument::Separate, HelpEntry::None),
    ToolkitOption("-widgetcount", Argument::None, HelpEntry::None),
    ToolkitOption("-qmljsdebugger", Argument::Joined, HelpEntry::None),
    {Autostart, "--autostart", {}, kWindowStart, Role::Command, Argument::Either, "on|off|status", true, {},
     HelpEntry::Below,
     "включить или выключить запуск при входе в систему, или сказать,\n"
     "включён ли он и есть ли программа, которую он запускает",
     R"roff(Включает или выключает запуск календаря при входе в систему или сообщает,
включён ли он. Файл запуска называет программу и в
.B TryExec
(сеанс пропускает его, если программы нет), а
.B status
говорит, если программы, которую он запускает, больше нет.)roff"},
    {ExportIcs, "--export-ics", {}, kFileCommands, Role::Command, Argument::Either, "ФАЙЛ", false, kExportWith,
     HelpEntry::Below,
     "записать события в ФАЙЛ в формате iCalendar («-» — в стандартный вывод)",
     R"roff(Записывает события в
.I ФАЙЛ
в формате iCalendar;
.B \-
вместо файла \(em стандартный вывод.)roff"},
    {ImportIcs, "--import-ics", {}, kFileCommands, Role::Command, Argument::Either, "ФАЙЛ", false, kImportWith,
     HelpEntry::Below,
     "добавить события из ФАЙЛА iCalendar: в разделы, указанные в нём,\n"
     "остальные ежегодные — в памятные даты, с --national — в праздники\n"
     "(«-» — из стандартного ввода)",
     R"roff(Добавляет события из файла iCalendar: события с разделом, записанным при
экспорте, \(em в этот раздел, остальные ежегодные \(em в памятные даты, а с
.B \-\-national
\(em в праздники; разовые события \(em всегда в памятные даты.
.B \-
вместо файла \(em стандартный ввод.)roff"},
    {PrintYear, "--print-year", {}, kFileCommands, Role::Command, Argument::Either, "ГОД", false, kPrintWith,
     HelpEntry::Below,
     "напечатать год в ФАЙЛ PDF («-» — в стандартный вывод)",
     R"roff(Печатает год в
.I ФАЙЛ
PDF;
.B \-
вместо файла \(em стандартный вывод.)roff"},
};
// clang-format on

constexpr ToolkitTexts kToolkitTexts = {
    "параметры Qt",
    "и другие параметры Qt",
    "передаются Qt; любой другой параметр или лишнее слово — ошибка",
    "Параметры Qt и другие, которые перечисляет его документация",
    R"roff(передаются Qt. Любой другой параметр и лишнее слово (например,
.B \-v
или
.BR 2026 )
\(em ошибка: окно не открывается, код возврата 2.
Если дисплея нет, программа говорит об этом и завершается с кодом 2.)roff",
};

// These names are written out and not taken from the rows, so a new terminal command needs its
// name here as well to appear under the exit codes.
constexpr std::string_view kTerminalStarts[] = {"--reminders", "--agenda", "--year", "--month"};
// The texts are roff. A request such as .B counts only at the start of a line, hence the line
// breaks inside the strings, and "\\-" reaches the page as "\-", a minus sign.
constexpr ExitCode kTerminalCodes[] = {
    {kExitDone, "выполнено; у\n.B \\-\\-reminders\nи\n.B \\-\\-agenda\n\\(em выведена хотя бы одна строка;"},
    {kExitNoneDue, "у\n.B \\-\\-reminders\n\\(em напоминаний на этот день нет, у\n.B \\-\\-agenda\n"
                   "\\(em в эти дни нет ни одного события;"},
    {kExitRefused, "неверные параметры (сообщение в stderr) или файл событий не удалось прочитать."},
};
// With a title, the starts follow it in parentheses: the title, then "(--reminders, --agenda,
// --year, --month):".
constexpr ExitCase kTerminalCases[] = {{"Команды для терминала", kTerminalStarts, kTerminalCodes}};

// The "-" accepted for standard input or output is a value of these commands and does not change
// their codes, so the bare names are enough.
constexpr std::string_view kFileCommandStarts[] = {"--export-ics", "--import-ics", "--print-year"};
// There is no code 1 for these commands: a bad command line and a file that cannot be read or
// written both end with 2.
constexpr ExitCode kFileCommandCodes[] = {
    {kExitDone, "выполнено;"},
    {kExitRefused, "неверные параметры или файл не удалось прочитать или записать."},
};
// The title is empty, so the list of starts opens the passage without parentheses.
constexpr ExitCase kFileCommandCases[] = {{{}, kFileCommandStarts, kFileCommandCodes}};

// The blank inside this start makes CaseTitle put it in quotes; otherwise the roff macro would
// take it as two arguments and set them in different fonts.
constexpr std::string_view kAutostartStatus[] = {"--autostart status"};
// Code 1 means "off" here and "failed" for on and off below, which is why --autostart has two
// cases and not one.
constexpr ExitCode kAutostartStatusCodes[] = {
    {kExitDone, "включён;"},
    {kExitAutostartOff, "выключен;"},
    {kExitAutostartProgramGone, "включён, но программы, которую он запускает, нет."},
};
constexpr std::string_view kAutostartTurn[] = {"--autostart on", "--autostart off"};
// Code 2 is told here and not among the status codes: it answers a word after --autostart that is
// none of the three, such as "--autostart maybe".
constexpr ExitCode kAutostartTurnCodes[] = {
    {kExitDone, "выполнено;"},
    {kExitAutostartFailed, "не удалось (причина в stderr);"},
    {kExitRefused, "после\n.B \\-\\-autostart\nне on, off и не status."},
};
// Both cases go into one group, so --help tells them in a single passage while the manual lists
// them one after the other.
constexpr ExitCase kAutostartCases[] = {{{}, kAutostartStatus, kAutostartStatusCodes},
                                        {{}, kAutostartTurn, kAutostartTurnCodes}};

// 126 and 127 are the numbers a POSIX shell also gives for a program that cannot be run and for
// one that is not found.
constexpr ExitCode kWindowCodes[] = {
    {kExitDone, "окно закрыто;"},
    {kExitRefused, "неверные параметры, нет дисплея или не найден модуль команд;"},
    {kExitWindowNotStarted, "программу окна не удалось запустить;"},
    {kExitNoWindowProgram, "программы окна нет."},
};
// Without starts the passage opens with the title and a colon alone, "Окно:".
constexpr ExitCase kWindowCases[] = {{"Окно", {}, kWindowCodes}};

// The digits in these passages are plain text, while the manual prints the constants. A changed
// constant or a new code has to be carried into the passage by hand, or --help and the manual will
// disagree. Lines are broken by hand too: they are indented on output but not refilled.
constexpr ExitCodeGroup kExitCodeGroups[] = {
    {"--reminders, --agenda, --year, --month: 0 — выполнено (--reminders,\n"
     "--agenda: выведена хотя бы одна строка), 1 — напоминаний или событий нет,\n"
     "2 — неверные параметры или файл событий не прочитан",
     kTerminalCases},
    {"--export-ics, --import-ics, --print-year: 0 — выполнено, 2 — неверные\n"
     "параметры или файл не прочитан или не записан",
     kFileCommandCases},
    {"--autostart status: 0 — включён, 1 — выключен, 3 — включён, но программы,\n"
     "которую он запускает, нет; on, off: 0 — выполнено, 1 — не удалось;\n"
     "2 — после --autostart не on, off или status",
     kAutostartCases},
    {"окно: 0 — закрыто, 2 — неверные параметры, нет дисплея или не найден\n"
     "модуль команд, 126 — программу окна не удалось запустить,\n"
     "127 — программы окна нет",
     kWindowCases},
};

} // namespace

// The rows live as long as the program, so a pointer to one, such as the option in a ReadWord, can
// be kept.
std::span<const Option> Options() { return kOptions; }

// Gives the first row with the id. For Toolkit, which many rows share, that is "-platform", so
// code that means the toolkit as a whole tests the id before coming here.
const Option &OptionOf(OptionId id) {
    const auto found =
        std::find_if(std::begin(kOptions), std::end(kOptions), [id](const Option &option) { return option.id == id; });
    // A new id without a row stops the program at its first lookup; going on would dereference the
    // end of the table.
    if (found == std::end(kOptions)) std::abort(); // every id has its row
    return *found;
}

// Use this where a command's companions would be used but the command line names no command;
// GoesWith needs a row and cannot answer for that start.
std::span<const Companion> WindowStartCompanions() { return kWindowStartWith; }

// --help and the manual page both walk these groups in this order, so moving one moves it in both.
std::span<const ExitCodeGroup> ExitCodeGroups() { return kExitCodeGroups; }

const ToolkitTexts &ToolkitEntry() { return kToolkitTexts; }

// Looks at the command's own list and at nothing else: --weeks goes with --year and not with
// --agenda. A row without companions, such as --help, gives false for any setting.
bool GoesWith(const Option &command, OptionId setting) {
    return std::any_of(command.companions.begin(), command.companions.end(),
                       [setting](const Companion &companion) { return companion.option == setting; });
}

// Works for a value name without "|" as well and returns it unchanged.
std::string ChoiceList(const Option &option) {
    std::string list(option.valueName);
    // The last bar goes first, while it can still be told from the others: "on|off|status" becomes
    // "on|off или status". With two words, "first|full" is finished here as "first или full".
    if (const std::size_t last = list.rfind('|'); last != std::string::npos) list.replace(last, 1, " или ");
    // The bars that are left become commas, giving "on, off или status". The replacement contains
    // no bar, so the loop ends.
    for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|')) list.replace(bar, 1, ", ");
    return list;
}

bool IsChoiceOf(const Option &option, std::string_view value) {
    // Without this, a placeholder such as "ГОД" would be taken for the one word allowed.
    if (!option.choice) return false;
    // Walks the words in place: for "status" the view shrinks from "on|off|status" to "off|status"
    // and then to "status", which matches.
    for (std::string_view words = option.valueName;;) {
        const std::size_t bar = words.find('|');
        // The whole word has to match, case included: "o" and "on|off" are both refused. At the
        // last word there is no bar, and substr takes the rest.
        if (words.substr(0, bar) == value) return true;
        // Must come before the step below, since npos + 1 wraps to 0 and the loop would compare
        // the same word for ever.
        if (bar == std::string_view::npos) return false;
        words.remove_prefix(bar + 1);
    }
}

} // namespace pc
