#include "autostart/autostart_entry.h"

#include "events/store/file_error_text.h"
#include "events/store/file_ops.h"
#include "events/store/memo_location.h"
#include "events/store/rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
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

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Who is to own what is made in a folder: its own owner when that is
// another user and this program may give it away (root, as through sudo
// with the user's HOME); nothing, to make it as usual. A folder of another
// user that is not a shared one (sticky, as /tmp) is refused: what the
// program made there would be beyond its owner's reach, or an entry that
// starts a program of this user's at another one's login.
struct Owner {
    uid_t uid;
    gid_t gid;
};

std::optional<std::string> OwnerFor(int folderFd, const fs::path &folder, std::optional<Owner> &owner) {
    owner.reset();
    struct stat st {};
    if (::fstat(folderFd, &st) != 0)
        return "не удалось прочитать папку " + folder.string() + ": " + Reason("stat", errno);
    if (st.st_uid == ::geteuid() || (st.st_mode & S_ISVTX) != 0) return std::nullopt;
    if (::geteuid() == 0) {
        owner = Owner{st.st_uid, st.st_gid};
        return std::nullopt;
    }
    return "папка " + folder.string() + " принадлежит другому пользователю";
}

// Makes the folder and its missing parents, new ones for the user alone as
// the base directory rules ask, and for the user who owns the folder they
// are made in. Existing parts may be links.
std::optional<std::string> MakeFolders(const fs::path &folder) {
    const auto failed = [&folder](const std::string &why) {
        return "не удалось создать папку " + folder.string() + ": " + why;
    };
    Fd at(::open(folder.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0) return failed(Reason("open", errno));
    fs::path made = folder.is_absolute() ? fs::path("/") : fs::path();
    for (const fs::path &part : folder.relative_path()) {
        if (part.empty() || part == ".") continue;
        const fs::path parent = made.empty() ? fs::path(".") : made;
        made /= part;
        int fd = ::openat(at.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            std::optional<Owner> owner;
            if (auto refused = OwnerFor(at.Get(), parent, owner)) return failed(*refused);
            if (::mkdirat(at.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) return failed(Reason("mkdir", errno));
            // The new folder itself, never a link put in its place meanwhile.
            fd = ::openat(at.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0 && owner && ::fchown(fd, owner->uid, owner->gid) != 0) {
                const int error = errno;
                ::close(fd);
                return failed(Reason("chown", error));
            }
        }
        if (fd < 0) {
            if (errno == ENOTDIR || errno == ELOOP || errno == EEXIST)
                return failed("на её месте или на пути к ней стоит файл");
            return failed(Reason("mkdir", errno));
        }
        at.Reset(fd);
    }
    return std::nullopt;
}

// Written in full under another name, flushed and renamed into place: the
// desktop never starts a half-written entry. In a folder of another user it
// is that user's, as the folders are.
std::optional<std::string> WriteWhole(const fs::path &path, const std::string &text) {
    const fs::path folder = path.parent_path();
    std::optional<Owner> owner;
    {
        Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.Get() < 0) return "не удалось записать файл " + path.string() + ": " + Reason("open", errno);
        if (auto refused = OwnerFor(fd.Get(), folder, owner))
            return "не удалось записать файл " + path.string() + ": " + *refused;
    }
    if (!file_io::ReplaceFile(path, text, 0644)) {
        const int error = errno;
        return "не удалось записать файл " + path.string() + ": " + Reason("write", error);
    }
    if (owner && ::lchown(path.c_str(), owner->uid, owner->gid) != 0) {
        const int error = errno;
        return "не удалось отдать файл " + path.string() + " владельцу папки: " + Reason("chown", error);
    }
    return std::nullopt;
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

// Each key of the entry's main group with its value, blanks around both
// taken off.
void ForEachMainKey(std::string_view text, const std::function<void(std::string_view, std::string_view)> &take) {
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
        take(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
}

// "Hidden=true" (the rules' way to switch an entry off) or GNOME's own
// "X-GNOME-Autostart-enabled=false" in the entry's main group.
bool SwitchedOff(std::string_view text) {
    bool off = false;
    ForEachMainKey(text, [&off](std::string_view key, std::string_view value) {
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            off = true;
    });
    return off;
}

// A string value with its escapes undone.
std::string UnescapedString(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return text;
}

// The first argument of an Exec value (its string escapes undone): quoted,
// with its backslash escapes, or up to the first blank; "%%" is "%".
std::string FirstExecArgument(const std::string &exec) {
    std::string argument;
    std::size_t i = 0;
    if (!exec.empty() && exec.front() == '"') {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            argument += exec[i];
        }
    } else {
        argument = exec.substr(0, exec.find(' '));
    }
    std::string program;
    for (std::size_t k = 0; k < argument.size(); ++k) {
        program += argument[k];
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
    }
    return program;
}

// The program the entry starts: TryExec, else the first word of Exec.
std::optional<fs::path> EntryProgram(std::string_view text) {
    std::optional<std::string> tryExec, exec;
    ForEachMainKey(text, [&](std::string_view key, std::string_view value) {
        if (key == "TryExec") tryExec = UnescapedString(value);
        if (key == "Exec") exec = UnescapedString(value);
    });
    if (tryExec && !tryExec->empty()) return fs::path(*tryExec);
    if (exec && !exec->empty()) return fs::path(FirstExecArgument(*exec));
    return std::nullopt;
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

std::optional<fs::path> AutostartEntry::Path() const {
    const auto base = BaseFolder(environment_.xdgConfigHome, environment_.home, ".config");
    if (!base) return std::nullopt;
    return *base / "autostart" / kEntryName;
}

AutostartCommand AutostartEntry::Command() const {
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

std::optional<std::string> AutostartEntry::Text() const {
    const AutostartCommand start = Command();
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
    const std::string program = start.program.string();
    std::string exec = DesktopExecArgument(program);
    if (program.find('%') != std::string::npos) {
        // GLib (and dex) look for the program named first in Exec as it
        // stands, before "%%" is read as "%": such a path is started through
        // env, and TryExec names it. env would take a word with "=" for a
        // variable.
        if (program.find('=') != std::string::npos) return std::nullopt;
        exec = "/usr/bin/env " + exec;
    }
    text += "TryExec=" + DesktopString(program) + "\n";
    text += "Exec=" + exec + " --minimized\n";
    if (!start.folder.empty()) text += "Path=" + DesktopString(start.folder.string()) + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

bool AutostartEntry::IsOn() const {
    const auto entry = Path();
    if (!entry) return false;
    const auto text = ReadSmallFile(*entry);
    return text && !SwitchedOff(*text);
}

std::optional<fs::path> AutostartEntry::MissingProgram() const {
    const auto entry = Path();
    if (!entry) return std::nullopt;
    const auto text = ReadSmallFile(*entry);
    if (!text || SwitchedOff(*text)) return std::nullopt;
    const std::optional<fs::path> program = EntryProgram(*text);
    if (!program) return fs::path();
    if (program->is_absolute() && IsExecutableFile(*program)) return std::nullopt;
    // A bare name is looked for along PATH, as the session does.
    if (!program->is_absolute() && program->has_filename() && program->parent_path().empty()) {
        const std::string path = Variable("PATH");
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t end = std::min(path.find(':', at), path.size());
            const std::string folder = path.substr(at, end - at);
            if (!folder.empty() && IsExecutableFile(fs::path(folder) / *program)) return std::nullopt;
            at = end + 1;
        }
    }
    return program;
}

std::optional<std::string> AutostartEntry::TurnOn() const {
    const auto entry = Path();
    if (!entry) return "не задана домашняя папка (HOME)";
    const auto content = Text();
    if (!content) return "путь к программе " + Command().program.string() + " нельзя записать в файл запуска";
    // The menu entry's launcher makes the data folder; without it, the entry's Path must be there.
    if (const fs::path folder = Command().folder; !folder.empty())
        if (auto error = MakeFolders(folder)) return error;
    if (auto error = MakeFolders(entry->parent_path())) return error;
    return WriteWhole(*entry, *content);
}

std::optional<std::string> AutostartEntry::TurnOff() const {
    const auto entry = Path();
    if (!entry) return "не задана домашняя папка (HOME)";
    if (CurrentFileOps().Unlink(entry->c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return "не удалось удалить файл " + entry->string() + ": " + Reason("unlink", errno);
}

std::string AutostartFailureText(bool turningOn, const std::string &reason) {
    return std::string("Запуск при входе в систему не ") + (turningOn ? "включён" : "выключен") + ": " + reason + ".";
}

} // namespace pc
