// The targets of --export-ics and --print-year --pdf, and "-", as the
// program meets them: run as a process with its standard streams set up as
// a shell would, on a small disk, a read-only one, device nodes and FIFOs of
// the test's own (never the system's).
#include "support/file_helpers.h"
#include "support/small_disk.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc::test;
namespace fs = std::filesystem;

namespace {

// A standard stream of the program: read by the test, closed, or a
// descriptor of the test's own.
constexpr int kCaptured = -1;
constexpr int kClosed = -2;

struct Outcome {
    int status = -1; // from waitpid
    std::string out, err;
    bool exited() const { return WIFEXITED(status); }
    int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Drops root's power to pass over file permissions, for this process and
// what it runs; the program stays where it was built, which "nobody" may be
// unable to reach (a build under a folder of mode 700). False when that
// cannot be done.
bool DropPermissionOverride() {
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// Runs the program in the folder, when asked without the rights that let
// root write anywhere (else as "nobody"); gives up (and kills it) after 60 s.
Outcome RunProgram(const std::vector<std::string> &args, const fs::path &folder, int in, int out,
                   bool withoutOverride = false) {
    Outcome outcome;
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (out == kCaptured && ::pipe2(outPipe, O_CLOEXEC) != 0) return outcome;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return outcome;
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto put = [](int given, int fd, int captured) {
            if (given == kClosed) return ::close(fd) == 0 || errno == EBADF;
            return ::dup2(given == kCaptured ? captured : given, fd) == fd;
        };
        if (!put(in == kCaptured ? devNull : in, STDIN_FILENO, -1) || !put(out, STDOUT_FILENO, outPipe[1]) ||
            !put(kCaptured, STDERR_FILENO, errPipe[1]))
            ::_exit(126);
        if (withoutOverride && !DropPermissionOverride() && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
        if (::chdir(folder.c_str()) != 0) ::_exit(124);
        std::vector<char *> argv{const_cast<char *>(PC_TERMINAL_PROGRAM)};
        for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(PC_TERMINAL_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(devNull);
    if (outPipe[1] >= 0) ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd reads[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string *texts[2] = {&outcome.out, &outcome.err};
    for (int open = (outPipe[0] >= 0) + 1; open > 0;) {
        if (::poll(reads, 2, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (reads[i].fd < 0 || !reads[i].revents) continue;
            char buffer[65536];
            const ssize_t n = ::read(reads[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, std::size_t(n));
            } else {
                ::close(reads[i].fd);
                reads[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd &read : reads)
        if (read.fd >= 0) ::close(read.fd);
    ::waitpid(pid, &outcome.status, 0);
    return outcome;
}

// A calendar whose export (about 40 KB) and PDF (about 18 KB) both take
// several pages of a disk.
std::string Memo() {
    std::string memo = " \r\n[national]\r\nNew Year,1,1,7\r\nEnd [national]\r\n \r\n[personal]\r\n";
    for (int i = 0; i < 150; ++i)
        memo += "Event " + std::to_string(i) + "," + std::to_string(1 + i % 28) + ",5,1990,\r\n";
    return memo + "End [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
}

// What a whole output looks like from its first and last bytes.
bool Whole(const std::string &bytes, bool pdf) {
    if (pdf) return bytes.starts_with("%PDF-") && bytes.find("%%EOF", bytes.size() - 16) != std::string::npos;
    return bytes.starts_with("BEGIN:VCALENDAR\r\n") && bytes.ends_with("END:VCALENDAR\r\n");
}

// The strays a cut write could leave: siblings of the output.
QStringList Strays(const fs::path &folder) {
    QStringList strays;
    for (const QString &name : Entries(folder))
        if (name.contains(".tmp-")) strays << name;
    return strays;
}

std::vector<std::string> Command(bool pdf, const std::string &target, const fs::path &memo) {
    if (pdf) return {"--print-year", "2025", "--pdf", target, "--file", memo.string()};
    return {"--export-ics", target, "--file", memo.string()};
}

} // namespace

class TestCommandTargets : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    fs::path memo_;

private slots:
    void initTestCase() {
        ::chmod(home_.path().toUtf8().constData(), 0755);
        memo_ = home_.path().toStdString() + "/memo.ini";
        QVERIFY(WriteBytes(memo_, Memo()));
        ::chmod(memo_.c_str(), 0644);
    }

    // Each kind of target, for both commands: the right message and exit
    // code, nothing partial left behind, the link's target written, a FIFO
    // or a device written into and kept.
    void eachTarget_data() {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const struct {
            const char *target;
            int code;
            const char *message;
        } cases[] = {
            {"a symlink", 0, ""},
            {"a FIFO", 0, ""},
            {"a link to standard output, a pipe", 0, ""},
            {"a folder", 2, "это папка, а не файл"},
            {"the full device", 2, "на диске не хватает места"},
            {"a full disk", 2, "на диске не хватает места"},
            {"a read-only disk", 2, "папка или диск доступны только для чтения"},
            {"a folder without rights", 2, "нет прав доступа к файлу или его папке"},
            {"-, a pipe", 0, ""},
            {"-, the full device", 2, "Не удалось записать в стандартный вывод: на диске не хватает места."},
            {"-, closed", 2, "Не удалось записать в стандартный вывод: стандартный вывод закрыт."},
            {"-, a pipe nobody reads", 2, "программа, которая читала вывод, закрыла его раньше конца"},
            {"-, a file on a full disk", 2, "на диске не хватает места"},
        };
        for (const bool pdf : {false, true})
            for (const auto &c : cases)
                QTest::addRow("%s, %s", pdf ? "PDF" : "export", c.target)
                    << pdf << QString(c.target) << c.code << QString::fromUtf8(c.message);
    }
    void eachTarget() {
        QFETCH(bool, pdf);
        QFETCH(QString, target);
        QFETCH(int, code);
        QFETCH(QString, message);
        const bool root = ::geteuid() == 0;
        const bool onDisk = target.contains("disk") || target == "the full device";
        if (onDisk && !root) QSKIP("a disk of its own and device nodes need root");
        SmallDisk disk;
        QString why;
        unsigned long flags = MS_NOSUID | (target == "the full device" ? 0 : MS_NODEV);
        if (onDisk && !disk.mount("size=256k", why, flags)) QSKIP(qPrintable(why));
        const fs::path f = disk.root;
        ::chmod(f.c_str(), 0755);

        std::string path = "out";
        fs::path written = f / "out"; // where a whole output must be
        QStringList after{"out"};     // the folder afterwards
        int in = kCaptured, out = kCaptured, given = -1;
        bool withoutOverride = false;
        std::string *fromPipe = nullptr;
        std::string pipeText;
        std::unique_ptr<std::thread> reader;
        int readEnd = -1;
        if (target == "a symlink") {
            fs::create_symlink("real", f / "out");
            after = QStringList{"out", "real"};
            written = f / "real";
        } else if (target == "a FIFO") {
            QVERIFY(::mkfifo((f / "out").c_str(), 0600) == 0);
            readEnd = ::open((f / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            written.clear();
        } else if (target == "a link to standard output, a pipe") {
            fs::create_symlink("/proc/self/fd/1", f / "out");
            written.clear();
            fromPipe = &pipeText;
        } else if (target == "a folder") {
            fs::create_directory(f / "out");
            path = "out/";
            written.clear();
        } else if (target == "the full device") {
            QVERIFY(::mknod((f / "out").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0);
            written.clear();
        } else if (target == "a full disk") {
            LeaveFreePages(f / "filler", 1);
            after = QStringList{"filler"};
            written.clear();
        } else if (target == "a read-only disk") {
            QVERIFY(disk.remount(MS_RDONLY));
            after.clear();
            written.clear();
        } else if (target == "a folder without rights") {
            fs::create_directory(f / "closed");
            ::chmod((f / "closed").c_str(), 0555);
            path = "closed/out";
            after = QStringList{"closed"};
            written.clear();
            // Root may write anywhere: the folder must stop another user.
            withoutOverride = root;
        } else {
            // "-": standard output as the shell gives it.
            path = "-";
            after.clear();
            written.clear();
            if (target == "-, a pipe") {
                fromPipe = &pipeText;
            } else if (target == "-, the full device") {
                out = given = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            } else if (target == "-, closed") {
                out = kClosed;
            } else if (target == "-, a pipe nobody reads") {
                int fds[2];
                QVERIFY(::pipe2(fds, O_CLOEXEC) == 0);
                ::close(fds[0]);
                out = given = fds[1];
            } else if (target == "-, a file on a full disk") {
                // As "> out" opens it, before the program runs.
                out = given = ::open((f / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                LeaveFreePages(f / "filler", 1);
                after = QStringList{"filler", "out"};
            }
        }
        if (readEnd >= 0)
            reader = std::make_unique<std::thread>([&] {
                pollfd ready{readEnd, POLLIN, 0};
                char buffer[65536];
                while (::poll(&ready, 1, 20000) > 0) {
                    const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
                    if (n <= 0 && !(n < 0 && errno == EAGAIN)) break;
                    if (n > 0) pipeText.append(buffer, std::size_t(n));
                }
                ::close(readEnd);
            });

        const Outcome run = RunProgram(Command(pdf, path, memo_), f, in, out, withoutOverride);
        if (given >= 0) ::close(given);
        if (reader) reader->join();
        if (fromPipe) pipeText = run.out;
        const std::string told = run.err + run.out;

        QVERIFY2(run.exited(), "the program was ended by a signal");
        QVERIFY2(run.code() == code, qPrintable(QString("exit code %1: %2").arg(run.code()).arg(told.c_str())));
        QVERIFY2(QString::fromStdString(told).contains(message), told.c_str());
        if (code == 0) {
            // The report names the target; for standard output it goes to standard error.
            QVERIFY2(told.find(pdf ? "записан в " : "Выгружено событий: ") != std::string::npos, told.c_str());
            if (path == "-" || fromPipe) QVERIFY2(run.err.find("стандартный вывод") != std::string::npos, told.c_str());
        }
        if (!written.empty()) QVERIFY(Whole(ReadBytes(written), pdf));
        if (readEnd >= 0 || fromPipe) QVERIFY2(Whole(pipeText, pdf), pipeText.substr(0, 80).c_str());
        QCOMPARE(Entries(f), after);
        QVERIFY(Strays(f).isEmpty());
        const struct stat st = [&] {
            struct stat s {};
            ::lstat((f / "out").c_str(), &s);
            return s;
        }();
        if (target == "a symlink" || target.startsWith("a link")) QVERIFY(S_ISLNK(st.st_mode));
        if (target == "a FIFO") QVERIFY(S_ISFIFO(st.st_mode));
        if (target == "the full device") QVERIFY(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 7));
        // What the shell made stays as it made it: empty.
        if (target == "-, a file on a full disk") QCOMPARE(ReadBytes(f / "out"), std::string());
    }

    // "-" for --import-ics is standard input; closed, it is told.
    void importFromStandardInput() {
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString(), ics = f / "in.ics", memo = f / "memo.ini";
        QVERIFY(WriteBytes(ics, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Piped\r\nDTSTART;VALUE=DATE:20200304\r\n"
                                "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        const std::string empty = " \r\n[national]\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n";
        QVERIFY(WriteBytes(memo, empty));

        const int in = ::open(ics.c_str(), O_RDONLY | O_CLOEXEC);
        const Outcome piped = RunProgram({"--import-ics", "-", "--file", "memo.ini"}, f, in, kCaptured);
        ::close(in);
        QVERIFY2(piped.code() == 0, piped.err.c_str());
        QVERIFY2(ReadBytes(memo).find("\r\nPiped,4,3,2020,\r\n") != std::string::npos, ReadBytes(memo).c_str());

        QVERIFY(WriteBytes(memo, empty));
        const Outcome closed = RunProgram({"--import-ics", "-", "--file", "memo.ini"}, f, kClosed, kCaptured);
        QCOMPARE(closed.code(), 2);
        QVERIFY2(closed.err.find("Не удалось прочитать стандартный ввод: стандартный ввод закрыт.") !=
                     std::string::npos,
                 closed.err.c_str());
        QCOMPARE(ReadBytes(memo), empty);
    }

    // A report that cannot be written is a failure too, told on standard
    // error; the output itself is whole.
    void reportThatCannotBeWritten() {
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString();
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        QVERIFY(full >= 0);
        const Outcome run = RunProgram(Command(false, "out.ics", memo_), f, kCaptured, full);
        ::close(full);
        QCOMPARE(run.code(), 2);
        QVERIFY2(run.err.find("perpetual-calendar: не удалось вывести отчёт о команде: на диске не хватает места.") !=
                     std::string::npos,
                 run.err.c_str());
        QVERIFY(Whole(ReadBytes(f / "out.ics"), false));
    }
};

QTEST_GUILESS_MAIN(TestCommandTargets)
#include "test_command_targets.moc"
