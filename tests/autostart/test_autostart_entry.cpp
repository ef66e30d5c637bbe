/*
 * Checks the desktop entry that starts the program at login: where it is placed, how it is
 * written, read back and removed, and how the command line controls it. Most tests build an
 * AutostartEntry on a home folder inside one scratch directory, which is emptied before each row,
 * and then compare the file with what TurnOn, IsOn and TurnOff report. TurnOn and TurnOff return a
 * failure text, so an empty result is success and QVERIFY(!entry.TurnOn()) expects it to work.
 * Outside tools read the written entries as well, and the last test runs the built program as a
 * process.
 */
#include "autostart/autostart_entry.h"
#include "autostart/start_options.h"
#include "support/faulty_file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;
using pc::test::FaultyFileOps;
using pc::test::Op;

namespace {

// toStdString gives UTF-8, so Cyrillic folder names reach the entry as UTF-8 bytes.
std::string Path(const QString &path) { return path.toStdString(); }

// A file that cannot be opened gives the same empty array as an empty file, so tests that must
// tell them apart check for existence separately.
QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first. The result of mkpath is not looked at, because a missing folder
// makes the open fail and that is returned.
bool Write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The execute permission is what sets a program apart from a plain file in the tests below. A
// QVERIFY that fails here returns from this helper only: the test is marked as failed but its
// caller runs on.
void MakeProgram(const QString &path) {
    QVERIFY(Write(path, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// desktop-file-validate's verdict: empty when it has nothing to say.
QString Validate(const QString &path) {
    // Both streams are merged and returned even on exit code 0, so a mere warning or hint also
    // fails a comparison with an empty string. A tool that is not installed gives a text too, and
    // so a failure rather than a silent pass.
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {path});
    if (!validate.waitForFinished(30000)) return "desktop-file-validate did not run";
    const QString output = QString::fromUtf8(validate.readAll());
    return validate.exitCode() == 0 ? output : "exit " + QString::number(validate.exitCode()) + ": " + output;
}

// Takes the first line that starts with the key and "=", whatever group it is in, and allows no
// blanks around the sign. "Name" therefore does not match a "Name[ru]=" line. A missing key gives
// a null string, which compares equal to an empty one.
QString Key(const QByteArray &entry, const QByteArray &key) {
    for (const QByteArray &line : entry.split('\n'))
        if (line.startsWith(key + "=")) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

} // namespace

// The tests share only dir_; at() turns a relative name into a path below it, and entryFile() is
// the place that follows from home().
class TestAutostartEntry : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString at(const QString &relative) const { return dir_.filePath(relative); }
    // With the other two fields empty, the entry belongs in home/.config/autostart and the data
    // folder is home/.local/share/perpetual-calendar.
    AutostartEnvironment home() const { return {Path(at("home")), {}, {}}; }
    // A program in a build folder of the scratch directory.
    AutostartEntry buildEntry(AutostartEnvironment environment) const {
        // Nothing is created at this path. A test that needs the program to exist calls
        // MakeProgram itself.
        return AutostartEntry(std::move(environment), Path(at("build/perpetual-calendar")));
    }
    QString entryFile() const { return at("home/.config/autostart/perpetual-calendar.desktop"); }

private slots:
    // QtTest calls this before each test function and again before each of its data rows. The
    // directory is made anew under the same path, so paths that a _data function built with at()
    // still hold when its rows run.
    void init() {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
    }

    // A relative configuration folder counts as unset. With home "/h", "conf" therefore gives
    // /h/.config, and with no home it leaves no place at all, while an absolute one needs no home.
    void entryPlaceFollowsTheBaseDirectoryRules_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected"); // empty: no place
        QTest::newRow("default") << "/h"
                                 << ""
                                 << "/h/.config/autostart/perpetual-calendar.desktop";
        QTest::newRow("absolute") << "/h"
                                  << "/x/conf"
                                  << "/x/conf/autostart/perpetual-calendar.desktop";
        QTest::newRow("relative ignored") << "/h"
                                          << "conf"
                                          << "/h/.config/autostart/perpetual-calendar.desktop";
        QTest::newRow("no home, absolute") << ""
                                           << "/x/conf"
                                           << "/x/conf/autostart/perpetual-calendar.desktop";
        QTest::newRow("no home, relative") << ""
                                           << "conf"
                                           << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }
    void entryPlaceFollowsTheBaseDirectoryRules() {
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        const AutostartEntry entry({Path(home), Path(configHome), {}}, "/b/perpetual-calendar");
        const auto path = entry.Path();
        // No place becomes a null string, which compares equal to the empty text of the last two
        // rows.
        QCOMPARE(path ? QString::fromStdString(path->string()) : QString(), expected);
    }

    // Two layers of escaping are expected, one for the quoted argument and one for the string
    // value that holds it. A quote sign first becomes \" and then \\", and a single backslash
    // becomes two and then four. A percent sign is doubled instead, as a single one would start a
    // field code. The C++ literals add a layer of their own, so eight backslashes in the source
    // stand for four in the entry.
    void execArgumentIsQuotedAsTheRulesAsk_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/perpetual-calendar"
                               << "/usr/bin/perpetual-calendar";
        QTest::newRow("blank") << "/pre fix/launcher"
                               << "\"/pre fix/launcher\"";
        QTest::newRow("cyrillic") << "/дом/p"
                                  << "\"/дом/p\"";
        QTest::newRow("quote") << "/a\"b"
                               << "\"/a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << "/a$b`c"
                                             << "\"/a\\\\$b\\\\`c\"";
        QTest::newRow("backslash") << "/a\\b"
                                   << "\"/a\\\\\\\\b\"";
        QTest::newRow("percent") << "/100%/p"
                                 << "\"/100%%/p\"";
        QTest::newRow("single quote and more") << "/it's;&|<>~*?#()"
                                               << "\"/it's;&|<>~*?#()\"";
    }
    // The second half puts the path below the scratch directory, in a folder named after the row.
    // Blanks are taken out of that folder's name only, so the row's own path stays the one that
    // decides: "blank" gives bblank/pre fix/launcher.
    void execArgumentIsQuotedAsTheRulesAsk() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(QString::fromStdString(DesktopExecArgument(Path(path))), exec);

