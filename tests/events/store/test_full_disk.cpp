#include "events/store/event_file.h"
#include "events/store/rewrite.h"
#include "support/file_helpers.h"
#include "support/small_disk.h"
#include "support/writer_changes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

namespace {

// Uses up every inode but `left`, with empty files.
long LeaveFreeInodes(const fs::path &root, long left) {
    std::vector<fs::path> made;
    for (int i = 0;; ++i) {
        const fs::path path = root / ("inode-" + std::to_string(i));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) break;
        ::close(fd);
        made.push_back(path);
    }
    for (long i = 0; i < left && !made.empty(); ++i) {
        fs::remove(made.back());
        made.pop_back();
    }
    struct statvfs st {};
    ::statvfs(root.c_str(), &st);
    return long(st.f_favail);
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    // A rewrite on a really full disk: with the free space (or the free
    // inodes) ending at each point of the rewrite in turn, memo.ini is the
    // old or the new content whole, the error tells which, and no
    // temporary is left to fill the disk further.
    void fullDiskNeverTearsMemo_data() {
        QTest::addColumn<bool>("inodes");
        QTest::newRow("free space") << false;
        QTest::newRow("free inodes") << true;
    }

    void fullDiskNeverTearsMemo() {
        QFETCH(bool, inodes);
        SmallDisk disk;
        QString why;
        if (!disk.mount(inodes ? "size=4m,nr_inodes=64" : "size=1m,nr_inodes=1024", why)) QSKIP(qPrintable(why));
        const fs::path memo = disk.root / kEventFileName;
        const fs::path filler = disk.root / "filler";
        // About 60 KB, so that a rewrite needs some thirty pages and the space
        // can end at many points within it.
        const std::vector<std::string> lines = WriterFixtureWith(1500, "Памятная дата ", 1990, 1);
        const std::string old = *EncodeEventLines(lines);
        const long needPages = 2 * (long(old.size()) + kPage - 1) / kPage + 2;

        int attempts = 0, wrong = 0, succeeded = 0;
        std::map<std::string, int> failures; // by the step that failed
        long minFree = LONG_MAX, maxFree = 0;
        for (Writer writer : kWriters) {
            const std::string fresh = *EncodeEventLines(ApplyLineChange(LineViews(lines), WriterChange(writer)));
            const long levels = inodes ? 4 : needPages + 4;
            for (long level = 0; level < levels; ++level) {
                for (const fs::directory_entry &entry : fs::directory_iterator(disk.root)) fs::remove(entry.path());
                WriteBytes(memo, old);
                QCOMPARE(ReadBytes(memo), old);
                const long free = inodes ? LeaveFreeInodes(disk.root, level) : LeaveFreePages(filler, level);
                minFree = std::min(minFree, free);
                maxFree = std::max(maxFree, free);

                const std::optional<FileError> error = RewriteEventFile(memo, WriterChange(writer));
                ++attempts;
                const std::string now = ReadBytes(memo);
                const bool right = error ? now == old : now == fresh;
                QStringList strays;
                for (const QString &name : Entries(disk.root))
                    if (name == kTempFileName || IsNewContentSibling(name.toStdString())) strays << name;
                if (!right || !strays.isEmpty()) {
                    ++wrong;
                    qWarning("%s, %ld free: %s, memo.ini %s, left %s", WriterName(writer), free,
                             error ? error->operation.c_str() : "written",
                             now == old     ? "old"
                             : now == fresh ? "new"
                                            : "torn",
                             qPrintable(strays.join(' ')));
                }
                if (error) {
                    QCOMPARE(error->code, ENOSPC);
                    ++failures[error->operation];
                } else {
                    ++succeeded;
                }
            }
        }
        QString steps;
        for (const auto &[step, count] : failures) steps += QString(", %1 %2").arg(step.c_str()).arg(count);
        qInfo("%d rewrites at %ld to %ld free %s: %d written, %d refused (%s); files changed wrongly: %d", attempts,
              minFree, maxFree, inodes ? "inodes" : "pages of 4 KiB", succeeded, attempts - succeeded,
              qPrintable(steps.mid(2)), wrong);
        QCOMPARE(wrong, 0);
        QVERIFY(succeeded > 0);
        if (inodes) {
            QVERIFY(failures.count("create temp.ini") && failures.count("create new memo.ini"));
        } else {
            // temp.ini is a second name of the old file and costs no space:
            // only the new content can run out of it.
            QVERIFY(!failures.count("write temp.ini") && failures.count("write new memo.ini"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "test_full_disk.moc"
