#include "events/store/event_file.h"
#include "events/store/file_ops.h"
#include "events/store/rewrite.h"
#include "support/file_helpers.h"
#include "support/writer_changes.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(pc::test::Writer)

namespace {

// Where in the rewrite a kill landed.
enum Stage : int { kBeforeTemp, kCopying, kBuilding, kWritingNew, kRenaming, kAfterRename, kStages };
constexpr const char *kStageNames[kStages] = {"before temp.ini",     "making temp.ini", "building the new content",
                                              "writing new content", "in the rename",   "after the rename"};

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Written by the rewriting child, read by the test after the kill.
struct Progress {
    std::atomic<int> stage{kBeforeTemp};
    std::atomic<long> renamesStarted{0};
    std::atomic<long> renamesDone{0};
    std::atomic<long long> enteredNs[kStages]{}; // each stage's start within the last rewrite
};

// Sends this process SIGKILL after the time given.
void ArmKillTimer(long long afterNs) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    timer_t timer{};
    itimerspec when{};
    when.it_value.tv_sec = time_t(afterNs / 1'000'000'000);
    when.it_value.tv_nsec = long(afterNs % 1'000'000'000);
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || ::timer_settime(timer, 0, &when, nullptr) != 0)
        ::_exit(2);
}

// When set (before the fork), memo.ini stands for a file mounted on its
// name: a rename over it fails with EBUSY, as the kernel has it.
bool memoMounted = false;

// The real calls, telling the shared progress which step of the rewrite is
// running. With stopAt the child stops itself before that call (counted from
// 1; one more than the calls of a rewrite: once it has returned). With a
// kill step, a timer is armed as the second rewrite enters that step, to
// send SIGKILL after the delay (the first rewrite after the fork runs
// slower, touching its memory anew).
class ProgressOps final : public FileOps {
public:
    ProgressOps(Progress &progress, std::string tempPath, long stopAt, int killStage = -1, long long killDelayNs = 0)
        : progress_(progress), temp_(std::move(tempPath)), stopAt_(stopAt), killStage_(killStage),
          killDelayNs_(killDelayNs) {}

    void RewriteStarts() {
        ++rounds_;
        start_ = NowNs();
        Enter(kBeforeTemp);
    }
    void RewriteEnded() { Next(); }
    long calls() const { return calls_; }