        // desktop-file-validate reads the whole entry made with it the same way.
        const QString build = at(QStringLiteral("b%1").arg(QTest::currentDataTag()).remove(' ')) + path;
        const AutostartEntry entry(home(), Path(build));
        // Text() builds the entry without writing it, so the test saves it under a name of its own
        // for the validator.
        const auto text = entry.Text();
        QVERIFY(text);
        const QString file = at("check.desktop");
        QVERIFY(Write(file, QByteArray::fromStdString(*text)));
        QCOMPARE(Validate(file), QString());
    }

    // A line break would end the Exec line early, the byte 0xFF never occurs in UTF-8, and a
    // relative path would depend on the folder the session starts in.
    void pathsTheEntryCannotHoldAreRefused_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("line break") << QByteArray("/a\nb/perpetual-calendar");
        QTest::newRow("not UTF-8") << QByteArray("/a\xff/perpetual-calendar");
        QTest::newRow("relative") << QByteArray("perpetual-calendar");
    }
    void pathsTheEntryCannotHoldAreRefused() {
        QFETCH(QByteArray, program);
        // The bytes go in directly and not through a QString, which would replace the invalid 0xFF
        // before the entry saw it.
        const AutostartEntry entry(home(), program.toStdString());
        QVERIFY(!entry.Text());
        const auto error = entry.TurnOn();
        QVERIFY(error);
        QVERIFY(error->find("нельзя записать") != std::string::npos);
        // The refusal must come before anything is written at the entry's place.
        QVERIFY(!QFileInfo::exists(entryFile()));
    }

    // Installed, the entry starts the menu entry's launcher, which finds the
    // data folder itself; from a build folder, the front beside it (or itself), in that folder.
    void commandIsTheLauncherOrTheBuildFoldersProgram_data() {
        // The programs listed are made executable before the entry is built. An empty folder means
        // that the command names none, as expected with the launcher; the other rows expect the
        // data folder.
        QTest::addColumn<QString>("self");
        QTest::addColumn<QStringList>("programs"); // made executable
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("build folder") << "build/perpetual-calendar-window" << QStringList{"build/perpetual-calendar"}
                                      << "build/perpetual-calendar"
                                      << "home/.local/share/perpetual-calendar";
        QTest::newRow("build folder, no front")
            << "build/perpetual-calendar-window" << QStringList{} << "build/perpetual-calendar-window"
            << "home/.local/share/perpetual-calendar";
        QTest::newRow("installed in bin")
            << "pre/bin/perpetual-calendar" << QStringList{"pre/libexec/perpetual-calendar/launcher"}
            << "pre/libexec/perpetual-calendar/launcher"
            << "";
        QTest::newRow("installed in libexec")
            << "pre/libexec/perpetual-calendar/perpetual-calendar-window"
            << QStringList{"pre/libexec/perpetual-calendar/launcher"} << "pre/libexec/perpetual-calendar/launcher"
            << "";
        QTest::newRow("launcher not executable")
            << "pre/bin/perpetual-calendar" << QStringList{} << "pre/bin/perpetual-calendar"
            << "home/.local/share/perpetual-calendar";
    }
    void commandIsTheLauncherOrTheBuildFoldersProgram() {
        QFETCH(QString, self);
        QFETCH(QStringList, programs);
        QFETCH(QString, program);
        QFETCH(QString, folder);
        for (const QString &p : programs) MakeProgram(at(p));
        // Rows without programs get a launcher that is a plain file. This is what the last row is
        // about: the file exists but cannot be executed, so the program itself must be chosen.
        if (programs.isEmpty()) QVERIFY(Write(at("pre/libexec/perpetual-calendar/launcher"), "not a program"));
        const AutostartEntry entry(home(), Path(at(self)));
        const AutostartCommand command = entry.Command();
        QCOMPARE(QString::fromStdString(command.program.string()), at(program));
        QCOMPARE(QString::fromStdString(command.folder.string()), folder.isEmpty() ? QString() : at(folder));

        QVERIFY(!entry.TurnOn());
        const QByteArray text = Read(entryFile());
        // The comparison with the bare path holds only while the scratch directory's own path
        // needs no quoting.
        QCOMPARE(Key(text, "Exec"), at(program) + " --minimized");
        QCOMPARE(Key(text, "Path"), folder.isEmpty() ? QString() : at(folder));
        QCOMPARE(Validate(entryFile()), QString());
    }

    // Goes through the whole cycle of off, on, on again and off. The program is never created
    // here, and IsOn is still true after TurnOn, as it goes by the entry alone.
    void onWritesTheEntryAndOffRemovesIt() {
        const AutostartEntry entry = buildEntry(home());
        QVERIFY(!entry.IsOn());
        QVERIFY(!entry.TurnOff()); // nothing to remove is no failure

        QVERIFY(!entry.TurnOn());
        QVERIFY(entry.IsOn());
        const QByteArray text = Read(entryFile());
        QCOMPARE(Validate(entryFile()), QString());
        QCOMPARE(Key(text, "Type"), QStringLiteral("Application"));
        QCOMPARE(Key(text, "Name[ru]"), QStringLiteral("Вечный календарь"));
        // New folders are the user's alone, as the data folder the launcher makes.
        for (const QString &folder :
             {at("home/.config"), at("home/.config/autostart"), at("home/.local/share/perpetual-calendar")}) {
            // The mask keeps the permission bits and drops the file type. TurnOn is expected to
            // make the data folder as well as the two folders above the entry.
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(folder).constData(), &st) == 0, qPrintable(folder));
            QCOMPARE(st.st_mode & 0777, 0700u);
        }
        QCOMPARE(QDir(at("home/.config/autostart")).entryList(QDir::Files), QStringList{"perpetual-calendar.desktop"});

        QVERIFY(!entry.TurnOn()); // again: the same entry, nothing beside it
        QCOMPARE(Read(entryFile()), text);
        QCOMPARE(QDir(at("home/.config/autostart")).entryList(QDir::Files), QStringList{"perpetual-calendar.desktop"});

        QVERIFY(!entry.TurnOff());
        QVERIFY(!entry.IsOn());
        QVERIFY(!QFileInfo::exists(entryFile()));
    }

    // Each row's lines are added at the end of a freshly written entry. Blanks around "=" and a
    // carriage return must not hide Hidden=true, while the same key below another group's header
    // says nothing about the entry itself.
    void switchedOffByTheDesktopCountsAsOff_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("on");
        QTest::newRow("as written") << QByteArray() << true;
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false;
        QTest::newRow("hidden, blanks") << QByteArray("Hidden = true\r\n") << false;
        QTest::newRow("not hidden") << QByteArray("Hidden=false\n") << true;
        QTest::newRow("disabled in GNOME") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("in another group") << QByteArray("[Desktop Action x]\nHidden=true\n") << true;
    }
    void switchedOffByTheDesktopCountsAsOff() {
        QFETCH(QByteArray, extra);
        QFETCH(bool, on);
        const AutostartEntry entry = buildEntry(home());
        QVERIFY(!entry.TurnOn());
        // The line as written is taken out first, so that the row with
        // X-GNOME-Autostart-enabled=false does not hold the key twice with different values.
        QByteArray text = Read(entryFile()).replace("X-GNOME-Autostart-enabled=true\n", "");
        QVERIFY(Write(entryFile(), text + extra));
        QCOMPARE(entry.IsOn(), on);
    }

    void aFailedWriteLeavesTheOldEntryAndNothingElse_data() {
        // The operation travels as an int and is cast back in the test, so Op needs no meta-type
        // declaration here.
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open") << int(Op::Open) << EACCES << "нет прав доступа к файлу или его папке";
        QTest::newRow("write") << int(Op::Write) << ENOSPC << "на диске не хватает места";
        QTest::newRow("fsync") << int(Op::Fsync) << EIO << "ошибка чтения или записи на диске";
        QTest::newRow("close") << int(Op::Close) << EIO << "ошибка чтения или записи на диске";
        QTest::newRow("rename") << int(Op::Rename) << EROFS << "папка или диск доступны только для чтения";
    }
    void aFailedWriteLeavesTheOldEntryAndNothingElse() {
        QFETCH(int, op);
        QFETCH(int, error);
        QFETCH(QString, reason);
        // An older entry is put in place first. It must survive a failure at each of the steps
        // listed, which writing over it directly could not ensure: opening for writing would
        // already have cut it to nothing.
        QVERIFY(Write(entryFile(), "[Desktop Entry]\nold\n"));
        const AutostartEntry entry = buildEntry(home());
        FaultyFileOps faults;
        faults.FailEvery(Op(op), error);
        std::optional<std::string> failure;
        {
            // The failing operations are in force for TurnOn only; the block ends before the file
            // is checked.
            ScopedFileOps scope(faults);
            failure = entry.TurnOn();
        }
        QVERIFY(failure);
        // For the "write" row the text is "не удалось записать файл", the entry's path, a colon
        // and "на диске не хватает места".
        QCOMPARE(QString::fromStdString(*failure), "не удалось записать файл " + entryFile() + ": " + reason);
        QCOMPARE(Read(entryFile()), QByteArray("[Desktop Entry]\nold\n"));
        QCOMPARE(QDir(at("home/.config/autostart")).entryList(QDir::Files), QStringList{"perpetual-calendar.desktop"});
    }

    void failuresSayWhatStoodInTheWay() {
        // A file where the autostart folder would be made.
        QVERIFY(Write(at("home/.config"), "a file"));
        const AutostartEntry entry = buildEntry(home());
        auto failure = entry.TurnOn();
        QVERIFY(failure);
        QCOMPARE(QString::fromStdString(*failure), "не удалось создать папку " + at("home/.config/autostart") +
                                                       ": на её месте или на пути к ней стоит файл");
        // The first argument picks the wording for turning on. The function puts the user's
        // sentence in front and adds the full stop, which the failure text itself does not have.
        QCOMPARE(QString::fromStdString(AutostartFailureText(true, *failure)),
                 "Запуск при входе в систему не включён: " + QString::fromStdString(*failure) + ".");

        // A folder in the entry's place cannot be removed as an entry.
        QVERIFY(QFile::remove(at("home/.config")));
        // mkpath makes a directory with the entry's own name. The file standing at home/.config
        // has to go first, or no folder could be made below it.
        QVERIFY(QDir().mkpath(entryFile()));
        failure = entry.TurnOff();
        QVERIFY(failure);
        QCOMPARE(QString::fromStdString(*failure), "не удалось удалить файл " + entryFile() + ": это не обычный файл");

        // With neither a home nor a configuration folder there is no place for an entry: TurnOn
        // fails with a reason, while IsOn simply answers no.
        const AutostartEntry homeless({}, "/b/perpetual-calendar");
        QCOMPARE(QString::fromStdString(homeless.TurnOn().value_or("")),
                 QStringLiteral("не задана домашняя папка (HOME)"));
        QVERIFY(!homeless.IsOn());
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void startOptions_data() {
        // Each row gives the arguments, then what is read from them, the exit code, both output
        // texts and whether the entry is on afterwards. Exit code 2 goes with words that cannot be
        // accepted, 0 with a command that was carried out, and 1 with a status of off.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode"); // -1: the program goes on
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("onAfter");
        const QString on = "Запуск при входе в систему включён: " + entryFile() + "\n";
        const QString off = "Запуск при входе в систему выключен.\n";
        const QString more = "\nПодробнее: perpetual-calendar --help\n";
        QTest::newRow("none") << QStringList{} << false << "" << -1 << "" << "" << false;
        QTest::newRow("minimized") << QStringList{"--minimized"} << true << "" << -1 << "" << "" << false;
        QTest::newRow("another file") << QStringList{"--file", "x.ini"} << false << "x.ini" << -1 << "" << "" << false;
        QTest::newRow("another file, one word, minimized") << QStringList{"--file=a b/x.ini", "--minimized"} << true << "a b/x.ini" << -1 << "" << "" << false;
        // The word after --file is its value whatever it looks like, so --minimized is a file name
        // here and the window is not minimized.
        QTest::newRow("a file that reads like an option") << QStringList{"--file", "--minimized"} << false << "--minimized" << -1 << "" << "" << false;
        QTest::newRow("the toolkit's own left alone")
            << QStringList{"-platform", "offscreen", "-display", ":0", "-style", "fusion", "-stylesheet=a.qss", "-reverse",
                           "-qwindowgeometry", "10x10", "-qwindowtitle", "t", "-session", "s", "-geometry", "1x1",
                           "-platformtheme", "x", "-widgetcount", "-qmljsdebugger=port:1"}
            << false << "" << -1 << "" << "" << false;
        // The word after -qwindowtitle belongs to that option. It must be skipped with it, or
        // --autostart would be obeyed; the --minimized that follows still counts.
        QTest::newRow("a value of the toolkit's that reads like ours")
            << QStringList{"-qwindowtitle", "--autostart", "--minimized"} << true << "" << -1 << "" << "" << false;
        QTest::newRow("unknown option refused") << QStringList{"--minimised"} << false << "" << 2 << ""
            << "perpetual-calendar: неизвестный параметр «--minimised»" + more << false;
        QTest::newRow("unknown one-dash option refused") << QStringList{"-v"} << false << "" << 2 << ""
            << "perpetual-calendar: неизвестный параметр «-v»" + more << false;
        QTest::newRow("a year refused") << QStringList{"2026"} << false << "" << 2 << ""
            << "perpetual-calendar: лишний аргумент «2026»" + more << false;
        // What was read before the refusal stays set: minimized is true although the exit code is
        // 2.
        QTest::newRow("a word refused") << QStringList{"--minimized", "foo"} << true << "" << 2 << ""
            << "perpetual-calendar: лишний аргумент «foo»" + more << false;
        // The escape byte is shown as the four characters \x1B, so an argument repeated in the
        // message cannot drive the terminal.
        QTest::newRow("a word shown escaped") << QStringList{"\x1b[2J"} << false << "" << 2 << ""
            << "perpetual-calendar: лишний аргумент «\\x1B[2J»" + more << false;
        QTest::newRow("the toolkit's option without its value") << QStringList{"-platform"} << false << "" << 2 << ""
            << "perpetual-calendar: после -platform нужно значение" + more << false;
        QTest::newRow("a toolkit option misspelt") << QStringList{"-platfrom", "xcb"} << false << "" << 2 << ""
            << "perpetual-calendar: неизвестный параметр «-platfrom»" + more << false;
        QTest::newRow("--file without a value") << QStringList{"--file"} << false << "" << 2 << ""
            << "perpetual-calendar: после --file нужно значение" + more << false;
        QTest::newRow("--file empty") << QStringList{"--file="} << false << "" << 2 << ""
            << "perpetual-calendar: после --file нужен путь к файлу" + more << false;
        // The first value is kept and the second is refused.
        QTest::newRow("--file twice") << QStringList{"--file", "a", "--file", "b"} << false << "a" << 2 << ""
            << "perpetual-calendar: параметр --file задан дважды" + more << false;
        QTest::newRow("status") << QStringList{"--autostart", "status"} << false << "" << 1 << off << "" << false;
        QTest::newRow("on") << QStringList{"--minimized", "--autostart", "on"} << true << "" << 0 << on << "" << true;
        QTest::newRow("on, one word") << QStringList{"--autostart=on"} << false << "" << 0 << on << "" << true;
        QTest::newRow("off") << QStringList{"--autostart", "off"} << false << "" << 0 << off << "" << false;
        // Errors about the --autostart word list the accepted words themselves and so do not end
        // with the pointer to --help.
        QTest::newRow("missing word") << QStringList{"--autostart"} << false << "" << 2 << ""
                                      << "perpetual-calendar: после --autostart нужно on, off или status\n"
                                      << false;
        QTest::newRow("unknown word") << QStringList{"--autostart", "yes"} << false << "" << 2 << ""
                                      << "perpetual-calendar: после --autostart нужно on, off или status\n"
                                      << false;
    }
    // clang-format on
    void startOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, minimized);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, onAfter);
        std::vector<std::string> words{"perpetual-calendar"};
        for (const QString &a : arguments) words.push_back(a.toStdString());
        // The pointers are taken only after words is complete. Adding to words later could move
        // its strings and leave these pointers dangling.
        std::vector<const char *> argv;
        for (const std::string &w : words) argv.push_back(w.c_str());
        // The program must exist, or the status asked for below would report it as missing with
        // code 3 and not 0.
        MakeProgram(at("build/perpetual-calendar"));
        const AutostartEntry entry = buildEntry(home());
        std::ostringstream outText, errText;
        const StartOptions options = ReadStartOptions(int(argv.size()), argv.data(), entry, outText, errText);
        QCOMPARE(options.minimized, minimized);
        QCOMPARE(QString::fromStdString(options.file.value_or("")), file);
        // -1 stands for no exit code, which means that the program goes on to open its window.
        QCOMPARE(options.exitCode.value_or(-1), exitCode);
        QCOMPARE(QString::fromStdString(outText.str()), out);
        QCOMPARE(QString::fromStdString(errText.str()), err);
        // Also shows that a refused command line has not turned the entry on.
        QCOMPARE(entry.IsOn(), onAfter);
        if (onAfter) {
            std::ostringstream status;
            // A separate status request must give the same text as the command that turned the
            // entry on.
            const char *ask[] = {"perpetual-calendar", "--autostart", "status"};
            QCOMPARE(ReadStartOptions(3, ask, entry, status, errText).exitCode.value_or(-1), 0);
            QCOMPARE(QString::fromStdString(status.str()), out);
        }
    }

    // An entry whose program is gone is not told as on: the session would
    // start nothing.
    void statusTellsAMissingProgram_data() {
        // Without a TryExec line the program's path has to be taken from Exec, once out of quotes
        // because of the blank in "bu ild" and once as a bare word.
        QTest::addColumn<QByteArray>("exec"); // empty: as the entry is written
        QTest::newRow("as written") << QByteArray();
        QTest::newRow("an older entry without TryExec, quoted")
            << QByteArray("Exec=\"" + at("bu ild/perpetual-calendar").toUtf8() + "\" --minimized\n");
        QTest::newRow("an older entry without TryExec, plain")
            << QByteArray("Exec=" + at("build/perpetual-calendar").toUtf8() + " --minimized\n");
    }
    void statusTellsAMissingProgram() {
        QFETCH(QByteArray, exec);
        const QString program =
            exec.contains("bu ild") ? at("bu ild/perpetual-calendar") : at("build/perpetual-calendar");
        MakeProgram(program);
        const AutostartEntry entry(home(), Path(program));
        QVERIFY(!entry.TurnOn());
        if (!exec.isEmpty()) {
            QByteArray text;
            // Builds the older entry from the one just written: both command lines and the empty
            // lines are dropped, and the row's own Exec line is added at the end.
            for (const QByteArray &line : Read(entryFile()).split('\n'))
                if (!line.isEmpty() && !line.startsWith("Exec=") && !line.startsWith("TryExec=")) text += line + "\n";
            QVERIFY(Write(entryFile(), text + exec));
        }
        // Both streams are joined, because this test is about the wording and the exit code, not
        // about which stream carries them.
        const auto status = [&entry](QString *said) {
            std::ostringstream out, err;
            const char *argv[] = {"perpetual-calendar", "--autostart", "status"};
            const int code = ReadStartOptions(3, argv, entry, out, err).exitCode.value_or(-1);
            *said = QString::fromStdString(out.str() + err.str());
            return code;
        };
        QString said;
        QCOMPARE(status(&said), 0);
        QCOMPARE(said, "Запуск при входе в систему включён: " + entryFile() + "\n");
        QVERIFY(QFile::remove(program));
        // IsOn goes by the entry's own switches and stays true when the program is deleted.
        // MissingProgram is the separate check that turns the status into code 3.
        QVERIFY(entry.IsOn());
        QCOMPARE(QString::fromStdString(entry.MissingProgram().value_or("none").string()), program);
        QCOMPARE(status(&said), 3);
        QCOMPARE(said, "Запуск при входе в систему не сработает: программы " + program + " нет (файл запуска: " +
                           entryFile() + "). Включить заново: perpetual-calendar --autostart on\n");
        QVERIFY(!said.contains("включён"));
    }

    // The entry as the readers of the sessions take it: desktop-file-validate,
    // GLib's (gio launch) and dex start the program named, with --minimized,
    // in the data folder. dex reads no escape within quotes and never "%%":
    // it is asked only about the paths it can read at all.
    void entryStartsTheProgramInEveryReader_data() {
        // The folder's name goes into the path of a real script, so each special character has to
        // survive both the writing and the reader's parsing. In "a%f%u", a reader that took the
        // signs for field codes would look for another path.
        QTest::addColumn<QString>("folder"); // of the program, under the scratch directory
        QTest::addColumn<bool>("dexReadsIt");
        QTest::newRow("plain") << "build" << true;
        QTest::newRow("blank") << "pre fix" << true;
        QTest::newRow("cyrillic") << "сборка" << true;
        QTest::newRow("single quote and more") << "it's;&|<>~*?#()" << true;
        QTest::newRow("percent") << "100%" << false;
        QTest::newRow("percent and a field code") << "a%f%u" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("dollar and backtick") << "a$b`c" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }
    void entryStartsTheProgramInEveryReader() {
        QFETCH(QString, folder);
        QFETCH(bool, dexReadsIt);
        const QString program = at(folder + "/perpetual-calendar");
        // The script records its own path, its arguments and its working folder, one to a line, in
        // the file named by STARTED. "$*" joins all the arguments, so an extra one would show on
        // the second line.
        QVERIFY(Write(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$*\" \"$(pwd)\" >\"$STARTED\"\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const AutostartEntry entry(home(), Path(program));
        QVERIFY(!entry.TurnOn());
        QCOMPARE(Validate(entryFile()), QString());
        const QString data = at("home/.local/share/perpetual-calendar");
        const QString expected = program + "\n--minimized\n" + data + "\n";

        QStringList readers{"gio"};
        if (dexReadsIt) readers << "dex";
        for (const QString &reader : readers) {
            // Each reader gets its own result file, so that what gio started cannot pass for a
            // start by dex.
            const QString started = at("started-" + reader);
            QProcess launch;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("STARTED", started);
            launch.setProcessEnvironment(env);
            launch.setProcessChannelMode(QProcess::MergedChannels);
            launch.start(reader,
                         reader == "gio" ? QStringList{"launch", entryFile()} : QStringList{"--wait", entryFile()});
            QVERIFY2(launch.waitForFinished(30000), qPrintable(reader));
            const QString said = QString::fromUtf8(launch.readAll());
            QVERIFY2(launch.exitCode() == 0, qPrintable(reader + ": " + said));
            // A reader may return before the script has written anything, so the result is polled.
            // The next check polls too, as the file can be seen when only part of it is there.
            QTRY_VERIFY2(QFileInfo::exists(started) && !Read(started).isEmpty(), qPrintable(reader + ": " + said));
            QTRY_COMPARE(QString::fromUtf8(Read(started)), expected);
        }
    }

    // ~/.config a link into another user's configuration: what the program
    // makes there is that user's when it may give it away (root, as with
    // sudo keeping HOME), and refused otherwise.
    void foldersUnderAnotherUsersConfigurationAreTheirsOrRefused() {
        // Giving files to other users with chown, and later becoming one of them, needs root; for
        // other users the test is skipped.
        if (::geteuid() != 0) QSKIP("needs root to own files as other users");
        constexpr uid_t kOwner = 4242, kStranger = 4343;
        // The child process below runs as another user and must be able to pass through the
        // scratch directory.
        QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        const QString other = at("other");
        QVERIFY(QDir().mkpath(other));
        QCOMPARE(::chown(QFile::encodeName(other).constData(), kOwner, kOwner), 0);
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0777), 0); // writable: the rule stops it, not the mode
        // lstat looks at the name itself and does not follow a link. If the call fails, the result
        // matches neither of the two owners.
        const auto ownerOf = [](const QString &path) {
            struct stat st {};
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
        };

        // Both homes reach the same foreign folder through their .config link; the second home is
        // then given to the stranger who will try to write there.
        for (const QString &home : {at("home"), at("home2")}) {
            QVERIFY(QDir().mkpath(home));
            QVERIFY(QFile::link(other, home + "/.config"));
        }
        QCOMPARE(::chown(QFile::encodeName(at("home2")).constData(), kStranger, kStranger), 0);
        const QString installed = at("pre/libexec/perpetual-calendar/launcher");
        MakeProgram(installed);
        QCOMPARE(::chmod(QFile::encodeName(at("pre")).constData(), 0755), 0);

        // The name x sits in the launcher's folder, so the entry takes the installed form, which
        // names no data folder.
        const AutostartEntry asRoot({Path(at("home")), {}, {}}, Path(at("pre/libexec/perpetual-calendar/x")));
        QVERIFY(!asRoot.TurnOn());
        // Root made both the folder and the entry, yet both must belong to the owner of the folder
        // the link leads to.
        QCOMPARE(ownerOf(other + "/autostart"), kOwner);
        QCOMPARE(ownerOf(other + "/autostart/perpetual-calendar.desktop"), kOwner);
        QVERIFY(!asRoot.TurnOff());
        // TurnOff removes the entry but not its folder. The folder has to go too, so that the last
        // check sees only what the child made.
        QVERIFY(QDir(other + "/autostart").removeRecursively());

        // Another user who may write there but may not give away what he makes.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The group is changed first, because after setuid the process no longer has the right
            // to change it. The child tells its result by exit code: 10 could not change user, 11
            // was not refused, 12 was refused for another reason, 0 was refused as expected. It
            // leaves through _exit so that it does not run the parent's cleanup, which would
            // delete the scratch directory.
            if (::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(10);
            const AutostartEntry entry({Path(at("home2")), {}, {}}, Path(at("pre/libexec/perpetual-calendar/x")));
            const auto error = entry.TurnOn();
            ::_exit(!error ? 11 : error->find("принадлежит другому пользователю") == std::string::npos ? 12 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code, so this is checked before the code is read.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFileInfo::exists(other + "/autostart"));
    }

    // A path the entry cannot hold is refused, and told without its control characters.
    void refusedPathIsToldEscaped() {
        // The path contains the control bytes 0x1B and 0x07. The refusal must name it with both
        // written out as \x1B and \x07. The exit code is 1, as the words were understood and the
        // action failed.
        const AutostartEntry entry(home(), "/a\x1b]52;c;eA==\x07/perpetual-calendar");
        std::ostringstream out, err;
        const char *argv[] = {"perpetual-calendar", "--autostart", "on"};
        QCOMPARE(ReadStartOptions(3, argv, entry, out, err).exitCode.value_or(-1), 1);
        QCOMPARE(QString::fromStdString(err.str()),
                 QStringLiteral("perpetual-calendar: Запуск при входе в систему не включён: путь к программе "
                                "/a\\x1B]52;c;eA==\\x07/perpetual-calendar нельзя записать в файл запуска.\n"));
    }

    // A file stands where the .config folder is needed, so turning on fails. Standard output must
    // stay empty, so that a caller reading it does not take the failure for an answer.
    void failingCommandTellsOnTheErrorStream() {
        QVERIFY(Write(at("home/.config"), "a file"));
        const AutostartEntry entry = buildEntry(home());
        std::ostringstream out, err;
        const char *argv[] = {"perpetual-calendar", "--autostart", "on"};
        QCOMPARE(ReadStartOptions(3, argv, entry, out, err).exitCode.value_or(-1), 1);
        QCOMPARE(QString::fromStdString(out.str()), QString());
        QVERIFY(QString::fromStdString(err.str()).startsWith(
            "perpetual-calendar: Запуск при входе в систему не включён: "));
    }

    // The real program answers before any window is made: no display needed.
    void theProgramAnswersWithoutADisplay() {
        // Asking for xcb without a display would stop the program as soon as it set up its window
        // system, so a normal exit code shows that the answer came earlier. HOME points into the
        // scratch directory and XDG_CONFIG_HOME is removed, which keeps the entry of the user
        // running the test out of it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("XDG_CONFIG_HOME");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", at("home"));
        // Returns -1 for a run that did not finish in time or did not end normally, so it cannot
        // be mistaken for one of the program's own codes.
        auto run = [&](const QString &what, QString *output = nullptr) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(PC_PROGRAM, {"--autostart", what});
            if (!program.waitForFinished(30000)) return -1;
            if (output) *output = QString::fromUtf8(program.readAllStandardOutput());
            return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        };
        QCOMPARE(run("status"), 1);
        QString output;
        QCOMPARE(run("on", &output), 0);
        QCOMPARE(output, "Запуск при входе в систему включён: " + entryFile() + "\n");
        QCOMPARE(Validate(entryFile()), QString());
        // Written by the program of this build folder: it names that folder's program.
        QCOMPARE(Key(Read(entryFile()), "Exec"),
                 QString::fromStdString(
                     DesktopExecArgument(QFileInfo(PC_PROGRAM).absolutePath().toStdString() + "/perpetual-calendar")) +
                     " --minimized");
        // Code 0 also means that the program named in the entry exists beside PC_PROGRAM; if it
        // were missing, the status would be 3.
        QCOMPARE(run("status"), 0);
        QCOMPARE(run("off"), 0);
        QVERIFY(!QFileInfo::exists(entryFile()));
        QCOMPARE(run("status"), 1);
    }
};

// Makes a QCoreApplication, which is enough for QProcess and the polling checks and lets the tests
// run without a display.
QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
