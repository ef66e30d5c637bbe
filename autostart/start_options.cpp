#include "autostart/start_options.h"

#include "autostart/autostart_entry.h"
#include "events/terminal_stream.h"

#include <string_view>

namespace pc {

namespace {

constexpr std::string_view kAutostart = "--autostart";

// on: 0 when done; off: 0 when done; status: 0 when on, 1 when off. A
// failure is 1, a bad argument 2.
int RunAutostart(std::string_view what, const AutostartEntry &entry, std::ostream &out, std::ostream &err) {
    const auto where = entry.path();
    const std::string shown = where ? ": " + where->string() : std::string(".");
    if (what == "status") {
        const bool on = entry.isOn();
        out << (on ? "Запуск при входе в систему включён" + shown : std::string("Запуск при входе в систему выключен."))
            << '\n';
        return on ? 0 : 1;
    }
    if (what == "on" || what == "off") {
        const bool turningOn = what == "on";
        if (const auto error = turningOn ? entry.turnOn() : entry.turnOff()) {
            err << "perpetual-calendar: " << AutostartFailureText(turningOn, *error) << '\n';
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
        } else if (argument == kAutostart) {
            options.exitCode =
                RunAutostart(i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view(), entry, out, err);
            return options;
        } else if (argument.starts_with(kAutostart) && argument[kAutostart.size()] == '=') {
            options.exitCode = RunAutostart(argument.substr(kAutostart.size() + 1), entry, out, err);
            return options;
        } else if (argument.starts_with("--")) {
            // The commands have been answered by now: what is left would be
            // ignored, and a misspelt option must not start a window silently.
            err << "perpetual-calendar: окно не принимает параметр " << argument
                << " (список параметров: perpetual-calendar --help)\n";
            options.exitCode = 2;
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
