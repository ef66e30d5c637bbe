#include "cli/command_line.h"

#include "calendar/calendar.h"
#include "events/control_characters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace pc {

namespace {

// The window program's options that take the next argument as their value:
// a value that reads like one of ours must not turn its start into ours.
constexpr std::array<std::string_view, 5> kWindowValueOptions = {"--autostart", "--export-ics", "--import-ics",
                                                                 "--print-year", "--pdf"};
constexpr std::array<std::string_view, 2> kWindowFlags = {"--minimized", "--national"};
constexpr std::array<std::string_view, 4> kTerminalValueOptions = {"--date", "--file", "--weeks", "--year"};

template <std::size_t N> bool OneOf(std::string_view name, const std::array<std::string_view, N> &names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "--name=value" split at its first '='; a bare option has no value.
struct Option {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

Option SplitOption(std::string_view arg) {
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

bool IsTerminalCommand(std::string_view name) {
    return name == "--help" || name == "-h" || name == "--version" || name == "--reminders" || name == "--year";
}

std::optional<int> Digits(std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Quoted(std::string_view text) { return "«" + EscapeControls(text) + "»"; }

} // namespace

std::optional<Date> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    if (!year || !month || !day || *year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    if (*day > DaysInMonth(*year, *month)) return std::nullopt;
    return Date{*year, *month, *day};
}

CommandLine ParseCommandLine(const std::vector<std::string_view> &args) {
    // First only whether the command line is ours at all.
    bool ours = false;
    for (std::size_t i = 0; i < args.size() && !ours; ++i) {
        const Option option = SplitOption(args[i]);
        if (IsTerminalCommand(option.name))
            ours = true;
        else if (!option.inlineValue && (OneOf(option.name, kWindowValueOptions) || option.name == "--file"))
            ++i;
    }
    if (!ours) return {};

    CommandLine result;
    result.kind = CommandLine::Kind::Refused;
    TerminalRequest &request = result.request;
    bool help = false, version = false, reminders = false, year = false;
    std::optional<std::string_view> dateText, weeksText, yearText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Option option = SplitOption(args[i]);
        const std::string_view name = option.name;
        if (name == "--help" || name == "-h" || name == "--version" || name == "--reminders") {
            if (option.inlineValue) {
                result.error = "у параметра " + std::string(name) + " не бывает значения";
                return result;
            }
            (name == "--version" ? version : name == "--reminders" ? reminders : help) = true;
            continue;
        }
        if (OneOf(name, kTerminalValueOptions)) {
            std::optional<std::string_view> value = option.inlineValue;
            if (!value) {
                if (i + 1 == args.size()) {
                    result.error = "после " + std::string(name) + " нужно значение";
                    return result;
                }
                value = args[++i];
            }
            if (name == "--file") {
                if (request.file) {
                    result.error = "параметр --file задан дважды";
                    return result;
                }
                if (value->empty()) {
                    result.error = "после --file нужен путь к файлу";
                    return result;
                }
                request.file = std::string(*value);
                continue;
            }
            auto &slot = name == "--date" ? dateText : name == "--weeks" ? weeksText : yearText;
            if (slot) {
                result.error = "параметр " + std::string(name) + " задан дважды";
                return result;
            }
            slot = *value;
            if (name == "--year") year = true;
            continue;
        }
        if (OneOf(name, kWindowValueOptions) || OneOf(name, kWindowFlags)) {
            result.error =
                "параметр " + std::string(name) + " относится к окну и не сочетается с командами для терминала";
            return result;
        }
        result.error =
            name.starts_with("-") ? "неизвестный параметр " + Quoted(args[i]) : "лишний аргумент " + Quoted(args[i]);
        return result;
    }

    // --help and --version answer whichever command is asked with them.
    if (help || version) {
        request.action = help ? TerminalAction::Help : TerminalAction::Version;
        result.kind = CommandLine::Kind::Terminal;
        return result;
    }
    if (reminders && year) {
        result.error = "--reminders и --year — разные команды, нужна одна из них";
        return result;
    }
    if (!reminders && !year) {
        result.error = "нужна команда --reminders или --year";
        return result;
    }
    request.action = reminders ? TerminalAction::Reminders : TerminalAction::Year;
    if (dateText) {
        request.date = ParseDate(*dateText);
        if (!request.date) {
            result.error = "дата " + Quoted(*dateText) + " не день 1900–2099 годов в виде ГГГГ-ММ-ДД";
            return result;
        }
    }
    if (weeksText) {
        if (reminders) {
            result.error = "--weeks относится только к --year";
            return result;
        }
        if (*weeksText != "first" && *weeksText != "full") {
            result.error = "после --weeks нужно first или full, а не " + Quoted(*weeksText);
            return result;
        }
        request.weeks = *weeksText == "first" ? WeekOption::First : WeekOption::Full;
    }
    if (year) {
        const std::optional<int> number = Digits(*yearText);
        if (!number || *number < kFirstYear || *number > kLastYear) {
            result.error = "год " + Quoted(*yearText) + " не число от 1900 до 2099";
            return result;
        }
        request.year = *number;
    }
    result.kind = CommandLine::Kind::Terminal;
    return result;
}

} // namespace pc
