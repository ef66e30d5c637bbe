#include "calendar/calendar.h"
#include "events/store/event_file.h"
#include "events/store/rewrite.h"
#include "reminders/reminder_scan.h"
#include "support/faulty_file_ops.h"
#include "support/file_helpers.h"
#include "support/writer_changes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(pc::test::Writer)

namespace {

// Writes of at most 256 bytes, so that failures also fall inside a file.
constexpr std::size_t kChunk = 256;

// memo.ini in a fresh folder, either a plain file or a symlink to
// data/real.ini, whose folder then receives the new content.
struct Folder {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path memo = root / kEventFileName;
    bool linked = false;

    fs::path target() const { return linked ? root / "data" / "real.ini" : memo; }

    // Everything back as before a rewrite: only memo.ini (and its target) with these bytes.
    void clear() {
        for (const fs::directory_entry &entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }
    void reset(const std::string &bytes) {
        clear();
        if (linked) {
            fs::create_directory(root / "data");
            fs::create_symlink("data/real.ini", memo);
        }
        WriteBytes(target(), bytes);
    }

    // Names in both folders other than memo.ini and its target.
    QStringList strays() const {
        QStringList names;
        for (const QString &name : Entries(root))
            if (name != kEventFileName && !(linked && name == "data")) names << name;
        if (linked)
            for (const QString &name : Entries(root / "data"))
                if (name != "real.ini") names << "data/" + name;
        return names;
    }
};

QString Describe(const OpRecord &r) {
    QString text = QString("%1(%2").arg(OpName(r.op), QString::fromStdString(fs::path(r.path).filename().string()));
    if (!r.target.empty()) text += " -> " + QString::fromStdString(fs::path(r.target).filename().string());
    return text + ")";
}

// A stray file is only excused when the test itself made its removal fail.
bool UnlinkFailed(const FaultyFileOps &ops, const fs::path &path) {
    for (const OpRecord &r : ops.calls)
        if (r.op == Op::Unlink && r.injected && fs::path(r.path) == path) return true;
    return false;
}

struct Failure {
    std::size_t index; // of the call that fails, in the counted run
    int error;
    bool fromThenOn;
};

// One rewrite by the writer with that failure injected; tells where it was.
QString RewriteFailingAt(FaultyFileOps &faulty, std::optional<FileError> &result, const fs::path &memo, Writer writer,
                         const FaultyFileOps &counting, Failure failure) {
    faulty.writeChunk = kChunk;
    faulty.FailAt(failure.index, failure.error, failure.fromThenOn);
    {
        ScopedFileOps scoped(faulty);
        result = RewriteEventFile(memo, WriterChange(writer));
    }
    return QString("%1 %2 at call %3 of %4, %5")
        .arg(failure.fromThenOn ? "from then on" : "once", strerror(failure.error))
        .arg(failure.index)
        .arg(counting.calls.size())
        .arg(Describe(counting.calls[failure.index]));
}

struct Tally {
    int injected = 0;      // rewrites with a failure injected
    int failedOld = 0;     // RewriteEventFile reported the failure, memo.ini old
    int committedNew = 0;  // the failure came after the rename, memo.ini new, no error
    int toleratedNew = 0;  // a harmless failure before it (fchown, closing a read handle)
    int excusedStrays = 0; // a temporary left because its own unlink was failed
};

} // namespace

class TestFaultInjection : public QObject {
    Q_OBJECT

    int totalInjected_ = 0;

    void addWriterRows() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("linked");
        for (Writer writer : kWriters) {
            QTest::newRow(WriterName(writer)) << writer << false;
            QTest::newRow(qPrintable(QString(WriterName(writer)) + ", memo.ini a symlink")) << writer << true;
        }
    }

private slots:
    void cleanupTestCase() { qInfo("failure points injected in all: %d", totalInjected_); }

    // The reminder writer's list is what the scan really gives for the fixture.
    void reminderListIsTheScans() {
        YearGrid grid;
        FillNameTables(grid);
        LayOutYear(grid, kFixtureToday.year);
        std::vector<std::string> texts;
        for (const ReminderLine &line :
             ScanReminders(grid, LineViews(WriterFixture()), kFixtureToday.year, kFixtureToday))
            texts.push_back(line.text);
        QCOMPARE(texts, kFixtureReminders);
    }

    // Each writer's rewrite on the fixture, with every one of its calls
    // failing in turn: ENOSPC and EIO, once and from then on.
    void everyFailureLeavesOldOrNewContent_data() { addWriterRows(); }

