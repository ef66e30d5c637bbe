// Recovery of a cut in-place write: it rolls back exactly what such a write
// can leave, and never a stale temp.ini or a hand edit made afterwards; only
// the file's own journal and copy count, and reads never write.

#include "events/store/event_file.h"
#include "events/store/file_lock.h"
#include "events/store/rewrite.h"
#include "events/store/rewrite_journal.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

namespace {

std::string Lines(int count, const std::string &name) {
    std::string text;
    for (int i = 0; i < count; ++i) text += name + std::to_string(i) + "," + std::to_string(i % 28 + 1) + ",1,7\r\n";
    return text;
}

// The old content, and a new one that a line near the top makes longer, so
// that every later byte moves.
const std::string kOld = "[national]\r\n" + Lines(120, "Праздник ") + "End [national]\r\n";
const std::string kNew = "[national]\r\nНовый праздник,3,3,3\r\n" + Lines(120, "Праздник ") + "End [national]\r\n";

RewriteJournal JournalFor(const std::string &old, const std::string &fresh) {
    RewriteJournal journal;
    journal.oldSize = old.size();
    journal.oldHash = ContentHash(old);
    journal.newSize = fresh.size();
    journal.newHash = ContentHash(fresh);
    journal.newContent = fresh;
    return journal;
}

// What the forward write leaves when cut after `written` bytes.
std::string CutForward(std::size_t written) {
    std::string file = kNew.substr(0, written);
    if (written < kOld.size()) file += kOld.substr(written);
    return file;
}

// The roll-back of that (cut to the old size first, then whole blocks put
// back from the end), cut when it has written `part` bytes of the block at `block`.
std::string CutRollBack(std::size_t written, std::size_t block, std::size_t part) {
    std::string file = CutForward(written).substr(0, kOld.size());
    const std::size_t start = block * RewriteJournal::kBlock;
    for (std::size_t i = start + RewriteJournal::kBlock; i < kOld.size(); ++i) file[i] = kOld[i];
    for (std::size_t i = start; i < std::min(start + part, kOld.size()); ++i) file[i] = kOld[i];
    return file;
}

// The guarded copy a cut write left: the old content, something else, or none.
enum class Copy { Matching, Stale, None };

// What a writer killed while it wrote `kNew` into `file` in place leaves:
// the file as given, its copy (`copyName`, or the file's own) and the journal.
bool LeaveCutWrite(const fs::path &file, const std::string &bytes, Copy copy, bool sameInode,
                   const std::string &copyName = {}) {
    const fs::path copyPath = copyName.empty() ? GuardedCopyPath(file) : file.parent_path() / copyName;
    if (!WriteBytes(file, bytes)) return false;
    if (copy != Copy::None && !WriteBytes(copyPath, copy == Copy::Matching ? kOld : kOld + "'ремарка\r\n"))
        return false;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    RewriteJournal journal = JournalFor(kOld, kNew);
    journal.device = st.st_dev;
    journal.inode = sameInode ? st.st_ino : st.st_ino + 1;
    journal.tempPath = copyPath.string();
    return WriteBytes(JournalPath(ResolveEventFile(file)), journal.Format());
}

// Runs the call in a child process as that user (and group); its result,
// 0 to 254, comes back as the exit code.
int RunAs(uid_t user, const std::function<int()> &call) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(255);
        ::_exit(call());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A change that writes the first line back as it is: a rewrite with nothing new.
LineChange ReplaceFirstLine(const std::string &line) {
    LineChange change;
    change.each = [line, first = true](std::string_view old, std::vector<std::string> &out) mutable {
        out.emplace_back(std::exchange(first, false) ? std::string_view(line) : old);
    };
    return change;
}

} // namespace

Q_DECLARE_METATYPE(Copy)

class TestRewriteJournal : public QObject {
    Q_OBJECT

private slots:
    void journalReadsBackAsWritten() {
        RewriteJournal journal = JournalFor(kOld, kNew);
        journal.device = 2049;
        journal.inode = 123456;
        journal.tempPath = "/home/user/календарь/temp.ini";
        const std::optional<RewriteJournal> back = RewriteJournal::Parse(journal.Format());
        QVERIFY(back);
        QCOMPARE(back->Format(), journal.Format());
        // Cut anywhere, it is no journal at all.
        const std::string text = journal.Format();
        for (std::size_t size = 0; size < text.size(); size += 7) QVERIFY(!RewriteJournal::Parse(text.substr(0, size)));
    }

