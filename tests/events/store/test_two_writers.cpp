#include "bench/event_generator.h"
#include "editor/event_edit.h"
#include "events/store/event_file.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;
using pc::test::Entries;
using pc::test::ReadBytes;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define PC_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PC_UNDER_ASAN 1
#endif
#endif

// Rounds per program; each round is an add and a close, every few rounds a
// save, a delete or a reminder save as well. The unoptimised sanitizer build
// takes several times as long per rewrite.
#if defined(PC_UNDER_ASAN)
constexpr int kRounds = 100, kLargeRounds = 20;
#else
constexpr int kRounds = 300, kLargeRounds = 60;
#endif
constexpr int kLargeEvents = 10'000;
// Between two changes of one program, about as long as a rewrite of the
// default file takes; it lets the other program in (see race_writer.cpp).
constexpr int kPauseMicroseconds = 1000;

enum class Start { DefaultFile, NoFile, LargeFile };
// How the second program reaches the file: the same path, a symbolic link in
// another folder, or a second hard link in another folder.
enum class Second { SamePath, Symlink, HardLink };

// What one program printed (see race_writer.cpp).
struct RacerLog {
    int status = -1; // from waitpid
    bool done = false;
    std::map<std::string, int> succeeded; // by kind of change
    std::vector<long long> doneAt;        // when each change returned
    QStringList failures;
    std::vector<std::pair<bool, std::string>> keep; // personal section?, line
    std::vector<std::string> gone;
    int ensure = -1;
};

RacerLog ParseLog(const std::string &text) {
    RacerLog log;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        if (line == "done")
            log.done = true;
        else if (line.starts_with("ok ")) {
            const std::size_t space = line.find(' ', 3);
            ++log.succeeded[line.substr(3, space - 3)];
            log.doneAt.push_back(std::stoll(line.substr(space + 1)));
        } else if (line.starts_with("fail "))
            log.failures << QString::fromStdString(line);
        else if (line.starts_with("keep "))
            log.keep.emplace_back(line[5] == 'p', line.substr(7));
        else if (line.starts_with("gone "))
            log.gone.push_back(line.substr(5));
        else if (line.starts_with("ensure "))
            log.ensure = std::stoi(line.substr(7));
    }
    return log;
}

struct Racer {
    fs::path memo; // the path this program knows memo.ini by
    std::string tag;
};

