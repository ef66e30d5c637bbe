#include "autostart/start_options.h"

#include "autostart/autostart_entry.h"
#include "events/control_characters.h"
#include "events/store/terminal_stream.h"
#include "options/option_reader.h"

#include <string_view>
#include <vector>

namespace pc {

namespace {

std::string Quoted(std::string_view text) { return "«" + EscapeControls(text) + "»"; }

// A refused command line, told as the terminal's commands tell it.
int Refuse(std::ostream &err, const std::string &why) {
    err << "perpetual-calendar: " << why << "\nПодробнее: perpetual-calendar --help\n";
    return kExitRefused;
}

// on: 0 when done; off: 0 when done; status: 0 when on, 1 when off, 3 when
// on but the program it starts is gone. A failure is 1, a bad argument 2.
int RunAutostart(std::string_view what, const AutostartEntry &entry, std::ostream &out, std::ostream &err) {
    const auto where = entry.Path();
    const std::string shown = where ? ": " + EscapeControls(where->string()) : std::string(".");
    if (what == "status") {
        if (!entry.IsOn()) {
            out << "Запуск при входе в систему выключен.\n";
            return kExitAutostartOff;
        }
        if (const auto missing = entry.MissingProgram()) {
            out << "Запуск при входе в систему не сработает: "
                << (missing->empty() ? std::string("в файле запуска не указана программа")
                                     : "программы " + EscapeControls(missing->string()) + " нет")
                << " (файл запуска" << shown << "). Включить заново: perpetual-calendar --autostart on\n";
            return kExitAutostartProgramGone;
        }
        out << "Запуск при входе в систему включён" << shown << '\n';
        return kExitDone;
    }
    if (what == "on" || what == "off") {
        const bool turningOn = what == "on";
        if (const auto error = turningOn ? entry.TurnOn() : entry.TurnOff()) {
            // The reason names paths, which may hold anything.
            err << "perpetual-calendar: " << EscapeControls(AutostartFailureText(turningOn, *error)) << '\n';
            return kExitAutostartFailed;
        }
        out << (turningOn ? "Запуск при входе в систему включён" + shown
                          : std::string("Запуск при входе в систему выключен."))
            << '\n';
        return kExitDone;
    }
    err << "perpetual-calendar: после --autostart нужно " << ChoiceList(OptionOf(OptionId::Autostart)) << '\n';
    return kExitRefused;
}

} // namespace

StartOptions ReadStartOptions(int argc, const char *const *argv, const AutostartEntry &entry, std::ostream &out,
                              std::ostream &err) {
    StartOptions options;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (OptionReader reader(args); !reader.Done();) {
        const ReadWord read = reader.Read();
        const Option *option = read.option;
        if (option && option->id == OptionId::Autostart) {
            options.exitCode = RunAutostart(read.value.value_or(std::string_view()), entry, out, err);
            return options;
        }
        // The commands have been answered by now: what is left would be
        // ignored, and a misspelt option must not start a window silently.
        if (!option || !(option->answeredBy & (kWindowStart | kToolkit)) ||
            read.trouble == ReadWord::Trouble::ValueNotTaken) {
            options.exitCode = Refuse(err, (read.word.starts_with('-') ? "неизвестный параметр " : "лишний аргумент ") +
                                               Quoted(read.word));
            return options;
        }
        if (read.trouble == ReadWord::Trouble::ValueMissing) {
            options.exitCode = Refuse(err, "после " + std::string(read.name) + " нужно значение");
            return options;
        }
        if (option->id == OptionId::Minimized) {
            options.minimized = true;
        } else if (option->id == OptionId::File) {
            if (options.file) {
                options.exitCode = Refuse(err, "параметр --file задан дважды");
                return options;
            }
            if (read.value->empty()) {
                options.exitCode = Refuse(err, "после --file нужен путь к файлу");
                return options;
            }
            options.file = std::string(*read.value);
        }
        // The toolkit's own are left to it, as it reads them.
    }
    return options;
}

StartOptions ReadStartOptions(int argc, const char *const *argv) {
    // The usual starts (the menu's, the login's) write nothing: no streams,
    // whose first construction builds the C++ locale.
    if (IsPlainWindowStart(argc, argv)) {
        StartOptions options;
        for (int i = 1; i < argc; ++i) options.minimized |= OptionOf(OptionId::Minimized).name == argv[i];
        return options;
    }
    TerminalStream out(stdout);
    TerminalStream err(stderr);
    return ReadStartOptions(argc, argv, AutostartEntry::ForThisProcess(), out, err);
}

} // namespace pc
