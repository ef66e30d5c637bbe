/*
 * Checks how the window program finds the shared object that holds its commands. The first test
 * feeds CommandsModuleFile the text of the program's own path and compares the module path it
 * derives. The second starts the real window program where that path cannot be read, with a copy
 * of the module lying in the working folder, and expects a refusal instead of a load.
 */
#include "commands/commands_module.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace pc;

class TestCommandsModule : public QObject {
    Q_OBJECT

private slots:
    void moduleIsNamedByAbsolutePathOnly_data() {
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("module"); // empty: none
        QTest::newRow("installed") << "/usr/libexec/perpetual-calendar/perpetual-calendar-window"
                                   << "/usr/libexec/perpetual-calendar/perpetual-calendar-commands.so";
        // Linux adds " (deleted)" to what /proc/self/exe names once the binary is unlinked; the
        // folder /b must still come out of it.
        QTest::newRow("replaced while running") << "/b/perpetual-calendar-window (deleted)"
                                                << "/b/perpetual-calendar-commands.so";
        QTest::newRow("not read") << ""
                                  << "";
        QTest::newRow("a bare name") << "perpetual-calendar-window"
                                     << "";
        QTest::newRow("relative") << "build/perpetual-calendar-window"
                                  << "";
    }
    void moduleIsNamedByAbsolutePathOnly() {
        QFETCH(QString, self);
        QFETCH(QString, module);
        const auto file = CommandsModuleFile(self.toStdString());
        // No value becomes a null QString, which compares equal to the empty text of the rows that
        // expect no module.
        QCOMPARE(file ? QString::fromStdString(file->string()) : QString(), module);
    }

    // With /proc/self/exe unreadable the loader used to get the bare name and
    // search the library path, where an empty entry is the current folder.
    void aModuleInTheCurrentFolderIsNeverLoaded() {
#ifdef PC_SANITIZED
        QSKIP("the sanitizers' runtime reads its options and the memory map from /proc, which is masked here");
#endif
        QTemporaryDir folder;
        QVERIFY(QFile::copy(PC_COMMANDS_MODULE, folder.filePath(kCommandsModuleFile)));
        QFile memo(folder.filePath("memo.ini"));
        QVERIFY(memo.open(QIODevice::WriteOnly));
        memo.write("[national]\r\nA,1,1,\r\nEnd [national]\r\n");
        memo.close();

        // In the command below, sh takes the first word after its script as $0, here the window
        // program, and the rest as "$@". The -r option maps the user to root in the new namespace,
        // which the mount needs.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The leading colon is the empty entry: a load by bare name would find the copy made
        // above.
        env.insert("LD_LIBRARY_PATH", ":/usr/local/lib");
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(folder.path());
        // A mount namespace of its own where /proc is an empty tmpfs.
        run.start("unshare", {"-r", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
                              PC_WINDOW_PROGRAM, "--export-ics", "out.ics", "--file", "memo.ini"});
        QVERIFY(run.waitForFinished(30000));
        const QByteArray err = run.readAllStandardError();
        // unshare puts its own name before its errors, for instance where the system forbids user
        // namespaces; the program has not run then, so there is nothing to judge.
        if (err.contains("unshare:")) QSKIP(err.constData());
        QCOMPARE(run.exitCode(), 2);
        QCOMPARE(err, QByteArray("perpetual-calendar: модуль команд perpetual-calendar-commands.so не найден: путь к "
                                 "программе не прочитан из /proc/self/exe\n"));
        QVERIFY(!QFileInfo::exists(folder.filePath("out.ics")));
    }
};

QTEST_GUILESS_MAIN(TestCommandsModule)
#include "test_commands_module.moc"
