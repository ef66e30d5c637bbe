// Recovery of a cut in-place write: it rolls back exactly what such a write
// can leave, and never a stale temp.ini or a hand edit made afterwards.

#include "events/event_file.h"
#include "events/file_lock.h"
#include "events/rewrite_journal.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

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

} // namespace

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

    // Recovery on real files, as the next start finds them.
    void recoveryRollsBackOnlyItsOwnCut_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("tempMatches");
        QTest::addColumn<bool>("sameInode");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray old = QByteArray::fromStdString(kOld), fresh = QByteArray::fromStdString(kNew);
        const QByteArray cut = QByteArray::fromStdString(CutForward(1500));
        std::string edited = CutForward(1500);
        edited[kOld.size() - 100] = 'X';
        QTest::newRow("cut while writing") << cut << true << true << old;
        QTest::newRow("cut while rolling back")
            << QByteArray::fromStdString(CutRollBack(3000, 5, 100)) << true << true << old;
        // Not committed until the journal goes: its writer may have reported a failure.
        QTest::newRow("written whole, journal not yet gone") << fresh << true << true << old;
        QTest::newRow("nothing written yet") << old << true << true << old;
        QTest::newRow("edited by hand after the cut")
            << QByteArray::fromStdString(edited) << true << true << QByteArray::fromStdString(edited);
        QTest::newRow("a stale temp.ini") << cut << false << true << cut;
        QTest::newRow("the journal of another file") << cut << true << false << cut;
    }

    void recoveryRollsBackOnlyItsOwnCut() {
        QFETCH(QByteArray, file);
        QFETCH(bool, tempMatches);
        QFETCH(bool, sameInode);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path memo = root / kEventFileName;
        const fs::path temp = root / kTempFileName;
        QVERIFY(WriteBytes(memo, file.toStdString()));
        QVERIFY(WriteBytes(temp, tempMatches ? kOld : kOld + "'ремарка\r\n"));
        struct stat st {};
        QCOMPARE(::stat(memo.c_str(), &st), 0);
        RewriteJournal journal = JournalFor(kOld, kNew);
        journal.device = st.st_dev;
        journal.inode = sameInode ? st.st_ino : st.st_ino + 1;
        journal.tempPath = temp.string();
        const EventFileTarget target = ResolveEventFile(memo);
        QVERIFY(WriteBytes(JournalPath(target), journal.Format()));

        // The program's reader finds the journal and lets recovery run first.
        const EventFile read = ReadEventFile(memo, LineText::Undecoded, KeepBytes::Yes);
        QCOMPARE(read.status(), ReadStatus::Ok);
        QCOMPARE(QByteArray::fromStdString(std::string(read.bytes())), expected);
        QCOMPARE(QByteArray::fromStdString(ReadBytes(memo)), expected);
        QCOMPARE(Entries(root), QStringList{kEventFileName});
    }
};

QTEST_GUILESS_MAIN(TestRewriteJournal)
#include "test_rewrite_journal.moc"
