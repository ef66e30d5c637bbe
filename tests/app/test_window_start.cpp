// The window program's command line as a user gives it: through
// perpetual-calendar, as a process.

#include "support/file_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray err;
};

QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
}

Run RunToTheEnd(const QStringList &args, const QString &folder, const QProcessEnvironment &env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(PC_PROGRAM, args);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.code = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

// Starts the window offscreen and waits until the file is there and whole
// (the start writes it under another name and links it), then ends it.
QByteArray FileOfAStart(const QStringList &args, const QString &folder, const QString &file) {
    QProcess process;
    QProcessEnvironment env = WithoutDisplay();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(PC_PROGRAM, args);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(file) && process.state() != QProcess::NotRunning && waited.elapsed() < 30000)
        QTest::qWait(20);
    process.kill();
    process.waitForFinished(30000);
    return QByteArray::fromStdString(pc::test::ReadBytes(file.toStdString()));
}

} // namespace

class TestWindowStart : public QObject {
    Q_OBJECT

private slots:
    // Options and words the window does not know end the start before any
    // window, with exit code 2: none opens silently.
    void strayArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("told");
        QTest::newRow("-v") << QStringList{"-v"} << "неизвестный параметр «-v»";
        QTest::newRow("a year") << QStringList{"2026"} << "лишний аргумент «2026»";
        QTest::newRow("a word") << QStringList{"foo"} << "лишний аргумент «foo»";
        QTest::newRow("after --minimized") << QStringList{"--minimized", "foo"} << "лишний аргумент «foo»";
        QTest::newRow("after the toolkit's own")
            << QStringList{"-platform", "offscreen", "-x"} << "неизвестный параметр «-x»";
        QTest::newRow("--file without a value") << QStringList{"--file"} << "после --file нужно значение";
    }
    void strayArgumentsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, told);
        QTemporaryDir folder;
        const Run run = RunToTheEnd(args, folder.path(), WithoutDisplay());
        QCOMPARE(run.code, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 "perpetual-calendar: " + told + "\nПодробнее: perpetual-calendar --help\n");
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Without a display the toolkit would abort (134) with a message in
    // English; the program says so in Russian and ends with 2.
    void noDisplayIsTold_data() {
        QTest::addColumn<QString>("platform"); // empty: unset
        QTest::addColumn<QString>("display");  // empty: unset
        QTest::newRow("nothing set") << ""
                                     << "";
        QTest::newRow("X asked for, no DISPLAY") << "xcb"
                                                 << "";
        QTest::newRow("a DISPLAY no server serves") << "xcb"
                                                    << ":73";
        QTest::newRow("Wayland asked for, none there") << "wayland"
                                                       << "";
    }
    void noDisplayIsTold() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QProcessEnvironment env = WithoutDisplay();
        if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty()) env.insert("DISPLAY", display);
        env.insert("XDG_RUNTIME_DIR", QDir::tempPath() + "/pc-no-such-runtime-dir");
        QTemporaryDir folder;
        const Run run = RunToTheEnd({"--minimized"}, folder.path(), env);
        QCOMPARE(run.code, 2);
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("perpetual-calendar: не найден дисплей, окну негде "
                                                            "открыться (задайте DISPLAY или WAYLAND_DISPLAY "
                                                            "графического сеанса)\n"));
    }

    // --file opens that file under every rule of memo.ini here: made with
    // the same default content when missing, and nothing else is made.
    void anotherFileIsOpenedAsMemoIni_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("beside") << QStringList{"--file", "other.ini"} << "other.ini";
        QTest::newRow("in a folder, one word")
            << QStringList{"--file=sub/my memo.ini", "--minimized"} << "sub/my memo.ini";
        QTest::newRow("with the toolkit's options")
            << QStringList{"-platform", "offscreen", "--file", "other.ini", "-reverse"} << "other.ini";
    }
    void anotherFileIsOpenedAsMemoIni() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QTemporaryDir plain, other;
        QVERIFY(QDir(other.path()).mkpath("sub"));
        const QByteArray memo = FileOfAStart({}, plain.path(), plain.filePath("memo.ini"));
        QVERIFY(!memo.isEmpty());
        QCOMPARE(FileOfAStart(args, other.path(), other.filePath(file)), memo);
        QVERIFY(!QFileInfo::exists(other.filePath("memo.ini")));
        QVERIFY(!QFileInfo::exists(other.filePath("temp.ini")));
    }
};

QTEST_GUILESS_MAIN(TestWindowStart)
#include "test_window_start.moc"
