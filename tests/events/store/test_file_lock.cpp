#include "events/store/file_lock.h"

#include "events/store/event_file.h"
#include "events/store/file_ops.h"
#include "events/store/rewrite.h"
#include "support/file_helpers.h"
#include "support/writer_changes.h"

#include "support/line_lists.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;
using pc::test::Entries;
using pc::test::ReadBytes;
using pc::test::Strings;
using pc::test::Writer;
namespace fs = std::filesystem;

namespace {

// How another program holds the lock: a bare lock, or stopped inside a
// rewrite or a read.
enum class Hold { Lock, WriterChanging, WriterRenaming, ReaderReading };

// Lets a child stop where it holds the lock, tell the test, and go on once
// the test closes its end.
struct Gate {
    int ready[2] = {-1, -1};
    int go[2] = {-1, -1};
    void Stop() const {
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        char byte;
        while (::read(go[0], &byte, 1) > 0) {}
    }
};

// The real calls, stopping at the first read or the first rename.
class StoppingOps final : public FileOps {
public:
    StoppingOps(const Gate &gate, bool atRename) : gate_(gate), atRename_(atRename) {}
    ssize_t Read(int fd, void *buffer, size_t size) override {
        if (!atRename_) StopOnce();
        return FileOps::Read(fd, buffer, size);
    }
    int Rename(const char *from, const char *to) override {
        if (atRename_) StopOnce();
        return FileOps::Rename(from, to);
    }

private:
    void StopOnce() {
        if (!stopped_) gate_.Stop();
        stopped_ = true;
    }
    const Gate &gate_;
    bool atRename_;
    bool stopped_ = false;
};

// Another program holding the lock of memo.ini's folder, reached through
// `path`, until it is let go or killed.
class Holder {
public:
    Holder(Hold hold, const fs::path &path) {
        if (::pipe(gate_.ready) != 0 || ::pipe(gate_.go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(gate_.ready[0]);
            ::close(gate_.go[1]);
            ::_exit(Run(hold, path));
        }
        ::close(gate_.ready[1]);
        ::close(gate_.go[0]);
    }
    ~Holder() {
        if (pid_ > 0) Kill();
        ::close(gate_.ready[0]);
        ::close(gate_.go[1]);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    // True once the child holds the lock; false when it stopped without.
    bool Holding() const {
        pollfd ready{gate_.ready[0], POLLIN, 0};
        char byte;
        return pid_ > 0 && ::poll(&ready, 1, 10'000) == 1 && ::read(gate_.ready[0], &byte, 1) == 1;
    }
    // The exit status once it has finished what it was doing.
    int Release() {
        ::close(gate_.go[1]);
        gate_.go[1] = -1;
        return Wait();
    }
    int Kill() {
        ::kill(pid_, SIGKILL);
        return Wait();
    }

private:
    int Wait() {
        int status = -1;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    int Run(Hold hold, const fs::path &path) const {
        switch (hold) {
        case Hold::Lock: {
            const FolderLock lock(ResolveEventFile(path).folder, LockKind::Exclusive);
            if (!lock.Held()) return 3;
            gate_.Stop();
            return 0;
        }
        case Hold::WriterChanging: {
            LineChange change = WeekOptionChange(WeekOption::Full);
            change.each = [&, inner = change.each, stopped = false](std::string_view line,
                                                                    std::vector<std::string> &out) mutable {
                if (!std::exchange(stopped, true)) gate_.Stop();
                inner(line, out);
            };
            return RewriteEventFile(path, change) ? 3 : 0;
        }
        case Hold::WriterRenaming: {
            StoppingOps ops(gate_, true);
            const ScopedFileOps scoped(ops);
            return RewriteEventFile(path, WeekOptionChange(WeekOption::Full)) ? 3 : 0;
        }
        case Hold::ReaderReading: {
            StoppingOps ops(gate_, false);
            const ScopedFileOps scoped(ops);
            return ReadEventFile(path).Status() == ReadStatus::Ok ? 0 : 3;
        }
        }
        return 4;
    }

    Gate gate_;
    pid_t pid_ = -1;
};

// Runs the calls at the same time, each in a process of its own, and gives
// what each returned.
QStringList RunTogether(const std::vector<std::function<std::string()>> &calls) {
    std::vector<std::pair<pid_t, int>> children;
    for (const auto &call : calls) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string report = call();
            [[maybe_unused]] const ssize_t n = ::write(fds[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    QStringList reports;
    for (const auto &[pid, fd] : children) {
        std::string report;
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
        ::close(fd);
        ::waitpid(pid, nullptr, 0);
        reports << QString::fromStdString(report);
    }
    return reports;
}

// "<milliseconds> ok" or "<milliseconds> <errno> <operation>".
std::string TimedRewrite(const fs::path &path, const LineChange &change) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<FileError> error = RewriteEventFile(path, change);
    const std::string ms = std::to_string(timer.elapsed());
    return error ? ms + " " + std::to_string(error->code) + " " + error->operation : ms + " ok";
}

// Whether another program could take the folder's lock at once.
bool FreeForOthers(const fs::path &folder) {
    return pc::test::RunInChild([&] {
               return FolderLock(folder, LockKind::Exclusive, 0).Held() ? "free" : "held";
           }).report == "free";
}

// The names a program may reach memo.ini by.
enum class Via { File, Symlink, HardLink };

struct Folders {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path real = root / "real";     // holds memo.ini
    fs::path linked = root / "linked"; // holds a memo.ini that links to it
    fs::path hard = root / "hard";     // holds a second hard link, when asked for
    fs::path memo = real / kEventFileName;
    fs::path link = linked / kEventFileName;
    fs::path second = hard / kEventFileName;
    std::string bytes = pc::test::WriterFixtureBytes();
    explicit Folders(bool hardLink = false) {
        fs::create_directory(real);
        fs::create_directory(linked);
        pc::test::WriteBytes(memo, bytes);
        fs::create_symlink(memo, link);
        if (hardLink) {
            fs::create_directory(hard);
            fs::create_hard_link(memo, second);
        }
    }
    fs::path Path(Via via) const { return via == Via::File ? memo : via == Via::Symlink ? link : second; }
};

} // namespace

Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(Via)

class TestFileLock : public QObject {
    Q_OBJECT

private slots:
    void othersWaitThenFail_data();
    void othersWaitThenFail();
    void readThenRewriteWaitOnce();
    void killedHolderLeavesNoLock_data();
    void killedHolderLeavesNoLock();
    void ownLockNests_data();
    void ownLockNests();
    void writerUnderOwnReadLock();
};

void TestFileLock::othersWaitThenFail_data() {
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<Via>("holderVia");
    QTest::addColumn<Via>("othersVia");
    QTest::newRow("writer changing") << Hold::WriterChanging << Via::File << Via::File;
    QTest::newRow("reader reading") << Hold::ReaderReading << Via::File << Via::File;
    QTest::newRow("writer through the link, others on the file") << Hold::WriterChanging << Via::Symlink << Via::File;
    QTest::newRow("writer on the file, others through the link") << Hold::WriterChanging << Via::File << Via::Symlink;
    // Another folder's lock: the file itself is locked as well.
    QTest::newRow("writer on the file, others through a hard link in another folder")
        << Hold::WriterChanging << Via::File << Via::HardLink;
    QTest::newRow("writer through the hard link, others on the file")
        << Hold::WriterChanging << Via::HardLink << Via::File;
    QTest::newRow("reader through the hard link, others on the file")
        << Hold::ReaderReading << Via::HardLink << Via::File;
}

// While another program holds the lock past the wait, every writer gives up
// after the wait, changing nothing; a reader waits for a writer, not for
// another reader, and then reads the file as it was.
void TestFileLock::othersWaitThenFail() {
    QFETCH(Hold, hold);
    QFETCH(Via, holderVia);
    QFETCH(Via, othersVia);
    Folders f(holderVia == Via::HardLink || othersVia == Via::HardLink);
    Holder holder(hold, f.Path(holderVia));
    QVERIFY(holder.Holding());
    const QStringList before = Entries(f.real), beforeLinked = Entries(f.linked);
    const fs::path path = f.Path(othersVia);

    std::vector<std::function<std::string()>> calls;
    for (const Writer writer : pc::test::kWriters)
        calls.push_back([&, writer] { return TimedRewrite(path, pc::test::WriterChange(writer)); });
    calls.push_back([&] {
        QElapsedTimer timer;
        timer.start();
        const EventFile read = ReadEventFile(path, LineText::Undecoded, KeepBytes::Yes);
        if (read.Status() != ReadStatus::Ok)
            return std::to_string(timer.elapsed()) + " refused " + std::to_string(read.Error());
        return std::to_string(timer.elapsed()) + (read.Bytes() == f.bytes ? " same" : " other");
    });
    const QStringList reports = RunTogether(calls);
    QCOMPARE(reports.size(), qsizetype(calls.size()));

    const int wait = kLockWaitMilliseconds;
    for (std::size_t i = 0; i < std::size(pc::test::kWriters); ++i) {
        const QStringList parts = reports[qsizetype(i)].split(' ');
        const QString what = QString("%1: %2").arg(WriterName(pc::test::kWriters[i]), reports[qsizetype(i)]);
        QVERIFY2(parts.size() > 2 && parts[1] == QString::number(EWOULDBLOCK), qPrintable(what));
        QVERIFY2(parts.mid(2).join(' ') == "lock memo.ini", qPrintable(what));
        QVERIFY2(parts[0].toInt() >= wait - 10 && parts[0].toInt() < wait + 1500, qPrintable(what));
    }
    const QStringList reader = reports.back().split(' ');
    // A writer through another name writes into the file itself: a reader
    // that cannot have the file's lock might find it half written.
    const bool inPlaceElsewhere = hold != Hold::ReaderReading && holderVia != othersVia &&
                                  (holderVia == Via::HardLink || othersVia == Via::HardLink);
    if (inPlaceElsewhere)
        QCOMPARE(reader.mid(1).join(' '), QString("refused %1").arg(EWOULDBLOCK));
    else
        QCOMPARE(reader.value(1), "same");
    // Writers that wait for the file's lock hold their folder's meanwhile.
    if (hold == Hold::ReaderReading && holderVia == othersVia)
        QVERIFY2(reader[0].toInt() < 1000, qPrintable(reader[0]));
    else
        QVERIFY2(reader[0].toInt() >= wait - 10, qPrintable(reader[0]));

    QCOMPARE(ReadBytes(f.memo), f.bytes);
    QCOMPARE(Entries(f.real), before);
    QCOMPARE(Entries(f.linked), beforeLinked);
    QCOMPARE(holder.Release(), 0);
}

// A read and then a rewrite in one operation (the import does so) wait for a
// held lock once, not once each: the message says how long it waited.
void TestFileLock::readThenRewriteWaitOnce() {
    Folders f;
    Holder holder(Hold::Lock, f.memo);
    QVERIFY(holder.Holding());
    const std::string report = pc::test::RunInChild([&] {
                                   const LockWaitScope wait;
                                   QElapsedTimer timer;
                                   timer.start();
                                   const bool read = ReadEventFile(f.memo).Status() == ReadStatus::Ok;
                                   const std::string rewrite =
                                       TimedRewrite(f.memo, pc::test::WriterChange(Writer::EditorAdd));
                                   return std::to_string(timer.elapsed()) + (read ? " read " : " unread ") + rewrite;
                               }).report;
    const QStringList parts = QString::fromStdString(report).split(' ');
    QVERIFY2(parts.size() == 6 && parts[1] == "read" && parts[3] == QString::number(EWOULDBLOCK), report.c_str());
    QVERIFY2(parts[0].toInt() >= kLockWaitMilliseconds - 10 && parts[0].toInt() < kLockWaitMilliseconds + 1000,
             report.c_str());
    QCOMPARE(ReadBytes(f.memo), f.bytes);
    QCOMPARE(holder.Release(), 0);
}

void TestFileLock::killedHolderLeavesNoLock_data() {
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("bare lock") << Hold::Lock << false;
    QTest::newRow("writer changing") << Hold::WriterChanging << false;
    QTest::newRow("writer renaming") << Hold::WriterRenaming << false;
    QTest::newRow("reader reading") << Hold::ReaderReading << false;
    QTest::newRow("writer through the link") << Hold::WriterChanging << true;
}

// The system drops the lock of a killed program: the next writer goes on at
// once and its change is made.
void TestFileLock::killedHolderLeavesNoLock() {
    QFETCH(Hold, hold);
    QFETCH(bool, throughLink);
    Folders f;
    Holder holder(hold, throughLink ? f.link : f.memo);
    QVERIFY(holder.Holding());
    QVERIFY(!FreeForOthers(f.real));
    const int status = holder.Kill();
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    QElapsedTimer timer;
    timer.start();
    const std::optional<FileError> error = RewriteEventFile(f.memo, pc::test::WriterChange(Writer::EditorAdd));
    QVERIFY2(!error, error ? error->operation.c_str() : "");
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(Strings(ReadEventFile(f.memo).Lines()),
             ApplyLineChange(LineViews(pc::test::WriterFixture()), pc::test::WriterChange(Writer::EditorAdd)));
    QVERIFY(!Entries(f.real).contains(kTempFileName));
    QVERIFY(FreeForOthers(f.real));
}

enum class Inner { Reader, ReaderOtherPath, Ensure };
Q_DECLARE_METATYPE(Inner)

void TestFileLock::ownLockNests_data() {
    QTest::addColumn<Inner>("inner");
    QTest::addColumn<bool>("writerThroughLink");
    QTest::newRow("reader") << Inner::Reader << false;
    QTest::newRow("reader through the link, writer on the file") << Inner::ReaderOtherPath << false;
    QTest::newRow("reader on the file, writer through the link") << Inner::ReaderOtherPath << true;
    QTest::newRow("creating reader") << Inner::Ensure << false;
}

// A reader inside a writer of the same program (a change that reads the
// file) is covered by the writer's lock instead of waiting for it, and the
// lock is given back whole when the writer ends.
void TestFileLock::ownLockNests() {
    QFETCH(Inner, inner);
    QFETCH(bool, writerThroughLink);
    Folders f;
    const fs::path writerPath = writerThroughLink ? f.link : f.memo;
    const fs::path innerPath = inner == Inner::ReaderOtherPath ? (writerThroughLink ? f.memo : f.link) : writerPath;

    bool innerOk = false;
    LineChange change = WeekOptionChange(WeekOption::Full);
    change.applies = [&](const std::vector<std::string_view> &lines) {
        if (inner == Inner::Ensure)
            innerOk = EnsureEventFile(innerPath) == EnsureResult::Existed;
        else
            innerOk = ReadEventFile(innerPath).Lines() == lines;
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    const std::optional<FileError> error = RewriteEventFile(writerPath, change);
    QVERIFY2(!error, error ? error->operation.c_str() : "");
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(innerOk);
    QCOMPARE(Strings(ReadEventFile(f.memo).Lines()),
             ApplyLineChange(LineViews(pc::test::WriterFixture()), WeekOptionChange(WeekOption::Full)));
    QVERIFY(FreeForOthers(f.real));
}

// A writer while the same program holds the lock shared cannot have it
// without letting another writer in between: it fails at once, not after
// waiting for itself.
void TestFileLock::writerUnderOwnReadLock() {
    Folders f;
    QElapsedTimer timer;
    timer.start();
    {
        const FolderLock shared(f.real, LockKind::Shared);
        QVERIFY(shared.Held());
        const std::optional<FileError> error = RewriteEventFile(f.link, WeekOptionChange(WeekOption::Full));
        QVERIFY(error);
        QCOMPARE(error->code, EDEADLK);
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(ReadBytes(f.memo), f.bytes);
    QVERIFY(FreeForOthers(f.real));
}

QTEST_GUILESS_MAIN(TestFileLock)
#include "test_file_lock.moc"