    void everyFailureLeavesOldOrNewContent() {
        QFETCH(Writer, writer);
        QFETCH(bool, linked);
        Folder f;
        f.linked = linked;
        const std::string old = WriterFixtureBytes();
        const std::string fresh = *EncodeEventLines(ApplyLineChange(LineViews(WriterFixture()), WriterChange(writer)));
        QVERIFY(fresh != old);

        f.reset(old);
        FaultyFileOps counting;
        counting.writeChunk = kChunk;
        {
            ScopedFileOps scoped(counting);
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
        }
        QCOMPARE(ReadBytes(f.target()), fresh);
        QVERIFY(f.strays().isEmpty());
        const std::size_t calls = counting.calls.size();
        const std::optional<std::size_t> rename = counting.Find(Op::Rename);
        QVERIFY(rename);
        // temp.ini is a second name of the old file, not a copy.
        const std::optional<std::size_t> tempLink = counting.Find(Op::Link, f.target().string());
        QVERIFY(tempLink && counting.calls[*tempLink].target == (f.root / kTempFileName).string());

        Tally tally;
        for (const int error : {ENOSPC, EIO}) {
            for (const bool fromThenOn : {false, true}) {
                for (std::size_t index = 0; index < calls; ++index) {
                    f.reset(old);
                    FaultyFileOps faulty;
                    std::optional<FileError> result;
                    const QString where =
                        RewriteFailingAt(faulty, result, f.memo, writer, counting, {index, error, fromThenOn});
                    // The run took the same road up to the failing call.
                    QVERIFY2(faulty.calls.size() > index && faulty.calls[index].injected, qPrintable(where));
                    QCOMPARE(faulty.calls[index].op, counting.calls[index].op);
                    ++tally.injected;

                    const std::string now = ReadBytes(f.target());
                    QVERIFY2(now == old || now == fresh, qPrintable("memo.ini torn: " + where));
                    QVERIFY2(bool(result) == (now == old), qPrintable("error reported wrongly: " + where));
                    if (index > *rename) QVERIFY2(now == fresh, qPrintable("committed change lost: " + where));
                    if (fromThenOn && index <= *rename) QVERIFY2(result, qPrintable(where));
                    if (result) {
                        QVERIFY2(result->code == error, qPrintable(where + " gave " + strerror(result->code)));
                        QVERIFY(!result->operation.empty());
                        ++tally.failedOld;
                    } else {
                        ++(index > *rename ? tally.committedNew : tally.toleratedNew);
                    }
                    if (linked) QCOMPARE(fs::read_symlink(f.memo), fs::path("data/real.ini"));

                    for (const QString &stray : f.strays()) {
                        QVERIFY2(UnlinkFailed(faulty, f.root / stray.toStdString()),
                                 qPrintable(stray + " left behind: " + where));
                        ++tally.excusedStrays;
                    }
                }
            }
        }
        totalInjected_ += tally.injected;
        qInfo("%s: %zu calls, %d failures injected: %d reported with memo.ini old, %d after the rename with "
              "memo.ini new, %d harmless before it; %d temporaries left only where their own unlink failed",
              WriterName(writer), calls, tally.injected, tally.failedOld, tally.committedNew, tally.toleratedNew,
              tally.excusedStrays);
        QVERIFY(tally.failedOld > 0);
        QVERIFY(tally.committedNew > 0);
    }

    // A file with a second name is written in place: every call of that
    // write failing in turn leaves, as the program's next read finds it and
    // its next start makes it, the old content or the new one under both
    // names, an error exactly when it is the old one, and nothing behind once
    // the next start has run.
    void inPlaceFailureLeavesOldOrNewContent_data() {
        QTest::addColumn<Writer>("writer");
        for (Writer writer : kWriters) QTest::newRow(WriterName(writer)) << writer;
    }