    // Every state the write and its roll-back pass through is recognised.
    void everyCutStateIsRecognised() {
        const RewriteJournal journal = JournalFor(kOld, kNew);
        for (std::size_t written = 0; written <= kNew.size(); ++written)
            QVERIFY2(IsCutWrite(CutForward(written), kOld, journal), qPrintable(QString("written %1").arg(written)));
        const std::size_t block = RewriteJournal::kBlock;
        for (std::size_t written : {std::size_t(1), block + 17, kOld.size() / 2, kOld.size(), kNew.size()}) {
            for (std::size_t b = 0; b * block < kOld.size(); ++b)
                for (std::size_t part : {std::size_t(0), std::size_t(1), block / 2, block - 1})
                    QVERIFY2(IsCutWrite(CutRollBack(written, b, part), kOld, journal),
                             qPrintable(QString("written %1, block %2 cut after %3").arg(written).arg(b).arg(part)));
        }
    }

    // What no cut write leaves: changed elsewhere than where the write was.
    void otherContentIsNotACutWrite_data() {
        QTest::addColumn<QByteArray>("file");
        std::string edited = CutForward(2000);
        edited[kOld.size() - 100] = 'X'; // in the old part, after the cut
        QTest::newRow("a hand edit after the cut") << QByteArray::fromStdString(edited);
        std::string early = kOld;
        early[40] = 'X';
        QTest::newRow("the old content edited by hand") << QByteArray::fromStdString(early);
        QTest::newRow("a line added at the end") << QByteArray::fromStdString(kOld + "Ещё,1,1,1\r\n");
        QTest::newRow("the old content cut short") << QByteArray::fromStdString(kOld.substr(0, kOld.size() - 10));
        QTest::newRow("another calendar") << QByteArray::fromStdString(Lines(130, "Другое "));
    }

    void otherContentIsNotACutWrite() {
        QFETCH(QByteArray, file);
        QVERIFY(!IsCutWrite(file.toStdString(), kOld, JournalFor(kOld, kNew)));
    }