    int Open(const char *path, int flags, mode_t mode) override {
        Next();
        const std::string name = fs::path(path).filename().string();
        if (path == temp_) Enter(kCopying);
        if (IsNewContentSibling(name)) Enter(kWritingNew);
        const int fd = FileOps::Open(path, flags, mode);
        if (path == temp_) tempFd_ = fd;
        if (name == kEventFileName && (flags & O_ACCMODE) == O_WRONLY) memoFd_ = fd;
        return fd;
    }
    int Close(int fd) override {
        Next();
        const int result = FileOps::Close(fd);
        if (fd == tempFd_) {
            tempFd_ = -1;
            Enter(kBuilding);
        }
        return result;
    }
    int Rename(const char *from, const char *to) override {
        Next();
        // The journal of an in-place write appears by a rename too.
        if (std::string_view(to).ends_with(".journal")) return FileOps::Rename(from, to);
        if (memoMounted && fs::path(to).filename() == kEventFileName) {
            errno = EBUSY;
            return -1;
        }
        Enter(kRenaming);
        ++progress_.renamesStarted;
        const int result = FileOps::Rename(from, to);
        if (result == 0) {
            ++progress_.renamesDone;
            Enter(kAfterRename);
        }
        return result;
    }
    // Written in place, a rewrite is in flight from its first write into the
    // file until the journal goes. Writes of 4 KiB at most, so that kills
    // land between them too and leave the file cut.
    ssize_t Pwrite(int fd, const void *buffer, size_t size, off_t offset) override {
        Next();
        if (fd == memoFd_ && !writing_) {
            writing_ = true;
            ++progress_.renamesStarted;
            Enter(kWritingNew);
        }
        return FileOps::Pwrite(fd, buffer, fd == memoFd_ ? std::min<size_t>(size, 4096) : size, offset);
    }
    int Ftruncate(int fd, off_t size) override { return Next(), FileOps::Ftruncate(fd, size); }
    ssize_t Read(int fd, void *buffer, size_t size) override { return Next(), FileOps::Read(fd, buffer, size); }
    ssize_t Write(int fd, const void *buffer, size_t size) override { return Next(), FileOps::Write(fd, buffer, size); }
    int Fstat(int fd, struct stat *st) override { return Next(), FileOps::Fstat(fd, st); }
    int Lstat(const char *path, struct stat *st) override { return Next(), FileOps::Lstat(path, st); }
    int Access(const char *path, int mode) override { return Next(), FileOps::Access(path, mode); }
    bool RealPath(const char *path, std::string &resolved) override {
        return Next(), FileOps::RealPath(path, resolved);
    }
    int Fchown(int fd, uid_t uid, gid_t gid) override { return Next(), FileOps::Fchown(fd, uid, gid); }
    int Fchmod(int fd, mode_t mode) override { return Next(), FileOps::Fchmod(fd, mode); }
    int Fsync(int fd) override { return Next(), FileOps::Fsync(fd); }
    ssize_t ListXattr(const char *path, char *names, size_t size) override {
        return Next(), FileOps::ListXattr(path, names, size);
    }
    ssize_t GetXattr(const char *path, const char *name, void *value, size_t size) override {
        return Next(), FileOps::GetXattr(path, name, value, size);
    }
    int SetXattr(int fd, const char *name, const void *value, size_t size) override {
        return Next(), FileOps::SetXattr(fd, name, value, size);
    }
    int RemoveXattr(const char *path, const char *name) override { return Next(), FileOps::RemoveXattr(path, name); }
    int Link(const char *from, const char *to) override {
        Next();
        // temp.ini as a second name of the old file: made in one call.
        if (to == temp_) Enter(kCopying);
        const int result = FileOps::Link(from, to);
        if (to == temp_ && result == 0) Enter(kBuilding);
        return result;
    }
    int Unlink(const char *path) override {
        Next();
        const int result = FileOps::Unlink(path);
        if (result == 0 && writing_ && std::string_view(path).ends_with(".journal")) {
            writing_ = false;
            ++progress_.renamesDone;
            Enter(kAfterRename);
        }
        return result;
    }

private:
    void Next() {
        if (++calls_ == stopAt_) ::raise(SIGSTOP);
    }
    void Enter(Stage stage) {
        progress_.enteredNs[stage] = NowNs() - start_;
        progress_.stage = stage;
        if (rounds_ == 2 && stage == killStage_) ArmKillTimer(killDelayNs_);
    }

    Progress &progress_;
    std::string temp_;
    long stopAt_;
    int killStage_;
    long long killDelayNs_;
    long calls_ = 0;
    int tempFd_ = -1;
    int memoFd_ = -1;
    bool writing_ = false;
    int rounds_ = 0;
    long long start_ = 0;
};

struct Folder {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path memo = root / kEventFileName;
    fs::path temp = root / kTempFileName;
};

// Runs in the child: rewrites back and forth, starting with the forth
// change or the back one, until killed. Never returns.
[[noreturn]] void RewriteUntilKilled(const fs::path &memo, Writer writer, bool forth, Progress &progress, long stopAt,
                                     int killStage, long long killDelayNs) {
    ProgressOps ops(progress, (memo.parent_path() / kTempFileName).string(), stopAt, killStage, killDelayNs);
    ScopedFileOps scoped(ops);
    for (;;) {
        ops.RewriteStarts();
        if (RewriteEventFile(memo, WriterChange(writer, forth))) ::_exit(1);
        ops.RewriteEnded();
        forth = !forth;
    }
}

struct Child {
    pid_t pid = -1;
    int status = 0;
};

Child Spawn(const fs::path &memo, Writer writer, bool forth, Progress &progress, long stopAt = 0, int killStage = -1,
            long long killDelayNs = 0) {
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) RewriteUntilKilled(memo, writer, forth, progress, stopAt, killStage, killDelayNs);
    return child;
}

