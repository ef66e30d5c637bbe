#include "autostart/autostart_entry.h"

#include "events/file_error_text.h"
#include "events/file_ops.h"
#include "events/memo_location.h"
#include "events/rewrite.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr const char *kEntryName = "perpetual-calendar.desktop";
// An entry is a few hundred bytes; anything far larger is not ours to parse.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

std::string Variable(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Absolute, or the default under the home; nothing without either.
std::optional<fs::path> BaseFolder(const std::string &xdgValue, const std::string &home, const char *fallback) {
    if (!xdgValue.empty() && xdgValue.front() == '/') return fs::path(xdgValue);
    if (home.empty()) return std::nullopt;
    return fs::path(home) / fallback;
}

bool IsExecutableFile(const fs::path &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Whether the text is valid UTF-8 without control characters: a desktop
// entry holds UTF-8, and a line break would end the key.
bool IsPrintableUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return false;
        std::size_t length = c < 0x80             ? 1
                             : (c & 0xe0) == 0xc0 ? 2
                             : (c & 0xf0) == 0xe0 ? 3
                             : (c & 0xf8) == 0xf0 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xc2)) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A string value: only the backslash needs its escape in an absolute path.
std::string DesktopString(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string Reason(const char *operation, int error) { return FileErrorReason(FileError{operation, error}); }

// Makes the folder and its missing parents, new ones for the user alone as
// the base directory rules ask.
std::optional<std::string> MakeFolders(const fs::path &folder) {
    fs::path made;
    for (const fs::path &part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::stat(made.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return "не удалось создать папку " + folder.string() + ": на её месте или на пути к ней стоит файл";
        }
        return "не удалось создать папку " + folder.string() + ": " + Reason("mkdir", errno);
    }
    return std::nullopt;
}

// Written in full under another name, flushed and renamed into place: the
// desktop never starts a half-written entry.
std::optional<std::string> WriteWhole(const fs::path &path, const std::string &text) {
    if (file_io::ReplaceFile(path, text, 0644)) return std::nullopt;
    const int error = errno;
    return "не удалось записать файл " + path.string() + ": " + Reason("write", error);
}

std::optional<std::string> ReadSmallFile(const fs::path &path) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    const auto result = file_io::ReadAll(fd, kMaxEntryBytes, bytes);
    ops.Close(fd);
    if (result != file_io::ReadAllResult::Done) return std::nullopt;
    return bytes;
}

// "Hidden=true" (the rules' way to switch an entry off) or GNOME's own
// "X-GNOME-Autostart-enabled=false" in the entry's main group.
bool SwitchedOff(std::string_view text) {
    bool inMain = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
            return s;
        };
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

} // namespace

AutostartEnvironment AutostartEnvironment::FromProcess() {
    return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME")};
}

std::string DesktopExecArgument(std::string_view path) {
    std::string argument;
    const bool plain = !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_./+,:=@-") == std::string_view::npos;
    if (plain) {
        argument = path;
    } else {
        // Quoted: within the quotes ", `, $ and \ take a backslash; the
        // string escape then doubles every backslash.
        argument = "\"";
        for (const char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') argument += "\\\\";
            argument += c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        argument += '"';
    }
    std::string exec;
    for (const char c : argument) exec += c == '%' ? std::string("%%") : std::string(1, c);
    return exec;
}

AutostartEntry::AutostartEntry(AutostartEnvironment environment, fs::path self)
    : environment_(std::move(environment)), self_(std::move(self)) {}

AutostartEntry AutostartEntry::ForThisProcess() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return AutostartEntry(AutostartEnvironment::FromProcess(), std::move(self));
}

std::optional<fs::path> AutostartEntry::path() const {
    const auto base = BaseFolder(environment_.xdgConfigHome, environment_.home, ".config");
    if (!base) return std::nullopt;
    return *base / "autostart" / kEntryName;
}

AutostartCommand AutostartEntry::command() const {
    const fs::path folder = self_.parent_path();
    // The installed layouts: the window program beside the launcher in
    // libexec/perpetual-calendar/, or in bin/ with the launcher under libexec/.
    for (const fs::path &launcher :
         {folder / "launcher", (folder / ".." / PC_LIBEXECDIR / "perpetual-calendar" / "launcher").lexically_normal()})
        if (IsExecutableFile(launcher)) return {launcher, {}};
    // From a build folder the front beside it, which hands the start on;
    // without one, the running program itself.
    const fs::path front = folder / "perpetual-calendar";
    const auto data = MenuDataFolder(environment_.xdgDataHome, environment_.home);
    return {IsExecutableFile(front) ? front : self_, data.value_or(fs::path())};
}

std::optional<std::string> AutostartEntry::text() const {
    const AutostartCommand start = command();
    if (!start.program.is_absolute() || !IsPrintableUtf8(start.program.string())) return std::nullopt;
    if (!IsPrintableUtf8(start.folder.string())) return std::nullopt;
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.4\n"
                       "Name=Perpetual Calendar\n"
                       "Name[ru]=Вечный календарь\n"
                       "Comment=Reminds of the coming events at login\n"
                       "Comment[ru]=Напоминает о предстоящих событиях при входе в систему\n"
                       "Icon=perpetual-calendar\n";
    text += "Exec=" + DesktopExecArgument(start.program.string()) + " --minimized\n";
    if (!start.folder.empty()) text += "Path=" + DesktopString(start.folder.string()) + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

bool AutostartEntry::isOn() const {
    const auto entry = path();
    if (!entry) return false;
    const auto text = ReadSmallFile(*entry);
    return text && !SwitchedOff(*text);
}

std::optional<std::string> AutostartEntry::turnOn() const {
    const auto entry = path();
    if (!entry) return "не задана домашняя папка (HOME)";
    const auto content = text();
    if (!content) return "путь к программе " + command().program.string() + " нельзя записать в файл запуска";
    // The menu entry's launcher makes the data folder; without it, the entry's Path must be there.
    if (const fs::path folder = command().folder; !folder.empty())
        if (auto error = MakeFolders(folder)) return error;
    if (auto error = MakeFolders(entry->parent_path())) return error;
    return WriteWhole(*entry, *content);
}

std::optional<std::string> AutostartEntry::turnOff() const {
    const auto entry = path();
    if (!entry) return "не задана домашняя папка (HOME)";
    if (CurrentFileOps().Unlink(entry->c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return "не удалось удалить файл " + entry->string() + ": " + Reason("unlink", errno);
}

std::string AutostartFailureText(bool turningOn, const std::string &reason) {
    return std::string("Запуск при входе в систему не ") + (turningOn ? "включён" : "выключен") + ": " + reason + ".";
}

} // namespace pc
