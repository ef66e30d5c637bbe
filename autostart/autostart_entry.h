#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What the entry's places are worked out from; an unset variable is empty.
struct AutostartEnvironment {
    std::string home;
    std::string xdgConfigHome;
    std::string xdgDataHome;

    static AutostartEnvironment FromProcess();
};

// What the entry starts: the program, and the folder to start it in when the
// program does not choose one itself.
struct AutostartCommand {
    std::filesystem::path program;
    std::filesystem::path folder; // empty: the program's own choice
};

// The program's start at login: perpetual-calendar.desktop in the user's
// XDG autostart folder, written when turned on and removed when turned off.
class AutostartEntry {
public:
    // `self` is the running program's absolute path.
    AutostartEntry(AutostartEnvironment environment, std::filesystem::path self);
    // For this process: its environment and /proc/self/exe.
    static AutostartEntry ForThisProcess();

    // $XDG_CONFIG_HOME/autostart/… (a relative XDG_CONFIG_HOME is ignored),
    // by default ~/.config/autostart/…; nothing without a home.
    std::optional<std::filesystem::path> Path() const;
    // Installed, the launcher the menu entry starts, which chooses the data
    // folder itself; from a build folder, the perpetual-calendar beside the
    // running program (or the program itself when there is none), in the
    // menu entry's data folder.
    AutostartCommand Command() const;
    // The entry's text; nothing when the command cannot be written as a
    // desktop entry (a path that is not UTF-8, or holds control characters).
    std::optional<std::string> Text() const;

    // On when the entry is there and not hidden or disabled by the desktop.
    bool IsOn() const;
    // For an entry that is on: the program it starts (its TryExec, else the
    // first word of its Exec) when that is not there to start, empty when it
    // names none; nothing when the program is there or the entry is off.
    std::optional<std::filesystem::path> MissingProgram() const;
    // Each gives nothing when done, else why it failed, in words for the
    // user (UTF-8, no capital at the start and no full stop at the end).
    std::optional<std::string> TurnOn() const;
    std::optional<std::string> TurnOff() const;

private:
    AutostartEnvironment environment_;
    std::filesystem::path self_;
};

// A path as one argument of an Exec key, quoted where the desktop entry
// rules reserve a character, and escaped as the key's string value.
std::string DesktopExecArgument(std::string_view path);

// What the user is told when turning the start at login on or off failed:
// "Запуск при входе в систему не включён: <reason>." and its "выключен" twin.
std::string AutostartFailureText(bool turningOn, const std::string &reason);

} // namespace pc