    void inPlaceFailureLeavesOldOrNewContent() {
        QFETCH(Writer, writer);
        Folder f;
        const fs::path other = f.root / "other-name.ini";
        const std::string old = WriterFixtureBytes();
        const std::string fresh = *EncodeEventLines(ApplyLineChange(LineViews(WriterFixture()), WriterChange(writer)));
        auto reset = [&] {
            f.reset(old);
            fs::create_hard_link(f.memo, other);
        };
        reset();
        FaultyFileOps counting;
        counting.writeChunk = kChunk;
        {
            ScopedFileOps scoped(counting);
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
        }
        QCOMPARE(ReadBytes(other), fresh);
        QVERIFY(counting.Find(Op::Pwrite) && !counting.Find(Op::Rename, f.memo.string()));
        const std::size_t calls = counting.calls.size();

        int injected = 0, failedOld = 0, cutThenRolledBack = 0;
        for (const int error : {ENOSPC, EIO}) {
            for (const bool fromThenOn : {false, true}) {
                for (std::size_t index = 0; index < calls; ++index) {
                    reset();
                    FaultyFileOps faulty;
                    std::optional<FileError> result;
                    const QString where =
                        RewriteFailingAt(faulty, result, f.memo, writer, counting, {index, error, fromThenOn});
                    ++injected;
                    // The read gives what the roll-back will give, without
                    // writing; the next start then makes the file so.
                    const std::string left = ReadBytes(f.memo);
                    const EventFile read = ReadEventFile(f.memo, LineText::Undecoded, KeepBytes::Yes);
                    QCOMPARE(read.Status(), ReadStatus::Ok);
                    QVERIFY2(ReadBytes(f.memo) == left, qPrintable("the read wrote: " + where));
                    const std::string seen(read.Bytes());
                    QCOMPARE(EnsureEventFile(f.memo), EnsureResult::Existed);
                    const std::string now = ReadBytes(f.memo);
                    cutThenRolledBack += left != old && now == old;
                    QVERIFY2(now == seen, qPrintable("the start left other than the read gave: " + where));
                    QVERIFY2(now == old || now == fresh, qPrintable("memo.ini torn: " + where));
                    QVERIFY2(ReadBytes(other) == now, qPrintable("the other name differs: " + where));
                    QVERIFY2(bool(result) == (now == old), qPrintable("error reported wrongly: " + where));
                    failedOld += bool(result);
                    QVERIFY2(f.strays() == QStringList{"other-name.ini"},
                             qPrintable(f.strays().join(' ') + " left behind: " + where));
                }
            }
        }
        totalInjected_ += injected;
        qInfo("%s in place: %zu calls, %d failures injected, %d reported with memo.ini old, %d left it changed for the "
              "next read to roll back",
              WriterName(writer), calls, injected, failedOld, cutThenRolledBack);
        QVERIFY(failedOld > 0);
        QVERIFY(cutThenRolledBack > 0);
    }

    // The order that makes the result survive a power cut: the new content is
    // on disk before it takes the name, and the name is on disk afterwards.
    void newContentIsDurableBeforeAndAfterTheRename_data() { addWriterRows(); }

    void newContentIsDurableBeforeAndAfterTheRename() {
        QFETCH(Writer, writer);
        QFETCH(bool, linked);
        Folder f;
        f.linked = linked;
        f.reset(WriterFixtureBytes());
        FaultyFileOps recorder;
        {
            ScopedFileOps scoped(recorder);
            QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
        }
        QStringList trace;
        for (const OpRecord &r : recorder.calls) trace << Describe(r);
        const QByteArray sequence = trace.join(' ').toUtf8();

        const std::optional<std::size_t> rename = recorder.Find(Op::Rename);
        QVERIFY2(rename, sequence);
        const std::string sibling = recorder.calls[*rename].path;
        QCOMPARE(fs::path(recorder.calls[*rename].target), f.target());
        QCOMPARE(fs::path(sibling).parent_path(), f.target().parent_path());
        QVERIFY(IsNewContentSibling(fs::path(sibling).filename().string(), f.target().filename().string()));

        std::optional<std::size_t> lastWrite, fsync, close, fchmod;
        for (std::size_t i = 0; i < *rename; ++i) {
            const OpRecord &r = recorder.calls[i];
            if (r.path != sibling) continue;
            if (r.op == Op::Write) lastWrite = i;
            if (r.op == Op::Fsync) fsync = i;
            if (r.op == Op::Close) close = i;
            if (r.op == Op::Fchmod) fchmod = i;
        }
        QVERIFY2(lastWrite && fsync && close && fchmod, sequence);
        QVERIFY2(*fchmod < *lastWrite && *lastWrite < *fsync && *fsync < *close, sequence);

        // After the rename: the target's folder opened and flushed.
        const std::string folder = f.target().parent_path().string();
        const std::optional<std::size_t> folderOpen = recorder.Find(Op::Open, folder, *rename);
        QVERIFY2(folderOpen && (recorder.calls[*folderOpen].flags & O_DIRECTORY), sequence);
        const std::optional<std::size_t> folderSync = recorder.Find(Op::Fsync, folder, *folderOpen);
        QVERIFY2(folderSync, sequence);

        // temp.ini holds the whole old content before the new one is begun,
        // and goes only once the new content has its name.
        const std::string temp = (f.root / kTempFileName).string();
        const std::optional<std::size_t> firstWrite = recorder.Find(Op::Write, sibling);
        std::optional<std::size_t> tempReady;
        for (std::size_t i = 0; i < *firstWrite; ++i)
            if (recorder.calls[i].op == Op::Link && recorder.calls[i].target == temp) tempReady = i;
        QVERIFY2(tempReady && *tempReady < *firstWrite, sequence);
        const std::optional<std::size_t> tempUnlink = recorder.Find(Op::Unlink, temp, *rename);
        QVERIFY2(tempUnlink, sequence);

        // memo.ini itself is never opened for writing: it is replaced whole.
        for (const OpRecord &r : recorder.calls)
            if (r.op == Op::Open && (fs::path(r.path) == f.memo || fs::path(r.path) == f.target()))
                QVERIFY2((r.flags & O_ACCMODE) == O_RDONLY, sequence);
    }

