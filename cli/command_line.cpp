/*
 * Turns the program's arguments into a request for one terminal command, or into a Russian message
 * that says why not. ParseCommandLine first collects: it goes through the words with OptionReader
 * and keeps the raw value texts. Then it settles which command was asked, whether the settings go
 * with it, and at last what the values mean, so a wrong combination is reported ahead of a bad
 * value. The first trouble found ends the parse.
 */
#include "cli/command_line.h"

#include "calendar/calendar.h"
#include "events/control_characters.h"
#include "options/option_reader.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <tuple>
#include <utility>

namespace pc {

namespace {

// Decimal digits alone: a sign, a blank or an empty text gives nothing. Nine digits reach
// 999999999 at most, which fits an int, so from_chars cannot overflow and its result needs no
// check.
std::optional<int> Digits(std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Quoted(std::string_view text) { return "«" + EscapeControls(text) + "»"; }

// The commands of this program that list `setting` ("--year и --month"),
// or all of them ("--reminders, --agenda, --year или --month").
std::string TerminalCommands(std::optional<OptionId> setting, std::string_view last) {
    // The names keep the table's order, and last joins the final pair: with " или " three names
    // read "a, b или c", and a single name stands alone.
    std::vector<std::string_view> names;
    for (const Option &option : Options())
        if ((option.answeredBy & kTerminal) && option.role == Role::Command && (!setting || GoesWith(option, *setting)))
            names.push_back(option.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? last : std::string_view(", ");
        text += names[i];
    }
    return text;
}

// A month of the calendar's years written YYYY-MM.
std::optional<std::pair<int, int>> ParseMonth(std::string_view text) {
    // Length and dash pin the two fields, and Digits then refuses anything else in them: 2026-07
    // gives {2026, 7}, while 2026-7 is too short.
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    if (!year || !month || *year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12) return std::nullopt;
    return std::pair{*year, *month};
}

} // namespace

std::optional<Date> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day || *year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    // Asked once the month is known to be 1 to 12; 2024-02-29 passes, 2023-02-29 does not.
    if (*day > DaysInMonth(*year, *month)) return std::nullopt;
    return Date{*year, *month, *day};
}

CommandLine ParseCommandLine(const std::vector<std::string_view> &args) {
    // First only whether the command line is ours at all.
    if (!NamesCommandOf(args, kTerminal)) return {};

    CommandLine result;
    // Refused until proven otherwise: an early return for trouble has just to set the error, and
    // kind turns to Terminal where the request is complete.
    result.kind = CommandLine::Kind::Refused;
    TerminalRequest &request = result.request;
    bool help = false, version = false;
    std::vector<const Option *> commands;
    std::optional<std::string_view> dateText, weeksText, daysText, yearText, monthText;
    for (OptionReader reader(args); !reader.Done();) {
        const ReadWord read = reader.Read();
        if (!read.option) {
            result.error = read.word.starts_with("-") ? "неизвестный параметр " + Quoted(read.word)
                                                      : "лишний аргумент " + Quoted(read.word);
            return result;
        }
        const Option &option = *read.option;
        const std::string name(read.name);
        if (!(option.answeredBy & kTerminal)) {
            result.error = "параметр " + name + " относится к окну и не сочетается с командами для терминала";
            return result;
        }
        if (read.trouble == ReadWord::Trouble::ValueNotTaken) {
            result.error = "у параметра " + name + " не бывает значения";
            return result;
        }
        if (read.trouble == ReadWord::Trouble::ValueMissing) {
            result.error = "после " + name + " нужно значение";
            return result;
        }
        // Noted and not answered yet, so a mistake later on the line still refuses it.
        if (option.role == Role::Info) {
            (option.id == OptionId::Version ? version : help) = true;
            continue;
        }
        // Repeating a command is no conflict: it enters the list once. A second value for it is
        // caught by the slot below.
        if (option.role == Role::Command && std::find(commands.begin(), commands.end(), &option) == commands.end())
            commands.push_back(&option);
        // A command given bare leaves its text unset, and the request keeps 0, which stands for
        // today's year or month.
        if (!read.value) continue;
        // The path goes straight into the request, as a copy; the other values wait as views into
        // args until the command is known.
        if (option.id == OptionId::File) {
            if (request.file) {
                result.error = "параметр --file задан дважды";
                return result;
            }
            if (read.value->empty()) {
                result.error = "после --file нужен путь к файлу";
                return result;
            }
            request.file = std::string(*read.value);
            continue;
        }
        // Any option without a branch here lands in yearText, so a new option that takes a value
        // needs a slot of its own.
        auto &slot = option.id == OptionId::Date    ? dateText
                     : option.id == OptionId::Weeks ? weeksText
                     : option.id == OptionId::Days  ? daysText
                     : option.id == OptionId::Month ? monthText
                                                    : yearText;
        if (slot) {
            result.error = "параметр " + name + " задан дважды";
            return result;
        }
        slot = *read.value;
    }

    // --help and --version answer whichever command is asked with them.
    if (help || version) {
        // Help wins over version. The collected texts are not examined, so --help with an
        // impossible --date is still answered.
        request.action = help ? TerminalAction::Help : TerminalAction::Version;
        result.kind = CommandLine::Kind::Terminal;
        return result;
    }
    std::sort(commands.begin(), commands.end()); // as the table lists them: rows of one array
    if (commands.size() > 1) {
        result.error = std::string(commands[0]->name) + " и " + std::string(commands[1]->name) +
                       " — разные команды, нужна одна из них";
        return result;
    }
    if (commands.empty()) {
        result.error = "нужна одна из команд " + TerminalCommands(std::nullopt, " или ");
        return result;
    }
    const Option &command = *commands[0];
    switch (command.id) {
    case OptionId::Reminders: request.action = TerminalAction::Reminders; break;
    case OptionId::Agenda: request.action = TerminalAction::Agenda; break;
    case OptionId::Year: request.action = TerminalAction::Year; break;
    case OptionId::Month: request.action = TerminalAction::Month; break;
    default: result.error = "команда " + std::string(command.name) + " не для терминала"; return result;
    }
    // A setting given to a command that does not take it.
    for (const auto &[setting, text] : {std::pair{OptionId::Weeks, weeksText}, std::pair{OptionId::Days, daysText}}) {
        // Checked ahead of the values, so a misplaced --days is called misplaced even when its
        // number is bad too.
        if (text && !GoesWith(command, setting)) {
            result.error =
                std::string(OptionOf(setting).name) + " относится только к " + TerminalCommands(setting, " и ");
            return result;
        }
    }
    if (dateText) {
        request.date = ParseDate(*dateText);
        if (!request.date) {
            result.error = "дата " + Quoted(*dateText) + " не день 1900–2099 годов в виде ГГГГ-ММ-ДД";
            return result;
        }
    }
    if (weeksText) {
        const Option &weeks = OptionOf(OptionId::Weeks);
        if (!IsChoiceOf(weeks, *weeksText)) {
            result.error =
                "после " + std::string(weeks.name) + " нужно " + ChoiceList(weeks) + ", а не " + Quoted(*weeksText);
            return result;
        }
        // IsChoiceOf has let through just the listed words, so whatever is not "first" counts as
        // full; a third choice in the table would need its own case.
        request.weeks = *weeksText == "first" ? WeekOption::First : WeekOption::Full;
    }
    if (daysText) {
        const std::optional<int> number = Digits(*daysText);
        // The number is tested for presence before it is read; 1 and 366 pass, 0 and 367 do not.
        if (!number || *number < 1 || *number > kMaxAgendaDays) {
            result.error = "после --days нужно число дней от 1 до " + std::to_string(kMaxAgendaDays) + ", а не " +
                           Quoted(*daysText);
            return result;
        }
        request.days = *number;
    }
    if (yearText) {
        const std::optional<int> number = Digits(*yearText);
        if (!number || *number < kFirstYear || *number > kLastYear) {
            result.error = "год " + Quoted(*yearText) + " не число от 1900 до 2099";
            return result;
        }
        request.year = *number;
    }
    if (monthText) {
        const std::optional<std::pair<int, int>> month = ParseMonth(*monthText);
        if (!month) {
            result.error = "месяц " + Quoted(*monthText) + " не месяц 1900–2099 годов в виде ГГГГ-ММ";
            return result;
        }
        // A month carries its year: 2026-07 sets both fields, which PrintYearOrMonth otherwise
        // takes from today.
        std::tie(request.year, request.month) = *month;
    }
    result.kind = CommandLine::Kind::Terminal;
    return result;
}

} // namespace pc
