#pragma once

#include "events/cp1251.h"
#include "events/store/event_file.h"

#include <QDir>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pc::test {

// False when the file could not be written.
inline bool WriteBytes(const std::filesystem::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

// The whole file, empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// memo.ini as the program keeps it, the text in Windows-1251; false when the
// text has no such encoding or the file could not be written.
inline bool WriteMemo(const std::filesystem::path &path, std::string_view utf8) {
    const std::optional<std::string> bytes = EncodeCp1251(utf8);
    return bytes && WriteBytes(path, *bytes);
}

// The lines, each ending in CR LF.
inline bool WriteMemo(const std::filesystem::path &path, const QStringList &lines) {
    return WriteMemo(path, (lines.join("\r\n") + "\r\n").toStdString());
}

// Every name in the folder, hidden ones included, sorted.
inline QStringList Entries(const std::filesystem::path &folder) {
    return QDir(QString::fromStdString(folder.string()))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The new content a rewrite writes beside the file, "<base>.tmp-XXXXXX", before renaming it over.
inline bool IsNewContentSibling(std::string_view name, std::string_view base = kEventFileName) {
    return name.starts_with(std::string(base) + ".tmp-");
}

struct Leftovers {
    bool temp = false;    // temp.ini
    bool sibling = false; // a new-content sibling
};

// Removes all but memo.ini from the folder, so that the next round shows only
// what it leaves itself; tells what was there.
inline Leftovers ClearLeftovers(const std::filesystem::path &folder) {
    Leftovers left;
    for (const QString &name : Entries(folder)) {
        if (name == kEventFileName) continue;
        left.temp |= name == kTempFileName;
        left.sibling |= IsNewContentSibling(name.toStdString());
        std::filesystem::remove(folder / name.toStdString());
    }
    return left;
}

struct ChildRun {
    bool started = false; // the pipe and the fork worked
    int status = 0;       // from waitpid
    std::string report;   // what the call returned
};

// Runs the call in a child process, which sends back what it returns and
// exits with 0; whatever limits the case needs, the call sets itself.
inline ChildRun RunInChild(const std::function<std::string()> &call) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string report = call();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    run.started = true;
    ::close(fds[1]);
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.report.append(buffer, std::size_t(n));
    ::close(fds[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

// Runs the call where permission bits apply: as it is, or, when the tests run
// as root, in a child that has become "nobody" (the folder is opened up to it).
// The call's result, 0 to 254, comes back as the exit code.
inline int WithoutPrivileges(const std::filesystem::path &folder, const std::function<int()> &call) {
    if (::geteuid() != 0) return call();
    ::chmod(folder.c_str(), 0777);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(call());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace pc::test
