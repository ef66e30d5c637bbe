/*
 * Builds the --help text and the manual page from the option table, so a changed row shows up in
 * both. HelpText joins fixed passages with entries indented for a terminal. ManualPage copies a
 * template line by line, putting the version in place of its token and the result of ManualText in
 * place of marker lines. Small functions below them return finished pieces: help pieces are plain
 * UTF-8, manual pieces are roff, and the pieces made of whole lines end with a line break so that
 * they can be joined directly.
 */
#include "options/option_texts.h"

#include "options/option_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace pc {

namespace {

// Ends with the heading of the terminal commands, so their entries have to follow at once.
constexpr std::string_view kHelpHead = "Использование: perpetual-calendar [ПАРАМЕТРЫ]\n"
                                       "Вечный календарь на 1900–2099 годы: праздники, памятные даты и напоминания.\n"
                                       "Без параметров открывает окно календаря.\n"
                                       "\n"
                                       "Команды для терминала (окно не открывается, дисплей не нужен, файл событий\n"
                                       "не изменяется):\n";
constexpr std::string_view kHelpWindow = "\nЗапуск окна:\n";
// Ends with the heading of the exit codes, which HelpText appends right after it.
constexpr std::string_view kHelpNotes = "\n"
                                        "--file ПУТЬ — файл событий вместо memo.ini. Без --file окно работает\n"
                                        "с memo.ini в текущей папке; пункт меню запускает его в папке\n"
                                        "$XDG_DATA_HOME/perpetual-calendar, по умолчанию\n"
                                        "~/.local/share/perpetual-calendar.\n"
                                        "Остальные команды без --file читают memo.ini в текущей папке, если он\n"
                                        "там есть, а иначе тот, с которым работает пункт меню.\n"
                                        "Управляющие знаки в названиях событий и путях выводятся как \\xHH.\n"
                                        "\n"
                                        "Коды выхода:\n";

// --help fits a terminal of 80 columns.
constexpr std::size_t kHelpWidth = 79;
// The text of an entry shown beside its usage starts in this column.
constexpr std::size_t kBesideColumn = 17;

// Exact equality, not a test of the bit: --file is answered by the terminal too, but also by
// others, so it belongs to the window's section.
bool OnlyTerminal(const Option &option) { return option.answeredBy == kTerminal; }

// Columns of UTF-8 text: one to a character.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "ГОД" has six bytes and
    // three columns.
    for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

// Each line of `text` after `indent`.
std::string Indented(std::string_view text, std::string_view indent, std::string_view firstIndent) {
    std::string out;
    // An empty text still gives one line, the indent alone, and a text ending in a line break
    // would give an extra one, so the table's texts end without it.
    for (bool first = true;; first = false) {
        const std::size_t end = text.find('\n');
        out += first ? firstIndent : indent;
        out += text.substr(0, end);
        out += '\n';
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

// The pieces one after another.
template <typename... Pieces> std::string Cat(const Pieces &...pieces) {
    std::string out;
    // The sizes are summed first so that the appends need no reallocation. The fold needs at least
    // one piece to compile.
    out.reserve((std::string_view(pieces).size() + ...));
    (out.append(std::string_view(pieces)), ...);
    return out;
}

// The option and its argument as a command line writes it: "--year ГОД".
std::string Usage(const Option &option) {
    // Examples are "--minimized", "--file ПУТЬ" and "--year [ГОД]".
    switch (option.argument) {
    case Argument::None: break;
    case Argument::Either:
    case Argument::Separate: return Cat(option.name, " ", option.valueName);
    case Argument::Joined: return Cat(option.name, "=", option.valueName);
    case Argument::Optional: return Cat(option.name, " [", option.valueName, "]");
    }
    return std::string(option.name);
}

// With the settings that go with a command: "--year ГОД [--weeks first|full] …".
std::string CommandUsage(const Option &option) {
    std::string usage = Usage(option);
    for (const Companion &companion : option.companions) {
        const std::string setting = Usage(OptionOf(companion.option));
        // A companion with a text for its absence is required and goes without brackets:
        // "--print-year ГОД --pdf ФАЙЛ [--file ПУТЬ]".
        usage += companion.missing.empty() ? Cat(" [", setting, "]") : Cat(" ", setting);
    }
    return usage;
}

std::string HelpEntryText(const Option &option) {
    if (option.helpEntry == HelpEntry::Beside) {
        std::string usage = option.alias.empty() ? Cat("  ", option.name) : Cat("  ", option.alias, ", ", option.name);
        // Pads "  -h, --help" from 12 to 17 characters; a longer usage would still keep two blanks
        // before its text. Bytes equal columns here because the names are ASCII.
        usage.resize(std::max(kBesideColumn, usage.size() + 2), ' ');
        return Cat(usage, option.help, "\n");
    }
    return Cat("  ", CommandUsage(option), "\n", Indented(option.help, "        ", "        "));
}

// The toolkit's entry: the options it names, filled into lines, then what
// becomes of them.
std::string ToolkitHelp() {
    // The names and the closing words are joined first and then split at blanks, so a comma stays
    // with the name before it.
    std::string words;
    for (const Option &option : Options())
        if (option.helpEntry == HelpEntry::Named) words += Cat(words.empty() ? "" : ", ", option.name);
    words += Cat(" ", ToolkitEntry().afterNames);
    std::string out, line = "  ";
    for (std::size_t start = 0; start < words.size();) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        const std::string_view word = std::string_view(words).substr(start, end - start);
        // After "-reverse," the line has 64 columns, and 64 + 1 + 17 for "-qwindowgeometry," is
        // 82, over 79, so a new line starts. A size of 2 means the line holds just its indent;
        // testing it keeps an overlong word from leaving an empty line.
        if (line.size() > 2 && Columns(line) + 1 + Columns(word) > kHelpWidth) {
            out += Cat(line, "\n");
            line = "  ";
        }
        if (line.size() > 2) line += ' ';
        line += word;
        // Steps over the blank; after the last word this passes the end and stops the loop.
        start = end + 1;
    }
    return Cat(out, line, "\n", Indented(ToolkitEntry().help, "        ", "        "));
}

// An option's name in roff, every hyphen a minus: "\-\-export\-ics".
std::string Roff(std::string_view name) {
    std::string out;
    // The view of one character points at the loop's own copy, which is fine because it is
    // appended at once.
    for (const char c : name) out += c == '-' ? std::string_view("\\-") : std::string_view(&c, 1);
    return out;
}

// A choice's words in roff, between `separator`s: "on\fR|\fPoff".
std::string RoffChoice(std::string_view words, std::string_view separator) {
    std::string out;
    for (const char c : words) out += c == '|' ? separator : std::string_view(&c, 1);
    return out;
}

// The option and its argument within a bold item tag: "\-\-year \fIГОД\fP".
std::string RoffUsage(const Option &option) {
    const std::string name = Roff(option.name);
    // Choice words are typed as they stand and stay bold with a roman bar between them; a
    // placeholder is italic. \fP returns to the font before, here the bold of the tag.
    const std::string value =
        option.choice ? RoffChoice(option.valueName, "\\fR|\\fP") : Cat("\\fI", option.valueName, "\\fP");
    switch (option.argument) {
    case Argument::None: break;
    case Argument::Either:
    case Argument::Separate: return Cat(name, " ", value);
    case Argument::Joined: return Cat(name, "=", value);
    case Argument::Optional: return Cat(name, " \\fR[\\fP", value, "\\fR]\\fP");
    }
    return name;
}

// An option's item: its tag, with the settings that have no item of their
// own, and its paragraph.
std::string ManualItem(const Option &option) {
    // For --help the tag begins "\-h\fR, \fP\-\-help", with the comma in roman.
    std::string tag = option.alias.empty() ? std::string() : Cat(Roff(option.alias), "\\fR, \\fP");
    tag += RoffUsage(option);
    for (const Companion &companion : option.companions) {
        const Option &setting = OptionOf(companion.option);
        // A setting with its own paragraph is described there, so --print-year shows --pdf in its
        // tag but not --file.
        if (!setting.manual.empty()) continue;
        tag += companion.missing.empty() ? Cat(" \\fR[\\fP", RoffUsage(setting), "\\fR]\\fP")
                                         : Cat(" ", RoffUsage(setting));
    }
    // .TP takes the next line as the tag and what follows as the indented paragraph, so the order
    // of these lines is fixed.
    return Cat(".TP\n.B ", tag, "\n", option.manual, "\n");
}

std::string ToolkitItem() {
    std::string tag, others;
    for (const Option &option : Options()) {
        if (option.id != OptionId::Toolkit) continue;
        const std::string name = Cat(Roff(option.name), option.argument == Argument::Joined ? "=" : "");
        // Named options form the tag, where \% keeps a name from being hyphenated; the others go
        // into a parenthesised list inside the paragraph. The final call closes the parenthesis.
        if (option.helpEntry == HelpEntry::Named)
            tag += Cat(tag.empty() ? "" : "\\fR, \\fP", "\\%", name);
        else
            others += Cat(others.empty() ? ".RB ( " : " ,\n.BR ", name);
    }
    return Cat(".TP\n.B ", tag, "\n", ToolkitEntry().manualBefore, "\n", others, " ),\n", ToolkitEntry().manualAfter,
               "\n");
}

// The argument of a command line in the synopsis, on its own line.
std::string SynopsisValue(const Option &option, std::string_view after) {
    // .BR alternates bold and roman by argument, so the blanks matter: "first | full ]" sets the
    // words bold and the bar and bracket roman.
    if (option.choice) return Cat(".BR ", RoffChoice(option.valueName, " | "), after, "\n");
    return Cat(after.empty() ? ".I " : ".IR ", option.valueName, after, "\n");
}

// A setting in a synopsis line: ".RB [ \-\-file" and ".IR ПУТЬ ]".
std::string SynopsisSetting(const Companion &companion) {
    // Tested before the lookup, which would return the single row "-platform".
    if (companion.option == OptionId::Toolkit) return Cat(".RI [ \"", ToolkitEntry().synopsis, "\" ]\n");
    const Option &setting = OptionOf(companion.option);
    const bool optional = companion.missing.empty();
    const bool valued = setting.argument == Argument::Either || setting.argument == Argument::Separate;
    if (!valued) return Cat(optional ? ".RB [ " : ".B ", RoffUsage(setting), optional ? " ]\n" : "\n");
    // A valued setting takes two lines because its name is bold and its value has another font.
    // The bracket opened on the first is closed by the second through `after`.
    return Cat(optional ? ".RB [ " : ".B ", Roff(setting.name), "\n", SynopsisValue(setting, optional ? " ]" : ""));
}

std::string SynopsisLine(const Option *command, std::span<const Companion> companions) {
    std::string line = ".B perpetual-calendar";
    if (command) {
        line += Cat(" ", Roff(command->name), "\n");
        if (command->argument == Argument::Either || command->argument == Argument::Separate)
            line += SynopsisValue(*command, "");
        else if (command->argument == Argument::Optional)
            line += Cat(".RI [ ", command->valueName, " ]\n");
    } else {
        // The program's name must end its line before the settings, since they begin with a
        // request of their own.
        line += "\n";
    }
    for (const Companion &companion : companions) line += SynopsisSetting(companion);
    return line;
}

std::string Synopsis() {
    // The window's own start comes first, then a line for every command in table order, and last
    // the line for --help and --version.
    std::string out = SynopsisLine(nullptr, WindowStartCompanions());
    std::string info;
    for (const Option &option : Options()) {
        if (option.role == Role::Command) out += Cat(".br\n", SynopsisLine(&option, option.companions));
        // The quoted bar is one argument of .BR, so it falls on the roman turn between two bold
        // names.
        if (option.role == Role::Info) info += Cat(info.empty() ? "" : " \" | \" ", Roff(option.name));
    }
    return Cat(out, ".br\n.B perpetual-calendar\n.BR ", info, "\n");
}

std::string ManualItems(bool terminal) {
    std::string out;
    bool toolkitShown = false;
    for (const Option &option : Options()) {
        // With `terminal` false this takes everything the terminal does not answer alone, file
        // commands and --autostart included.
        if (OnlyTerminal(option) != terminal) continue;
        // Checked before the manual text, because toolkit rows have none and would be skipped. The
        // first of them brings the item for the whole family, and the flag stops the rest from
        // repeating it.
        if (option.id == OptionId::Toolkit) {
            if (!std::exchange(toolkitShown, true)) out += ToolkitItem();
        } else if (!option.manual.empty()) {
            out += ManualItem(option);
        }
    }
    return out;
}

// "Команды для терминала (--reminders, --agenda, --year, --month):" as roff lines.
std::string CaseTitle(const ExitCase &exitCase) {
    if (exitCase.starts.empty()) return Cat(exitCase.manualTitle, ":\n");
    const bool titled = !exitCase.manualTitle.empty();
    std::string out = titled ? Cat(exitCase.manualTitle, "\n") : std::string();
    for (std::size_t i = 0; i < exitCase.starts.size(); ++i) {
        const std::string_view start = exitCase.starts[i];
        // Quotes keep "--autostart status" one argument, so it is bold as a whole.
        const std::string shown =
            start.find(' ') == std::string_view::npos ? Roff(start) : Cat("\"", Roff(start), "\"");
        const bool last = i + 1 == exitCase.starts.size();
        // With a title the first line is ".RB ( \-\-reminders ,", which starts in roman for the
        // parenthesis; later lines start in bold. The last one ends in "):" or, without a title,
        // ":".
        out += Cat(i == 0 && titled ? ".RB ( " : ".BR ", shown, last ? (titled ? " ):" : " :") : " ,", "\n");
    }
    return out;
}

std::string ExitCodesText() {
    std::string out;
    for (const ExitCodeGroup &group : ExitCodeGroups()) {
        for (const ExitCase &exitCase : group.cases) {
            // Separates a case from the one before it and ends the indent of its last .TP; the
            // first case needs none.
            if (!out.empty()) out += ".PP\n";
            out += CaseTitle(exitCase);
            for (const ExitCode &code : exitCase.codes)
                out += Cat(".TP\n.B ", std::to_string(code.code), "\n", code.manual, "\n");
        }
    }
    return out;
}

struct Marker {
    std::string_view line;
    ManualPart part;
};
// The place in this array is also the index into ManualPage's `seen`. A part added here becomes
// required in the template.
constexpr std::array<Marker, 4> kMarkers = {{
    {".\\\" table: synopsis", ManualPart::Synopsis},
    {".\\\" table: terminal commands", ManualPart::TerminalCommands},
    {".\\\" table: window start", ManualPart::WindowStart},
    {".\\\" table: exit codes", ManualPart::ExitCodes},
}};
constexpr std::string_view kMarkerStart = ".\\\" table:";
constexpr std::string_view kVersion = "@PROJECT_VERSION@";

} // namespace

std::string HelpText() {
    std::string out(kHelpHead);
    for (const Option &option : Options())
        if (OnlyTerminal(option) && option.helpEntry != HelpEntry::None) out += HelpEntryText(option);
    out += kHelpWindow;
    bool toolkitShown = false;
    for (const Option &option : Options()) {
        // Drops the settings shown in their commands' usage and the toolkit options that --help
        // leaves to the manual.
        if (OnlyTerminal(option) || option.helpEntry == HelpEntry::None) continue;
        if (option.helpEntry == HelpEntry::Named) {
            if (!std::exchange(toolkitShown, true)) out += ToolkitHelp();
        } else {
            out += HelpEntryText(option);
        }
    }
    out += kHelpNotes;
    for (const ExitCodeGroup &group : ExitCodeGroups()) out += Indented(group.help, "    ", "  ");
    return out;
}

std::string ManualText(ManualPart part) {
    switch (part) {
    case ManualPart::Synopsis: return Synopsis();
    case ManualPart::TerminalCommands: return ManualItems(true);
    case ManualPart::WindowStart: return ManualItems(false);
    case ManualPart::ExitCodes: return ExitCodesText();
    }
    return {};
}

// `problem` is written just when the result is empty. Text built before a fault was found is
// discarded.
std::optional<std::string> ManualPage(std::string_view pageTemplate, std::string_view version, std::string &problem) {
    std::string out;
    std::array<bool, kMarkers.size()> seen{};
    while (!pageTemplate.empty()) {
        const std::size_t end = pageTemplate.find('\n');
        std::string line(pageTemplate.substr(0, end));
        // Without a final line break the rest of the template is the last line, and removing it
        // whole ends the loop.
        pageTemplate.remove_prefix(end == std::string_view::npos ? pageTemplate.size() : end + 1);
        // Any line with the marker prefix must match a known marker exactly, so a misspelt name or
        // a trailing blank is reported and not copied into the page as a comment.
        if (line.starts_with(kMarkerStart)) {
            std::size_t i = 0;
            while (i < kMarkers.size() && kMarkers[i].line != line) ++i;
            if (i == kMarkers.size() || seen[i]) {
                problem = Cat(i == kMarkers.size() ? "неизвестная часть: " : "часть указана дважды: ", line);
                return std::nullopt;
            }
            seen[i] = true;
            out += ManualText(kMarkers[i].part);
            continue;
        }
        // The search resumes after the inserted version, so a version that contained the token
        // itself could not make it loop. Text from the table is added above and not searched.
        for (std::size_t at = line.find(kVersion); at != std::string::npos;
             at = line.find(kVersion, at + version.size()))
            line.replace(at, kVersion.size(), version);
        out += Cat(line, "\n");
    }
    // A marker absent from the template is an error, because its part of the page would be lost
    // silently. The first one in array order is reported.
    for (std::size_t i = 0; i < kMarkers.size(); ++i) {
        if (!seen[i]) {
            problem = Cat("нет строки ", kMarkers[i].line);
            return std::nullopt;
        }
    }
    return out;
}

} // namespace pc