    // The default file at start-up: every failure leaves either no memo.ini
    // or the whole default content, and on success it is on disk before it
    // gets its name.
    void ensureUnderEveryFailure_data() {
        QTest::addColumn<bool>("withoutLinks");
        QTest::newRow("hard links") << false;
        QTest::newRow("file system without hard links") << true;
    }

    void ensureUnderEveryFailure() {
        QFETCH(bool, withoutLinks);
        Folder f;
        const std::string defaults = *EncodeEventLines(DefaultEventLines());
        FaultyFileOps counting;
        counting.writeChunk = kChunk;
        if (withoutLinks) counting.FailEvery(Op::Link, EPERM);
        {
            ScopedFileOps scoped(counting);
            QCOMPARE(EnsureEventFile(f.memo), EnsureResult::Created);
        }
        QCOMPARE(ReadBytes(f.memo), defaults);
        const std::size_t calls = counting.calls.size();
        const std::optional<std::size_t> publish =
            withoutLinks ? counting.Find(Op::Open, f.memo.string()) : counting.Find(Op::Link);
        QVERIFY(publish);
        if (!withoutLinks) {
            const std::string temp = counting.calls[*publish].path;
            const std::optional<std::size_t> fsync = counting.Find(Op::Fsync, temp);
            QVERIFY(fsync && *fsync < *publish);
            QVERIFY(counting.Find(Op::Fsync, f.root.string(), *publish));
        }

        int injected = 0;
        // Without links a failing write after the file was made needs its unlink
        // to work; a failure from then on is only tried where links exist.
        for (const int error : {ENOSPC, EIO}) {
            for (const bool fromThenOn : {false, true}) {
                if (withoutLinks && fromThenOn) continue;
                for (std::size_t index = 0; index < calls; ++index) {
                    f.clear();
                    FaultyFileOps faulty;
                    faulty.writeChunk = kChunk;
                    if (withoutLinks) faulty.FailEvery(Op::Link, EPERM);
                    faulty.FailAt(index, error, fromThenOn);
                    EnsureResult result;
                    {
                        ScopedFileOps scoped(faulty);
                        result = EnsureEventFile(f.memo);
                    }
                    ++injected;
                    const QString where = QString("%1 %2 at call %3, %4")
                                              .arg(fromThenOn ? "from then on" : "once", strerror(error))
                                              .arg(index)
                                              .arg(Describe(counting.calls[index]));
                    QVERIFY2(result != EnsureResult::Existed, qPrintable(where));
                    if (result == EnsureResult::Created)
                        QVERIFY2(ReadBytes(f.memo) == defaults, qPrintable(where));
                    else
                        QVERIFY2(!fs::exists(fs::symlink_status(f.memo)), qPrintable(where));
                    for (const QString &stray : f.strays())
                        QVERIFY2(UnlinkFailed(faulty, f.root / stray.toStdString()),
                                 qPrintable(stray + " left behind: " + where));
                }
            }
        }
        totalInjected_ += injected;
        qInfo("%s: %zu calls, %d failures injected", withoutLinks ? "without links" : "with links", calls, injected);
    }
};

QTEST_GUILESS_MAIN(TestFaultInjection)
#include "test_fault_injection.moc"