void Kill(Child &child) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &child.status, 0);
}

} // namespace

class TestWriterKills : public QObject {
    Q_OBJECT

    std::vector<std::string> lines_;
    std::string a_;
    Progress *progress_ = nullptr;
    int totalKills_ = 0;
    qint64 totalMs_ = 0;

    void addWriterRows() {
        QTest::addColumn<Writer>("writer");
        for (Writer writer : kWriters) QTest::newRow(WriterName(writer)) << writer;
    }

    void resetProgress() {
        progress_->stage = kBeforeTemp;
        progress_->renamesStarted = 0;
        progress_->renamesDone = 0;
    }

private slots:
    void initTestCase() {
        void *shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        QVERIFY(shared != MAP_FAILED);
        progress_ = new (shared) Progress;

        // More dates, so that copying and building the content take long
        // enough for kills to land there too: 3000 make a rewrite take a few
        // milliseconds here; the unoptimised sanitizer build takes ten times
        // as long and gets fewer, so that it still reaches hundreds of kills
        // in its time.
        int extra = 3000;
        for (;;) {
            lines_ = WriterFixtureWith(extra, "Памятная дата номер ", 1950, 70);
            a_ = *EncodeEventLines(lines_);
            Folder f;
            WriteBytes(f.memo, a_);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 4; ++i) QVERIFY(!RewriteEventFile(f.memo, LineChange{}));
            const qint64 us = timer.nsecsElapsed() / 4000;
            if (us <= 5000 || extra <= 100) break;
            extra = std::max(100, int(extra * 4000 / us));
        }
        qInfo("the fixture has %zu lines, %zu bytes", lines_.size(), a_.size());
    }

    void cleanupTestCase() {
        qInfo("%d kills in all, %lld ms, none left memo.ini torn or lost a finished rewrite", totalKills_, totalMs_);
        ::munmap(progress_, sizeof(Progress));
    }

    // A kill right before each call of the rewrite, and once it has returned:
    // memo.ini is the old content up to the rename and the new one after it.
    void killBeforeEveryCall_data() { addWriterRows(); }

    void killBeforeEveryCall() {
        QFETCH(Writer, writer);
        Folder f;
        const std::string b = *EncodeEventLines(ApplyLineChange(LineViews(lines_), WriterChange(writer)));
        QVERIFY(a_ != b);

        // How many calls one rewrite makes, and which one renames.
        long calls = 0, renameCall = 0;
        {
            WriteBytes(f.memo, a_);
            resetProgress();
            ProgressOps counting(*progress_, f.temp.string(), 0);
            ScopedFileOps scoped(counting);
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
            calls = counting.calls();
            QCOMPARE(ReadBytes(f.memo), b);
        }
        // The call that renames: the last one whose kill still leaves the old content.
        for (long stopAt = 1; stopAt <= calls + 1; ++stopAt) {
            WriteBytes(f.memo, a_);
            ClearLeftovers(f.root);
            resetProgress();
            Child child = Spawn(f.memo, writer, true, *progress_, stopAt);
            QVERIFY(child.pid > 0);
            ::waitpid(child.pid, &child.status, WUNTRACED);
            QVERIFY2(WIFSTOPPED(child.status), "the child did not reach its stop");
            const int stage = progress_->stage;
            const bool renamed = progress_->renamesDone > 0;
            Kill(child);
            QVERIFY(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL);
            const std::string now = ReadBytes(f.memo);
            QVERIFY2(now == (renamed ? b : a_), qPrintable(QString("killed before call %1 (%2): memo.ini %3")
                                                               .arg(stopAt)
                                                               .arg(kStageNames[stage])
                                                               .arg(now == a_  ? "old"
                                                                    : now == b ? "new"
                                                                               : "torn")));
            ClearLeftovers(f.root);
            if (renamed && !renameCall) renameCall = stopAt - 1;
            ++totalKills_;
        }
        QVERIFY(renameCall > 0 && renameCall < calls);
        qInfo("%s: killed before each of %ld calls and after the last; the rename is call %ld", WriterName(writer),
              calls, renameCall);
    }

    // SIGKILL at random moments while the child rewrites back and forth.
    // memo.ini must be whole each time, and exactly what the renames done so
    // far made of it: a kill never tears it nor undoes a finished rewrite.
    // Half the kills come from the test, at a moment uniform over two
    // rewrites' time after the fork. The other half come from a timer in the
    // child, armed as it enters a step picked at random, for a moment within
    // that step's measured length, so that the short steps (copying, the
    // rename) are hit as well as the long ones.
    void killAtRandomMoments_data() { addWriterRows(); }

    void killAtRandomMoments() {
        QFETCH(Writer, writer);
        Folder f;
        const std::string b = *EncodeEventLines(ApplyLineChange(LineViews(lines_), WriterChange(writer)));
        QCOMPARE(*EncodeEventLines(ApplyLineChange(LineViews(ApplyLineChange(LineViews(lines_), WriterChange(writer))),
                                                   WriterChange(writer, false))),
                 a_);

        // Where each step begins within one rewrite, and the whole length, on average.
        constexpr int kRounds = 10;
        long long begins[kStages + 1] = {};
        WriteBytes(f.memo, a_);
        for (int i = 0; i < kRounds; ++i) {
            ProgressOps ops(*progress_, f.temp.string(), 0);
            ScopedFileOps scoped(ops);
            const long long start = NowNs();
            ops.RewriteStarts();
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer, i % 2 == 0)));
            begins[kStages] += NowNs() - start;
            for (int s = 0; s < kStages; ++s) begins[s] += progress_->enteredNs[s];
        }
        for (long long &begin : begins) begin /= kRounds;
        QCOMPARE(ReadBytes(f.memo), a_);
        const long long rewriteNs = std::max(begins[kStages], 100'000LL);

#if defined(__SANITIZE_ADDRESS__)
        // Forking a process under the address sanitizer costs some 30 ms.
        constexpr int kAim = 600, kAtLeast = 100;
#else
        constexpr int kAim = 600, kAtLeast = 300;
#endif
        constexpr qint64 kBudgetMs = 8000;
        QRandomGenerator random(QRandomGenerator::global()->generate());
        int kills = 0, stages[kStages] = {}, changed = 0, sawTemp = 0, sawSibling = 0;
        bool atA = true;
        QElapsedTimer timer;
        timer.start();
        while (kills < kAim && timer.elapsed() < kBudgetMs) {
            resetProgress();
            Child child;
            if (kills % 2 == 0) {
                child = Spawn(f.memo, writer, atA, *progress_);
                QVERIFY(child.pid > 0);
                ::usleep(useconds_t(random.bounded(2 * rewriteNs / 1000)));
                Kill(child);
            } else {
                const int s = int(random.bounded(kStages));
                const double span = double(std::max(begins[s + 1] - begins[s], 1000LL));
                child = Spawn(f.memo, writer, atA, *progress_, 0, s, 1 + (long long)(random.bounded(span)));
                QVERIFY(child.pid > 0);
                ::waitpid(child.pid, &child.status, 0);
            }
            QVERIFY2(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL, "the rewriting child failed");
            ++kills;

            const int stage = progress_->stage;
            const long started = progress_->renamesStarted, done = progress_->renamesDone;
            ++stages[stage];
            const std::string now = ReadBytes(f.memo);
            if (now != a_ && now != b)
                QFAIL(qPrintable(QString("kill %1 (%2): memo.ini torn, %3 bytes")
                                     .arg(kills)
                                     .arg(kStageNames[stage])
                                     .arg(now.size())));
            const bool nowA = now == a_;
            // Each finished rename flips the content; one in flight may have happened or not.
            if (started == done)
                QVERIFY2(nowA == ((done % 2 == 0) == atA),
                         qPrintable(
                             QString("kill %1 (%2): a finished rewrite was lost").arg(kills).arg(kStageNames[stage])));
            // While the new content is built and written, temp.ini holds the old one whole.
            if (stage == kBuilding || stage == kWritingNew)
                QVERIFY2(ReadBytes(f.temp) == now,
                         qPrintable(QString("kill %1: temp.ini not the old content").arg(kills)));

            const Leftovers left = ClearLeftovers(f.root);
            sawTemp += left.temp;
            sawSibling += left.sibling;
            changed += nowA != atA;
            atA = nowA;
        }
        const qint64 ms = timer.elapsed();
        totalKills_ += kills;
        totalMs_ += ms;
        QString where;
        for (int s = 0; s < kStages; ++s)
            where += QString("%1%2 %3 (%4 us)")
                         .arg(s ? ", " : "")
                         .arg(kStageNames[s])
                         .arg(stages[s])
                         .arg((begins[s + 1] - begins[s]) / 1000);
        qInfo("%s: %d kills in %lld ms, one rewrite about %lld us; landed %s; memo.ini changed since the last kill %d; "
              "left behind temp.ini %d, new-content sibling %d",
              WriterName(writer), kills, ms, rewriteNs / 1000, qPrintable(where), changed, sawTemp, sawSibling);
        QVERIFY(kills >= kAtLeast);
        QVERIFY(changed > 0);
        for (int s = 0; s < kStages; ++s) QVERIFY2(stages[s] > 0, kStageNames[s]);
    }

    // A file with a second name is written in place. Killed anywhere, the
    // program's next read gives, and its next start leaves, the old content
    // or the new one, the same under both names, and nothing in the folder.
    void killInPlaceWrites_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("mounted");
        for (Writer writer : kWriters) {
            QTest::newRow(WriterName(writer)) << writer << false;
            // The rename fails with EBUSY, and the rewrite goes on in place.
            QTest::addRow("%s, memo.ini mounted on its name", WriterName(writer)) << writer << true;
        }
    }

    void killInPlaceWrites() {
        QFETCH(Writer, writer);
        QFETCH(bool, mounted);
        Folder f;
        // A second name, or the mount, makes the rewrite write in place.
        const fs::path other = mounted ? f.memo : f.root / "other-name.ini";
        memoMounted = mounted;
        const auto unmount = qScopeGuard([] { memoMounted = false; });
        const std::string b = *EncodeEventLines(ApplyLineChange(LineViews(lines_), WriterChange(writer)));
        auto reset = [&] {
            if (!mounted) fs::remove(other);
            WriteBytes(f.memo, a_);
            if (!mounted) fs::create_hard_link(f.memo, other);
            resetProgress();
        };
        // After a kill: what the program reads (a reader gives what the
        // roll-back of a cut write will give, and writes nothing), and what
        // is left after its next start.
        int rolledBack = 0;
        int refusedElsewhere = 0;
        auto check = [&](const QString &where, long started, long done, bool &atA) {
            const std::string left = ReadBytes(f.memo);
            rolledBack += left != a_ && left != b;
            // The other name has no journal beside it: a cut file is refused
            // there, never read half written.
            if (!mounted) {
                const EventFile there = ReadEventFile(other, LineText::Undecoded, KeepBytes::Yes);
                const bool whole = left == a_ || left == b;
                refusedElsewhere += !whole;
                QVERIFY2(whole ? there.Status() == ReadStatus::Ok && there.Bytes() == left
                               : there.Status() == ReadStatus::Unreadable && there.Error() == kCutElsewhere,
                         qPrintable(where + ": read through the other name as " + QString::number(int(there.Status())) +
                                    " " + QString::number(there.Error())));
            }
            const EventFile read = ReadEventFile(f.memo, LineText::Undecoded, KeepBytes::Yes);
            QCOMPARE(read.Status(), ReadStatus::Ok);
            QVERIFY2(ReadBytes(f.memo) == left, qPrintable(where + ": the read wrote"));
            QCOMPARE(EnsureEventFile(f.memo), EnsureResult::Existed);
            const std::string now = ReadBytes(f.memo);
            QVERIFY2(now == read.Bytes(), qPrintable(where + ": the start left other than the read gave"));
            QVERIFY2(now == a_ || now == b, qPrintable(where + ": memo.ini torn"));
            QVERIFY2(ReadBytes(other) == now, qPrintable(where + ": the other name differs"));
            if (started == done)
                QVERIFY2((now == a_) == ((done % 2 == 0) == atA), qPrintable(where + ": a finished rewrite was lost"));
            QStringList entries = Entries(f.root);
            entries.sort();
            QStringList names{kEventFileName};
            if (!mounted) names << "other-name.ini";
            QVERIFY2(entries == names, qPrintable(where + ": left " + entries.join(' ')));
            atA = now == a_;
        };

        long calls = 0;
        {
            reset();
            ProgressOps counting(*progress_, f.temp.string(), 0);
            ScopedFileOps scoped(counting);
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
            calls = counting.calls();
            QCOMPARE(progress_->renamesDone.load(), 1L);
            QCOMPARE(ReadBytes(other), b);
        }
        for (long stopAt = 1; stopAt <= calls + 1; ++stopAt) {
            reset();
            Child child = Spawn(f.memo, writer, true, *progress_, stopAt);
            ::waitpid(child.pid, &child.status, WUNTRACED);
            QVERIFY2(WIFSTOPPED(child.status), "the child did not reach its stop");
            Kill(child);
            bool fromA = true;
            check(QString("killed before call %1").arg(stopAt), progress_->renamesStarted, progress_->renamesDone,
                  fromA);
            if (QTest::currentTestFailed()) return;
            ++totalKills_;
        }

#if defined(__SANITIZE_ADDRESS__)
        constexpr int kAim = 150, kAtLeast = 50;
#else
        constexpr int kAim = 300, kAtLeast = 150;
#endif
        QElapsedTimer timer;
        timer.start();
        reset();
        long long rewriteNs = 0;
        {
            ProgressOps ops(*progress_, f.temp.string(), 0);
            ScopedFileOps scoped(ops);
            const long long start = NowNs();
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer, false)));
            rewriteNs = std::max((NowNs() - start) / 2, 100'000LL);
        }
        QRandomGenerator random(QRandomGenerator::global()->generate());
        bool atA = true;
        int kills = 0, cut = 0;
        // About 8 s; on a machine so loaded that a rewrite takes tens of
        // milliseconds (each one flushes its copy, mark, journal and file), up to 30 s
        // for the fewest kills that prove anything.
        while (kills < kAim && (timer.elapsed() < 8000 || (kills < kAtLeast && timer.elapsed() < 30000))) {
            resetProgress();
            Child child = Spawn(f.memo, writer, atA, *progress_);
            ::usleep(useconds_t(random.bounded(2 * rewriteNs / 1000)));
            Kill(child);
            ++kills;
            const long started = progress_->renamesStarted, done = progress_->renamesDone;
            cut += started != done;
            check(QString("kill %1").arg(kills), started, done, atA);
            if (QTest::currentTestFailed()) return;
        }
        totalKills_ += kills;
        qInfo("%s in place%s: killed before each of %ld calls and after the last, then %d kills at random (%d while "
              "writing into the file, %d left it cut and were rolled back, %d of them refused through the other "
              "name), one rewrite about %lld us; none torn or lost",
              WriterName(writer), mounted ? " (mounted)" : "", calls, kills, cut, rolledBack, refusedElsewhere,
              rewriteNs / 1000);
        QVERIFY(kills >= kAtLeast);
        QVERIFY(cut > 0);
        // A write can leave a mix of both only where a change of length
        // shifts the content well before the end.
        const auto firstDifference = std::mismatch(a_.begin(), a_.end(), b.begin(), b.end()).first - a_.begin();
        if (a_.size() != b.size() && std::size_t(firstDifference) + 2 * 4096 < std::min(a_.size(), b.size()))
            QVERIFY(rolledBack > 0);
    }
};

QTEST_GUILESS_MAIN(TestWriterKills)
#include "test_writer_kills.moc"