// Starts every racer as its own program, lets them go at the same moment and
// waits for all; the time is from the start to the last one's end.
std::vector<RacerLog> Race(const std::vector<Racer> &racers, int rounds, bool ensure, const fs::path &logFolder,
                           qint64 &milliseconds) {
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return {};
    std::vector<pid_t> pids;
    std::vector<fs::path> logs;
    for (std::size_t i = 0; i < racers.size(); ++i) {
        logs.push_back(logFolder / ("racer" + std::to_string(i) + ".log"));
        std::vector<std::string> args{PC_RACE_WRITER, racers[i].memo.string(), racers[i].tag, std::to_string(rounds),
                                      std::to_string(kPauseMicroseconds)};
        if (ensure) args.push_back("ensure");
        std::vector<char *> argv;
        for (std::string &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int logFd = ::open(logs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The gate's write end closes on exec: the read ends once the test closes its own.
            if (logFd < 0 || ::dup2(gate[0], 0) < 0 || ::dup2(logFd, 1) < 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (logFd >= 0) ::close(logFd);
        if (pid > 0) pids.push_back(pid);
    }
    ::close(gate[0]);
    QElapsedTimer timer;
    timer.start();
    ::close(gate[1]);
    std::vector<RacerLog> result;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        ::waitpid(pids[i], &status, 0);
        RacerLog log = ParseLog(ReadBytes(logs[i]));
        log.status = status;
        result.push_back(std::move(log));
    }
    milliseconds = timer.elapsed();
    return result;
}

// The section each line of the file stands in: 'p', 'n', or 0 outside both.
std::vector<char> SectionsOf(const std::vector<std::string> &lines) {
    std::vector<char> sections;
    char current = 0;
    for (const std::string &line : lines) {
        if (line == "[personal]")
            current = 'p';
        else if (line == "[national]")
            current = 'n';
        else if (line.starts_with('[') || line.starts_with("End"))
            current = 0;
        sections.push_back(current);
    }
    return sections;
}

// Where the week option stands: the line after "[week]".
std::size_t WeekOptionAt(const std::vector<std::string> &lines) {
    const auto week = std::find(lines.begin(), lines.end(), "[week]");
    return week == lines.end() ? lines.size() : std::size_t(week - lines.begin()) + 1;
}

// Whether the lines are a whole content the racers can leave: the start's
// lines in order (the week option First or Full), and between them only
// whole lines of the racers' own.
bool WholeContent(const std::vector<std::string> &lines, const std::vector<std::string> &original) {
    static const QRegularExpression own(QStringLiteral("^Гонка [АБ] \\d+,\\d+,\\d+,(1980,)?\\d+$"));
    const std::size_t option = WeekOptionAt(original);
    std::size_t next = 0;
    for (const std::string &line : lines) {
        const bool optionLine = next == option && (line == "First" || line == "Full");
        if (next < original.size() && (line == original[next] || optionLine)) {
            ++next;
            continue;
        }
        if (!own.match(QString::fromStdString(line)).hasMatch()) return false;
    }
    return next == original.size();
}

// A program that reads the file through `memo` over and over while the
// racers write, until it is told to stop; each read must be whole.
class Reader {
public:
    Reader(const fs::path &memo, const std::vector<std::string> &original) {
        if (::pipe(stop_) != 0 || ::pipe(report_) != 0) return;
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(stop_[0]);
            ::close(report_[1]);
            return;
        }
        ::close(stop_[1]);
        ::close(report_[0]);
        int reads = 0, torn = 0, failed = 0;
        for (pollfd stop{stop_[0], POLLIN, 0}; ::poll(&stop, 1, 0) == 0;) {
            const EventFile read = ReadEventFile(memo);
            ++reads;
            if (read.Status() != ReadStatus::Ok)
                ++failed;
            else
                torn += !WholeContent(pc::test::Strings(read.Lines()), original);
        }
        const std::string report = std::to_string(reads) + " " + std::to_string(torn) + " " + std::to_string(failed);
        [[maybe_unused]] const ssize_t n = ::write(report_[1], report.data(), report.size());
        ::_exit(0);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    ~Reader() {
        if (pid_ > 0) Stop();
    }
    // "reads torn failed".
    QString Stop() {
        ::close(stop_[1]);
        std::string report;
        char buffer[128];
        for (ssize_t n; (n = ::read(report_[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
        ::close(report_[0]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return QString::fromStdString(report);
    }

private:
    int stop_[2] = {-1, -1};
    int report_[2] = {-1, -1};
    pid_t pid_ = -1;
};

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Second)

class TestTwoWriters : public QObject {
    Q_OBJECT

private slots:
    void race_data();
    void race();
};

// Two programs on one memo.ini, as when a second calendar is started in the
// same folder: each adds its own events and stores the week option in
// between, with the editor's saves and deletes and the reminder window's
// saves now and then. Every change a program was told it made must be in the
// file afterwards, whatever the other did meanwhile.
void TestTwoWriters::race_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<Second>("second");
    QTest::addColumn<int>("rounds");
    QTest::newRow("default file") << Start::DefaultFile << Second::SamePath << kRounds;
    QTest::newRow("both create it") << Start::NoFile << Second::SamePath << kRounds / 2;
    QTest::newRow("one through a symlink") << Start::DefaultFile << Second::Symlink << kRounds / 2;
    // Each name's folder lock keeps out only its own folder's programs.
    QTest::newRow("hard links in two folders") << Start::DefaultFile << Second::HardLink << kRounds / 2;
    QTest::newRow("10,000 events") << Start::LargeFile << Second::SamePath << kLargeRounds;
}

void TestTwoWriters::race() {
    QFETCH(Start, start);
    QFETCH(Second, second);
    QFETCH(int, rounds);

    QTemporaryDir dir, logs;
    const fs::path root = dir.path().toStdString();
    const bool twoFolders = second != Second::SamePath;
    const fs::path folder = twoFolders ? root / "real" : root;
    const fs::path linkFolder = root / "link";
    const fs::path memo = folder / kEventFileName;
    const fs::path secondMemo = twoFolders ? linkFolder / kEventFileName : memo;
    if (twoFolders) {
        fs::create_directory(folder);
        fs::create_directory(linkFolder);
    }

    std::vector<std::string> original = DefaultEventLines();
    if (start == Start::LargeFile) original = bench::GenerateEvents(kLargeEvents).lines;
    if (start != Start::NoFile) QVERIFY(pc::test::WriteBytes(memo, *EncodeEventLines(original)));
    if (second == Second::Symlink) fs::create_symlink(memo, secondMemo);
    if (second == Second::HardLink) fs::create_hard_link(memo, secondMemo);

    qint64 ms = 0;
    // A third program reads through the second name all along: it must
    // never see a file half written through the first.
    std::optional<Reader> reader;
    if (start != Start::NoFile) reader.emplace(secondMemo, original);
    const std::vector<RacerLog> logsRead = Race({{memo, "Гонка А"}, {secondMemo, "Гонка Б"}}, rounds,
                                                start == Start::NoFile, logs.path().toStdString(), ms);
    QCOMPARE(logsRead.size(), std::size_t(2));
    const QStringList reads = reader ? reader->Stop().split(' ') : QStringList{"0", "0", "0"};
    QCOMPARE(reads.size(), 3);

    std::map<std::string, int> succeeded;
    QStringList failures;
    std::vector<std::pair<bool, std::string>> keep;
    std::vector<std::string> gone;
    std::vector<int> ensured;
    std::vector<std::pair<long long, int>> order; // every change in time, by program
    for (int racer = 0; racer < 2; ++racer) {
        const RacerLog &log = logsRead[std::size_t(racer)];
        for (const long long at : log.doneAt) order.emplace_back(at, racer);
        QVERIFY2(WIFEXITED(log.status) && WEXITSTATUS(log.status) == 0 && log.done,
                 qPrintable(QString("a program ended with status %1").arg(log.status)));
        for (const auto &[kind, n] : log.succeeded) succeeded[kind] += n;
        failures << log.failures;
        keep.insert(keep.end(), log.keep.begin(), log.keep.end());
        gone.insert(gone.end(), log.gone.begin(), log.gone.end());
        ensured.push_back(log.ensure);
    }
    // The two did take turns all along, not one after the other.
    std::sort(order.begin(), order.end());
    int turns = 0;
    for (std::size_t i = 1; i < order.size(); ++i) turns += order[i].second != order[i - 1].second;
    if (start == Start::NoFile) {
        std::sort(ensured.begin(), ensured.end());
        QCOMPARE(ensured, (std::vector<int>{int(EnsureResult::Existed), int(EnsureResult::Created)}));
    }

    const EventFile read = ReadEventFile(memo);
    QCOMPARE(read.Status(), ReadStatus::Ok);
    const std::vector<std::string> lines = pc::test::Strings(read.Lines());
    const std::vector<char> sections = SectionsOf(lines);
    std::map<std::string, std::vector<char>> found; // each line of the file, with the sections it stands in
    for (std::size_t i = 0; i < lines.size(); ++i) found[lines[i]].push_back(sections[i]);

    int lost = 0, misplaced = 0, doubled = 0, undone = 0;
    for (const auto &[personal, line] : keep) {
        const auto it = found.find(line);
        if (it == found.end()) {
            ++lost;
            continue;
        }
        doubled += it->second.size() > 1;
        misplaced += it->second.front() != (personal ? 'p' : 'n');
    }
    for (const std::string &line : gone) undone += found.count(line) > 0;
    // Events missing altogether, beside changes missing (a save's new line, say).
    std::set<std::string> names;
    for (const bool personal : {false, true})
        for (const std::string &name : ListSectionNames(LineViews(lines), personal, false).names) names.insert(name);
    int eventsLost = 0;
    for (const auto &entry : keep) eventsLost += !names.contains(entry.second.substr(0, entry.second.find(',')));
    qInfo("%d adds, %d closes, %d saves, %d deletes, %d reminder saves in %lld ms, %d turns; lost %d changes "
          "(%d events), %d undone, failed %lld; %s reads through the second name, %s torn, %s failed",
          succeeded["add"], succeeded["close"], succeeded["save"], succeeded["delete"], succeeded["remind"], ms, turns,
          lost, eventsLost, undone, qlonglong(failures.size()), qPrintable(reads[0]), qPrintable(reads[1]),
          qPrintable(reads[2]));
    QVERIFY2(turns >= rounds / 10, qPrintable(QString("only %1 turns").arg(turns)));
    QVERIFY2(lost == 0,
             qPrintable(QString("%1 of %2 changes reported as made are not in the file").arg(lost).arg(keep.size())));
    QCOMPARE(misplaced, 0);
    QCOMPARE(doubled, 0);
    QVERIFY2(undone == 0, qPrintable(QString("%1 lines deleted, replaced or refused are in the file").arg(undone)));
    QCOMPARE(reads[1], "0");
    QCOMPARE(reads[2], "0");
    // Each rewrite takes milliseconds and a writer waits seconds for the lock.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 5).join("; ")));
    QCOMPARE(succeeded["add"], 2 * rounds);
    QCOMPARE(succeeded["close"], 2 * rounds);

    // Without the programs' own lines the file is the one they started on, the week option aside.
    std::vector<std::string> rest;
    std::map<std::string, int> own;
    for (const auto &entry : keep) ++own[entry.second];
    for (const std::string &line : lines)
        if (!own.contains(line)) rest.push_back(line);
    QCOMPARE(rest.size(), original.size());
    const std::size_t option = WeekOptionAt(original);
    QCOMPARE(WeekOptionAt(rest), option);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i == option)
            QVERIFY2(rest[i] == "First" || rest[i] == "Full", rest[i].c_str());
        else
            QCOMPARE(rest[i], original[i]);
    }
    // And the readers see every kept event under its section.
    for (const bool personal : {false, true}) {
        const std::vector<std::string> names = ListSectionNames(LineViews(lines), personal, false).names;
        for (const auto &[inPersonal, line] : keep)
            if (inPersonal == personal) {
                const std::string name = line.substr(0, line.find(','));
                QVERIFY2(std::count(names.begin(), names.end(), name) == 1, name.c_str());
            }
    }

    QCOMPARE(Entries(folder), QStringList{kEventFileName});
    if (twoFolders) QCOMPARE(Entries(linkFolder), QStringList{kEventFileName});
    if (second == Second::HardLink) QCOMPARE(ReadBytes(secondMemo), ReadBytes(memo));
}

QTEST_GUILESS_MAIN(TestTwoWriters)
#include "test_two_writers.moc"