    // On real files: a read gives what the roll-back will give and writes
    // nothing; the next start (or writer) rolls back only its own cut, and
    // leaves anything else as it stands.
    void recoveryRollsBackOnlyItsOwnCut_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<bool>("sameInode");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("left");
        const QByteArray old = QByteArray::fromStdString(kOld), fresh = QByteArray::fromStdString(kNew);
        const QByteArray cut = QByteArray::fromStdString(CutForward(1500));
        std::string edited = CutForward(1500);
        edited[kOld.size() - 100] = 'X';
        QTest::newRow("cut while writing") << cut << Copy::Matching << true << old << false;
        QTest::newRow("cut while rolling back")
            << QByteArray::fromStdString(CutRollBack(3000, 5, 100)) << Copy::Matching << true << old << false;
        // Not committed until the journal goes: its writer may have reported a failure.
        QTest::newRow("written whole, journal not yet gone") << fresh << Copy::Matching << true << old << false;
        QTest::newRow("nothing written yet") << old << Copy::Matching << true << old << false;
        QTest::newRow("written whole, its copy gone") << fresh << Copy::None << true << fresh << false;
        // Not what the write could leave, or nothing to go back to: left.
        QTest::newRow("edited by hand after the cut")
            << QByteArray::fromStdString(edited) << Copy::Matching << true << QByteArray::fromStdString(edited) << true;
        QTest::newRow("a stale temp.ini") << cut << Copy::Stale << true << cut << true;
        QTest::newRow("cut, its copy gone") << cut << Copy::None << true << cut << true;
        QTest::newRow("the journal of another file") << cut << Copy::Matching << false << cut << true;
    }

    void recoveryRollsBackOnlyItsOwnCut() {
        QFETCH(QByteArray, file);
        QFETCH(Copy, copy);
        QFETCH(bool, sameInode);
        QFETCH(QByteArray, after);
        QFETCH(bool, left);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path memo = root / kEventFileName;
        QVERIFY(LeaveCutWrite(memo, file.toStdString(), copy, sameInode));
        const QStringList entries = Entries(root);

        const EventFile read = ReadEventFile(memo, LineText::Undecoded, KeepBytes::Yes);
        QCOMPARE(read.Status(), ReadStatus::Ok);
        QCOMPARE(QByteArray::fromStdString(std::string(read.Bytes())), after);
        QCOMPARE(read.Journal(), left            ? JournalFinding::Left
                                 : after == file ? JournalFinding::None
                                                 : JournalFinding::RolledBack);
        QCOMPARE(QByteArray::fromStdString(ReadBytes(memo)), file);
        QCOMPARE(Entries(root), entries);

        QCOMPARE(EnsureEventFile(memo), EnsureResult::Existed);
        QCOMPARE(QByteArray::fromStdString(ReadBytes(memo)), after);
        QCOMPARE(Entries(root), left ? entries : QStringList{kEventFileName});
        // A writer goes on from there; a journal left stays as it was.
        const std::string journal = ReadBytes(root / "memo.ini.journal");
        QVERIFY(!RewriteEventFile(memo, ReplaceFirstLine("[national]")));
        QCOMPARE(QByteArray::fromStdString(ReadBytes(memo)), after);
        QCOMPARE(ReadBytes(root / "memo.ini.journal"), journal);
    }

    // Two event files in one folder keep their copies apart: a write of
    // memo.ini never touches what other.ini's cut write needs, and other.ini
    // is rolled back from its own copy, or from temp.ini where an older
    // version kept it (which memo.ini's rewrite then leaves alone).
    void twoFilesInOneFolderKeepTheirCopies_data() {
        QTest::addColumn<QString>("copyName");
        QTest::newRow("other.ini.temp") << "other.ini.temp";
        QTest::newRow("temp.ini, as older versions kept it") << "temp.ini";
    }

    void twoFilesInOneFolderKeepTheirCopies() {
        QFETCH(QString, copyName);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path memo = root / kEventFileName, other = root / "other.ini";
        QCOMPARE(GuardedCopyPath(other), root / "other.ini.temp");
        QCOMPARE(GuardedCopyPath(memo), root / kTempFileName);
        QCOMPARE(RewriteCompanionPaths(other).journal, root / "other.ini.journal");
        QVERIFY(WriteBytes(memo, kOld));
        QVERIFY(LeaveCutWrite(other, CutForward(1500), Copy::Matching, true, copyName.toStdString()));
        const fs::path copy = root / copyName.toStdString();
        const bool legacy = copyName == kTempFileName;

        // memo.ini's read, start and rewrite.
        QCOMPARE(ReadEventFile(memo).Journal(), JournalFinding::None);
        QCOMPARE(EnsureEventFile(memo), EnsureResult::Existed);
        const std::optional<FileError> error = RewriteEventFile(memo, ReplaceFirstLine("[national]"));
        if (legacy) {
            QVERIFY(error);
            QCOMPARE(error->code, kCopyOfAnotherFile);
            QCOMPARE(ReadBytes(memo), kOld);
        } else {
            QVERIFY2(!error, error ? error->operation.c_str() : "");
        }
        QCOMPARE(ReadBytes(copy), kOld);
        QCOMPARE(ReadBytes(other), CutForward(1500));

        // other.ini's start rolls it back from its copy.
        QCOMPARE(std::string(ReadEventFile(other, LineText::Undecoded, KeepBytes::Yes).Bytes()), kOld);
        QCOMPARE(EnsureEventFile(other), EnsureResult::Existed);
        QCOMPARE(ReadBytes(other), kOld);
        QCOMPARE(Entries(root), (QStringList{kEventFileName, "other.ini"}));
        if (legacy) QVERIFY(!RewriteEventFile(memo, ReplaceFirstLine("[national]")));
    }

    // A folder copied while a journal stood: the copy's journal names the
    // original's file, so the copy's program does nothing with it (it says
    // so) and nothing of the original is touched; the original's own start
    // then rolls it back.
    void copiedFolderLeavesTheOriginalWhole() {
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path original = root / "original", copied = root / "copy";
        fs::create_directory(original);
        QVERIFY(LeaveCutWrite(original / kEventFileName, CutForward(1500), Copy::Matching, true));
        const int copiedStatus = std::system(("cp -a '" + original.string() + "' '" + copied.string() + "'").c_str());
        QCOMPARE(copiedStatus, 0);
        const QStringList entries = Entries(copied);
        const std::string copiedFile = ReadBytes(copied / kEventFileName);

        const fs::path memo = copied / kEventFileName;
        const EventFile read = ReadEventFile(memo, LineText::Undecoded, KeepBytes::Yes);
        QCOMPARE(read.Journal(), JournalFinding::Left);
        QCOMPARE(std::string(read.Bytes()), copiedFile);
        QCOMPARE(EnsureEventFile(memo), EnsureResult::Existed);
        QCOMPARE(Entries(copied), entries);
        // A writer writes the copy as it stands, with its own temp.ini.
        QVERIFY(!RewriteEventFile(memo, ReplaceFirstLine("[national]")));
        QCOMPARE(ReadBytes(memo), copiedFile);
        QCOMPARE(ReadBytes(copied / "memo.ini.journal"), ReadBytes(original / "memo.ini.journal"));

        QCOMPARE(Entries(original), (QStringList{kEventFileName, "memo.ini.journal", kTempFileName}));
        QCOMPARE(ReadBytes(original / kTempFileName), kOld);
        QCOMPARE(EnsureEventFile(original / kEventFileName), EnsureResult::Existed);
        QCOMPARE(ReadBytes(original / kEventFileName), kOld);
        QCOMPARE(Entries(original), QStringList{kEventFileName});
    }

    // A journal planted by another user in a folder everyone may write (as
    // /tmp) names the victim's calendar: to roll it back to the planter's
    // content, or to remove another file of the victim's. Neither happens,
    // whichever of the victim's programs runs, and the victim's file is never
    // anything but its own content.
    void plantedJournalIsNotFollowed_data() {
        QTest::addColumn<uint>("victim");
        QTest::addColumn<uint>("planter");
        QTest::addColumn<bool>("rollBackToPlanted");
        for (const auto &[victim, planter, who] : {std::tuple{0u, 65534u, "root's file, nobody plants"},
                                                   std::tuple{65534u, 4242u, "nobody's file, another user plants"}}) {
            QTest::newRow((std::string(who) + ", a copy of the planter's").c_str()) << victim << planter << true;
            QTest::newRow((std::string(who) + ", naming another file to remove").c_str()) << victim << planter << false;
        }
    }

    void plantedJournalIsNotFollowed() {
        QFETCH(uint, victim);
        QFETCH(uint, planter);
        QFETCH(bool, rollBackToPlanted);
        if (::geteuid() != 0) QSKIP("needs root, to be two users");
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path shared = root / "shared";
        fs::create_directory(shared);
        QCOMPARE(::chmod(root.c_str(), 0755), 0);
        QCOMPARE(::chmod(shared.c_str(), 01777), 0);
        const fs::path memo = shared / kEventFileName, precious = root / "precious.txt";
        const std::string mine = kOld, theirs = Lines(40, "Чужое ");
        QVERIFY(WriteBytes(memo, mine) && WriteBytes(precious, "не трогать\n"));
        QCOMPARE(::chown(memo.c_str(), victim, victim), 0);
        QCOMPARE(::chown(precious.c_str(), victim, victim), 0);

        // The planter can see the file and read it, not write it.
        const int planted = RunAs(planter, [&] {
            struct stat st {};
            if (::stat(memo.c_str(), &st) != 0) return 1;
            RewriteJournal journal = JournalFor(theirs, ReadBytes(memo));
            journal.device = st.st_dev;
            journal.inode = st.st_ino;
            journal.tempPath = (rollBackToPlanted ? shared / kTempFileName : precious).string();
            if (rollBackToPlanted && !WriteBytes(shared / kTempFileName, theirs)) return 2;
            return WriteBytes(shared / "memo.ini.journal", journal.Format()) ? 0 : 3;
        });
        QCOMPARE(planted, 0);
        const QStringList entries = Entries(shared);
        const std::string journal = ReadBytes(shared / "memo.ini.journal");

        // The victim's programs: a command that only reads, the window's start, a writer.
        const int ran = RunAs(victim, [&] {
            const EventFile read = ReadEventFile(memo, LineText::Undecoded, KeepBytes::Yes);
            if (read.Bytes() != mine || read.Journal() != JournalFinding::Left) return 1;
            if (EnsureEventFile(memo) != EnsureResult::Existed) return 2;
            const std::optional<FileError> error = RewriteEventFile(memo, ReplaceFirstLine("[national]"));
            // Another user's temp.ini in a sticky folder cannot be replaced but by root.
            if (error && !(error->code == EPERM && rollBackToPlanted && victim != 0)) return 3;
            return error ? 10 : 11;
        });
        QVERIFY2(ran >= 10, qPrintable(QString::number(ran)));
        QCOMPARE(ReadBytes(precious), "не трогать\n");
        QCOMPARE(ReadBytes(memo), mine); // the change rewrote the first line as it was
        QCOMPARE(ReadBytes(shared / "memo.ini.journal"), journal);
        if (ran == 10) QCOMPARE(Entries(shared), entries);
    }
};

QTEST_GUILESS_MAIN(TestRewriteJournal)
#include "test_rewrite_journal.moc"
