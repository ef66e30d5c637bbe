#include "autostart/start_options.h"

#include "autostart/autostart_entry.h"
#include "events/control_characters.h"
#include "events/store/terminal_stream.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pc {

namespace {

constexpr std::string_view kAutostart = "--autostart";
constexpr int kAutostartProgramMissing = 3;
constexpr std::string_view kFile = "--file";

// The toolkit's own options as its documentation lists them for this
// platform (QGuiApplication, QApplication, X11): these take the next
// argument as their value, ...
constexpr std::array<std::string_view, 12> kToolkitValueOptions = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
// ... these stand alone, ...
constexpr std::array<std::string_view, 2> kToolkitFlags = {"-reverse", "-widgetcount"};
// ... and these carry their value after "=".
constexpr std::array<std::string_view, 3> kToolkitInlineOptions = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N> bool OneOf(std::string_view name, const std::array<std::string_view, N> &names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsToolkitInline(std::string_view argument) {
    return std::any_of(kToolkitInlineOptions.begin(), kToolkitInlineOptions.end(),
                       [argument](std::string_view prefix) { return argument.starts_with(prefix); });
}

std::string Quoted(std::string_view text) { return "«" + EscapeControls(text) + "»"; }

// A refused command line, told as the terminal's commands tell it.
int Refuse(std::ostream &err, const std::string &why) {
    err << "perpetual-calendar: " << why << "\nПодробнее: perpetual-calendar --help\n";
    return 2;
}

// on: 0 when done; off: 0 when done; status: 0 when on, 1 when off, 3 when
// on but the program it starts is gone. A failure is 1, a bad argument 2.
int RunAutostart(std::string_view what, const AutostartEntry &entry, std::ostream &out, std::ostream &err) {
    const auto where = entry.path();
    const std::string shown = where ? ": " + EscapeControls(where->string()) : std::string(".");
    if (what == "status") {
        if (!entry.isOn()) {
            out << "Запуск при входе в систему выключен.\n";
            return 1;
        }
        if (const auto missing = entry.missingProgram()) {
            out << "Запуск при входе в систему не сработает: "
                << (missing->empty() ? std::string("в файле запуска не указана программа")
                                     : "программы " + EscapeControls(missing->string()) + " нет")
                << " (файл запуска" << shown << "). Включить заново: perpetual-calendar --autostart on\n";
            return kAutostartProgramMissing;
        }
        out << "Запуск при входе в систему включён" << shown << '\n';
        return 0;
    }
    if (what == "on" || what == "off") {
        const bool turningOn = what == "on";
        if (const auto error = turningOn ? entry.turnOn() : entry.turnOff()) {
            // The reason names paths, which may hold anything.
            err << "perpetual-calendar: " << EscapeControls(AutostartFailureText(turningOn, *error)) << '\n';
            return 1;
        }
        out << (turningOn ? "Запуск при входе в систему включён" + shown
                          : std::string("Запуск при входе в систему выключен."))
            << '\n';
        return 0;
    }
    err << "perpetual-calendar: после --autostart нужно on, off или status\n";
    return 2;
}

} // namespace

StartOptions ReadStartOptions(int argc, const char *const *argv, const AutostartEntry &entry, std::ostream &out,
                              std::ostream &err) {
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--minimized") {
            options.minimized = true;
        } else if (argument == kFile || (argument.starts_with(kFile) && argument[kFile.size()] == '=')) {
            std::optional<std::string_view> value;
            if (argument.size() > kFile.size())
                value = argument.substr(kFile.size() + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            if (!value) {
                options.exitCode = Refuse(err, "после --file нужно значение");
                return options;
            }
            if (options.file) {
                options.exitCode = Refuse(err, "параметр --file задан дважды");
                return options;
            }
            if (value->empty()) {
                options.exitCode = Refuse(err, "после --file нужен путь к файлу");
                return options;
            }
            options.file = std::string(*value);
        } else if (OneOf(argument, kToolkitValueOptions)) {
            if (i + 1 == argc) {
                options.exitCode = Refuse(err, "после " + std::string(argument) + " нужно значение");
                return options;
            }
            ++i; // the toolkit's, as it reads it
        } else if (OneOf(argument, kToolkitFlags) || IsToolkitInline(argument)) {
            // the toolkit's
        } else if (argument == kAutostart) {
            options.exitCode =
                RunAutostart(i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view(), entry, out, err);
            return options;
        } else if (argument.starts_with(kAutostart) && argument[kAutostart.size()] == '=') {
            options.exitCode = RunAutostart(argument.substr(kAutostart.size() + 1), entry, out, err);
            return options;
        } else {
            // The commands have been answered by now: what is left would be
            // ignored, and a misspelt option must not start a window silently.
            options.exitCode = Refuse(err, (argument.starts_with('-') ? "неизвестный параметр " : "лишний аргумент ") +
                                               Quoted(argument));
            return options;
        }
    }
    return options;
}

StartOptions ReadStartOptions(int argc, const char *const *argv) {
    // The usual starts (the menu's, the login's) write nothing: no streams,
    // whose first construction builds the C++ locale.
    if (argc <= 1) return {};
    if (argc == 2 && std::string_view(argv[1]) == "--minimized") {
        StartOptions options;
        options.minimized = true;
        return options;
    }
    TerminalStream out(stdout);
    TerminalStream err(stderr);
    return ReadStartOptions(argc, argv, AutostartEntry::ForThisProcess(), out, err);
}

} // namespace pc
