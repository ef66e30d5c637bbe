// The commands that promise not to write (--reminders, --year, --export-ics,
// --print-year) beside a cut write's journal: each reads what the roll-back
// will give, or the file as it stands beside a journal that is not its own
// (and says so once), and writes and removes nothing in the folder.

#include "events/cp1251.h"
#include "events/store/rewrite_journal.h"
#include "support/file_helpers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace pc;
using pc::test::Entries;
using pc::test::ReadBytes;
using pc::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run RunProgram(const QStringList &args, const fs::path &folder) {
    static const QTemporaryDir runtime; // the toolkit's, of mode 700, or it says so
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "NO_COLOR"}) env.remove(name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral(PC_TERMINAL_PROGRAM), args);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

std::string Calendar(const std::string &extra) {
    return *EncodeCp1251(" \r\n[national]\r\n" + extra +
                         "Новый год,1,1,10\r\nРождество,7,1,10\r\nЗаметный день,3,1,5\r\nEnd [national]\r\n \r\n"
                         "[personal]\r\nДень рождения,4,1,1990,7\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd "
                         "[week]\r\n");
}

// The old content, and the new one a cut write was putting in its place (a
// line near the top, so that every later byte moves).
const std::string kOld = Calendar("");
const std::string kNew = Calendar("Новое событие,2,1,9\r\n");

// The new content up to the middle, the old after it.
std::string Cut() { return kNew.substr(0, kNew.size() / 2) + kOld.substr(kNew.size() / 2); }

// A folder as a writer killed in its in-place write leaves it; `ownJournal`
// false: the journal names another file, as in a copied folder.
bool LeaveCutWrite(const fs::path &folder, bool ownJournal) {
    const fs::path memo = folder / "memo.ini";
    struct stat st {};
    if (!WriteBytes(memo, Cut()) || !WriteBytes(folder / "temp.ini", kOld) || ::stat(memo.c_str(), &st) != 0)
        return false;
    RewriteJournal journal;
    journal.device = st.st_dev;
    journal.inode = ownJournal ? st.st_ino : st.st_ino + 1;
    journal.tempPath = (folder / "temp.ini").string();
    journal.oldSize = kOld.size();
    journal.oldHash = ContentHash(kOld);
    journal.newSize = kNew.size();
    journal.newHash = ContentHash(kNew);
    journal.newContent = kNew;
    return WriteBytes(folder / "memo.ini.journal", journal.Format());
}

// Every name in the folder with its bytes.
QStringList Snapshot(const fs::path &folder) {
    QStringList files;
    for (const QString &name : Entries(folder))
        files << name + " " + QString::number(qHash(QByteArray::fromStdString(ReadBytes(folder / name.toStdString()))));
    return files;
}

// The output of a command but for what changes from run to run.
QByteArray Steady(const fs::path &ics) {
    QByteArray text = QByteArray::fromStdString(ReadBytes(ics));
    QList<QByteArray> lines = text.split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("DTSTAMP:"); });
    return lines.join('\n');
}

} // namespace

class TestReadOnlyCommands : public QObject {
    Q_OBJECT

private slots:
    void commandsWriteNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        // Whether what the command gives shows the events (a year printed
        // to a pipe has no colours; a PDF is only looked for).
        QTest::addColumn<bool>("showsEvents");
        QTest::newRow("--reminders") << QStringList{"--reminders", "--date", "2025-12-31"} << QString() << true;
        QTest::newRow("--year") << QStringList{"--year", "2026", "--date", "2025-12-31"} << QString() << false;
        QTest::newRow("--export-ics") << QStringList{"--export-ics", "../out/events.ics"} << "events.ics" << true;
        QTest::newRow("--print-year") << QStringList{"--print-year", "2026", "--pdf", "../out/year.pdf"} << "year.pdf"
                                      << false;
    }

    // A cut write of the file's own: the command gives what the file holds
    // once it is rolled back; a journal of another file: what the file holds
    // now, with one line that says so. The folder stays byte for byte.
    void commandsWriteNothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QFETCH(bool, showsEvents);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path out = root / "out";
        fs::create_directory(out);
        for (const char *name : {"old", "cut", "own", "other"}) fs::create_directory(root / name);
        QVERIFY(WriteBytes(root / "old" / "memo.ini", kOld) && WriteBytes(root / "cut" / "memo.ini", Cut()));
        QVERIFY(LeaveCutWrite(root / "own", true) && LeaveCutWrite(root / "other", false));

        auto run = [&](const char *folder, QByteArray &made) {
            const Run result = RunProgram(args, root / folder);
            // A PDF carries its time of making: it is only looked for.
            made = output.isEmpty()          ? result.out
                   : output.endsWith(".pdf") ? QByteArray(fs::exists(out / output.toStdString()) ? "pdf" : "")
                                             : Steady(out / output.toStdString());
            if (!output.isEmpty()) fs::remove(out / output.toStdString());
            return result;
        };
        QByteArray fromOld, fromCut, fromOwn, fromOther;
        const Run old = run("old", fromOld);
        const Run cut = run("cut", fromCut);
        QCOMPARE(old.err, QByteArray());
        QCOMPARE(old.code, cut.code);
        QCOMPARE(fromOld != fromCut, showsEvents);

        const QStringList own = Snapshot(root / "own"), other = Snapshot(root / "other");
        const Run rolledBack = run("own", fromOwn);
        QCOMPARE(rolledBack.code, old.code);
        QCOMPARE(rolledBack.err, QByteArray());
        QCOMPARE(fromOwn, fromOld);
        QCOMPARE(Snapshot(root / "own"), own);

        const Run left = run("other", fromOther);
        QCOMPARE(left.code, cut.code);
        QCOMPARE(fromOther, fromCut);
        const QString told = QString::fromUtf8(left.err);
        QVERIFY2(
            told.startsWith("perpetual-calendar: Рядом с файлом ") && told.count('\n') == 1 &&
                told.contains("лежит журнал прерванной записи memo.ini.journal, который к этому файлу не подходит"),
            qPrintable(told));
        QCOMPARE(Snapshot(root / "other"), other);
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyCommands)
#include "test_read_only_commands.moc"
