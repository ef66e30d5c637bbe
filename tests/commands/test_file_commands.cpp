/*
 * Runs the file commands inside the test process: Run hands RunFileCommand its arguments, two
 * string streams and a fixed clock, and returns the exit code and texts to check. The tests share
 * one temporary folder, whose files init replaces before a test function or data row starts. Tests
 * that rely on relative names or the default memo path first put a Surroundings object on the
 * stack, since the working folder and environment belong to the whole process. For "-" the real
 * descriptors are swapped, because that data bypasses the string streams.
 */
#include "commands/file_commands.h"

#include "support/fake_clock.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteBytes;

namespace {

// One event that can be exported and two lines that cannot: month 13 and a remark.
// exportTellsWhatWasLeftOut counts on exactly these, and importReportsDatedRecords on [week] being
// the last section.
const char *const kMemo = " \r\n[national]\r\nНовый Год,1,1,7\r\nКривая,1,13,\r\n'ремарка\r\nEnd [national]\r\n \r\n"
                          "[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
// The yearly rule makes this a repeating event: it lands in [personal] as 1.1.2020, or with
// --national in [national] as 1.1 without the year.
const char *const kEvent = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Event\nDTSTART:20200101\nRRULE:FREQ=YEARLY\n"
                           "END:VEVENT\nEND:VCALENDAR\n";

// Runs in the folder, $HOME and $XDG_DATA_HOME as given, and puts them back.
class Surroundings {
public:
    // The initialisers read the old folder and variables before the body changes them, so the
    // destructor has the true state to go back to.
    Surroundings(const QString &folder, const QByteArray &home, const QByteArray &dataHome)
        : folder_(QDir::currentPath()), home_(qgetenv("HOME")), dataHome_(qgetenv("XDG_DATA_HOME")),
          hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        QDir::setCurrent(folder);
        qputenv("HOME", home);
        // A null array means "unset the variable", which is not the same as setting it to an empty
        // text.
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    }
    // Runs on leaving the scope, also when a failed QVERIFY or QCOMPARE returns early, so later
    // tests do not inherit this folder or environment. Objects of this class must end in the
    // reverse order of their making.
    ~Surroundings() {
        QDir::setCurrent(folder_);
        qputenv("HOME", home_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", dataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QString folder_;
    QByteArray home_, dataHome_;
    // Kept apart from the value, so that a variable that was unset becomes unset again and not
    // empty.
    bool hadDataHome_;
};

} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Exports take their DTSTAMP from here: 12:30:05 UTC on 1 March 2026 appears as
    // 20260301T123005Z.
    FakeClock clock_{QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5), QTimeZone::utc())};

    // The texts are assigned, not appended, so a test may pass the same strings to several runs
    // and see just the last one's output. A null pointer drops that text.
    int Run(const std::vector<std::string> &args, std::string *outText = nullptr, std::string *errText = nullptr) {
        std::ostringstream out, err;
        const int code = RunFileCommand(args, out, err, clock_);
        if (outText) *outText = out.str();
        if (errText) *errText = err.str();
        return code;
    }

    // Gives a full path, so tests that use it do not depend on the working folder.
    std::string Path(const char *name) const { return dir_.filePath(name).toStdString(); }

private slots:
    // Qt Test calls this before a test function and again before each of its data rows.
    void init() {
        // The list is complete before the first removal, so a symlink is still removed after the
        // file it names has gone. Folders are not listed: a test that makes one in dir_ removes it
        // itself, as refusesTheEventFilesOwn does with sub.
        for (const QString &name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir_.filePath(name));
        QVERIFY(WriteBytes(Path("memo.ini"), kMemo));
        QVERIFY(WriteBytes(Path("event.ics"), kEvent));
        // VCALENDAR and the hundred X components open 101 levels, one more than the 100 that the
        // refusal in failure_data names. None is closed, as the depth alone must stop the reading.
        std::string deep = "BEGIN:VCALENDAR\n";
        for (int level = 0; level < 100; ++level) deep += "BEGIN:X\n";
        QVERIFY(WriteBytes(Path("deep.ics"), deep));
    }

    void isFileCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("command");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("Qt's own") << QStringList{"-platform", "offscreen"} << false;
        QTest::newRow("export") << QStringList{"--export-ics", "a.ics"} << true;
        // The command counts wherever it stands in the line, and with its value joined by "=".
        QTest::newRow("import with =") << QStringList{"--file", "m.ini", "--import-ics=a.ics"} << true;
        QTest::newRow("print") << QStringList{"--print-year", "2024"} << true;
        // The word after --file is its value, even when it is spelled like a command; taking it
        // for one would misread a file of that name.
        QTest::newRow("the file's name") << QStringList{"--file", "--export-ics"} << false;
        // The same holds for a Qt option that takes a value: the next word belongs to it.
        QTest::newRow("a toolkit option's value") << QStringList{"-qwindowtitle", "--print-year"} << false;
    }
    void isFileCommand() {
        QFETCH(QStringList, args);
        QFETCH(bool, command);
        std::vector<std::string> list;
        for (const QString &arg : args) list.push_back(arg.toStdString());
        QCOMPARE(IsFileCommand(list), command);
    }

    // Every command line that cannot be carried out ends with code 2 and says why.
    void failure_data() {
        // Names in the rows are relative to the test's folder, which failure() makes the current
        // one, so "." and "./" mean that folder. The message is a fragment that standard error
        // must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");

        QTest::newRow("export from a missing file") << QStringList{"--export-ics", "out.ics", "--file", "none.ini"}
                                                    << "Не удалось прочитать none.ini: файла нет";
        QTest::newRow("export from a folder")
            << QStringList{"--export-ics", "out.ics", "--file", "."} << "Не удалось прочитать .: это не обычный файл";
        QTest::newRow("export into a missing folder")
            << QStringList{"--export-ics", "no/out.ics", "--file", "memo.ini"}
            << "Не удалось записать no/out.ics: нет папки, в которой он должен лежать.";
        QTest::newRow("export over a folder") << QStringList{"--export-ics", "./", "--file", "memo.ini"}
                                              << "Не удалось записать ./: это папка, а не файл.";
        QTest::newRow("PDF over a folder") << QStringList{"--print-year", "2024", "--pdf", ".", "--file", "memo.ini"}
                                           << "Не удалось записать .: это папка, а не файл.";
        QTest::newRow("import of a missing file") << QStringList{"--import-ics", "none.ics", "--file", "memo.ini"}
                                                  << "Не удалось прочитать none.ics: файл не найден";
        // memo.ini exists and can be read, so this refusal comes from its content and not from
        // opening it.
        QTest::newRow("import of no calendar")
            << QStringList{"--import-ics", "memo.ini", "--file", "memo.ini"} << "не в формате iCalendar";
        // The folder "no" is missing here. With the folder present, a missing memo file is created
        // instead, as importIntoMissingFileCreatesIt shows.
        QTest::newRow("import into a missing folder") << QStringList{"--import-ics", "event.ics", "--file", "no/m.ini"}
                                                      << "Не удалось прочитать no/m.ini: файла нет";
        QTest::newRow("import of a file refused whole")
            << QStringList{"--import-ics", "deep.ics", "--file", "memo.ini"}
            << "Файл deep.ics не прочитан: компоненты вложены глубже 100 уровней. memo.ini не изменён.";
        // 1899 is one below the lowest year accepted.
        QTest::newRow("print a year outside")
            << QStringList{"--print-year", "1899", "--pdf", "y.pdf"} << "Год 1899 не из 1900–2099";
        QTest::newRow("print without a PDF") << QStringList{"--print-year", "2024"} << "нужен --pdf";
        QTest::newRow("unknown argument")
            << QStringList{"--export-ics", "a.ics", "--frobnicate"} << "непонятный аргумент «--frobnicate»";
        QTest::newRow("two commands") << QStringList{"--export-ics", "a.ics", "--import-ics", "b.ics"}
                                      << "одна команда";
        // No word follows the option at all; "--file=" further down has a value, but an empty one,
        // and gets its own message.
        QTest::newRow("value missing") << QStringList{"--export-ics"} << "после --export-ics нужно значение";
        // One of two would go unheard: the import would write the other file.
        QTest::newRow("--file twice") << QStringList{"--import-ics", "event.ics", "--file", "memo.ini", "--file=x.ini"}
                                      << "параметр --file задан дважды";
        QTest::newRow("--pdf twice") << QStringList{"--print-year", "2024", "--pdf", "a.pdf", "--pdf", "b.pdf"}
                                     << "параметр --pdf задан дважды";
        QTest::newRow("--file empty") << QStringList{"--export-ics", "out.ics", "--file="} << "после --file нужен путь";
        QTest::newRow("--national on export")
            << QStringList{"--export-ics", "a.ics", "--national"} << "--national бывает только у --import-ics";
    }
    void failure() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Some rows give no --file. With the home folder moved here and XDG_DATA_HOME unset, the
        // default memo path cannot lead to the files of whoever runs the tests.
        const Surroundings here(dir_.path(), dir_.path().toUtf8(), QByteArray());
        std::vector<std::string> list;
        for (const QString &arg : args) list.push_back(arg.toStdString());
        std::string out, err;
        QCOMPARE(Run(list, &out, &err), kCommandFailed);
        QVERIFY2(QString::fromStdString(err).contains(message), err.c_str());
        // In the terminal's commands' style: the program's name first.
        for (const QString &line : QString::fromStdString(err).split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("perpetual-calendar: ") || line == "Подробнее: perpetual-calendar --help",
                     err.c_str());
        // Byte for byte: a refused import must not even rewrite the file with the same events in
        // another form.
        QCOMPARE(ReadBytes(Path("memo.ini")), std::string(kMemo));
        QVERIFY(!QFile::exists(dir_.filePath("out.ics")));
    }

    void exportTellsWhatWasLeftOut() {
        std::string out;
        QCOMPARE(Run({"--export-ics", Path("out.ics"), "--file", Path("memo.ini")}, &out), kCommandDone);
        const QString said = QString::fromStdString(out);
        // The space after the 1 matters: without it a count of 10 or 12 would match too.
        QVERIFY2(said.contains("Выгружено событий: 1 "), out.c_str());
        // The total is the sum of the reasons checked below: one line with month 13 and one
        // remark, 1 + 1 = 2.
        QVERIFY2(said.contains("Не выгружено строк: 2"), out.c_str());
        QVERIFY2(said.contains("месяц не число от 1 до 12: 1"), out.c_str());
        QVERIFY2(said.contains("ремарка: 1"), out.c_str());
        const std::string ics = ReadBytes(Path("out.ics"));
        QVERIFY(ics.find("DTSTAMP:20260301T123005Z\r\n") != std::string::npos);
        QVERIFY(ics.find("SUMMARY:Новый Год\r\n") != std::string::npos);
    }

    // The export replaces the file whole and leaves nothing beside it.
    void exportReplacesTheFile() {
        QVERIFY(WriteBytes(Path("out.ics"), "old content that is longer than nothing"));
        QCOMPARE(Run({"--export-ics", Path("out.ics"), "--file", Path("memo.ini")}), kCommandDone);
        QVERIFY(ReadBytes(Path("out.ics")).starts_with("BEGIN:VCALENDAR\r\n"));
        // The three files from init and the export itself. A temporary file left by the replacing
        // would show up as an extra name.
        QCOMPARE(pc::test::Entries(dir_.path().toStdString()),
                 QStringList({"deep.ics", "event.ics", "memo.ini", "out.ics"}));
    }

    // An export or a PDF never lands on the event file it reads, by any path
    // to it, nor on the files a rewrite of that file keeps beside it.
    void refusesTheEventFilesOwn_data() {
        // The eight cases run for the export and again for the PDF, 16 rows in all, so both ways
        // of writing must keep the same refusals.
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("memo"); // --file
        QTest::addColumn<bool>("tempThere");
        QTest::addColumn<QString>("message");
        // The messages name the event file as --file gave it; that is why the row with the
        // symlinked memo expects memo-link in its text.
        const QString itself = "это сам файл событий memo.ini. Файл оставлен как был.";
        const QString temp = "это temp.ini, где программа держит копию файла событий memo.ini, пока его записывает";
        for (const bool pdf : {false, true}) {
            const char *kind = pdf ? "PDF" : "export";
            QTest::addRow("%s, memo.ini itself", kind) << pdf << "memo.ini"
                                                       << "memo.ini" << false << itself;
            // The path resolves only while sub exists, so the test makes that folder first.
            QTest::addRow("%s, memo.ini by another path", kind) << pdf << "./sub/../memo.ini"
                                                                << "memo.ini" << false << itself;
            QTest::addRow("%s, a symlink to memo.ini", kind) << pdf << "memo-link"
                                                             << "memo.ini" << false << itself;
            // Following links does not help here: both names are equally real, and only the
            // identity of the file behind them shows that they are one.
            QTest::addRow("%s, a hard link of memo.ini", kind) << pdf << "memo-hard"
                                                               << "memo.ini" << false << itself;
            QTest::addRow("%s, the file a symlinked memo.ini names", kind)
                << pdf << "memo.ini"
                << "memo-link" << false << "это сам файл событий memo-link";
            // Nothing exists under this name yet, so there is no file to compare with and the name
            // itself must be enough for a refusal.
            QTest::addRow("%s, temp.ini yet to be made", kind) << pdf << "temp.ini"
                                                               << "memo.ini" << false << temp;
            // Here the file does exist and may hold the surviving copy of the events, so its bytes
            // are compared afterwards as well.
            QTest::addRow("%s, temp.ini left by a cut rewrite", kind) << pdf << "temp.ini"
                                                                      << "memo.ini" << true << temp;
            QTest::addRow("%s, the journal", kind) << pdf << "memo.ini.journal"
                                                   << "memo.ini" << false << "это журнал записи файла событий memo.ini";
        }
    }
    void refusesTheEventFilesOwn() {
        QFETCH(bool, pdf);
        QFETCH(QString, target);
        QFETCH(QString, memo);
        QFETCH(bool, tempThere);
        QFETCH(QString, message);
        const Surroundings here(dir_.path(), dir_.path().toUtf8(), QByteArray());
        QDir(dir_.path()).mkdir("sub");
        // The link's target is relative to the folder of the link. Both calls throw if the name is
        // taken, so they rely on init having removed the links of the row before.
        std::filesystem::create_symlink("memo.ini", Path("memo-link"));
        std::filesystem::create_hard_link(Path("memo.ini"), Path("memo-hard"));
        if (tempThere) QVERIFY(WriteBytes(Path("temp.ini"), kMemo));
        // Taken after the links, sub and temp.ini are in place; the comparison at the end then
        // shows that the command neither added nor removed a name.
        const QStringList before = pc::test::Entries(dir_.path().toStdString());

        std::vector<std::string> args{"--export-ics", target.toStdString()};
        // Replaces the export's arguments whole; --file is then added for either command.
        if (pdf) args = {"--print-year", "2024", "--pdf", target.toStdString()};
        args.insert(args.end(), {"--file", memo.toStdString()});
        std::string out, err;
        QCOMPARE(Run(args, &out, &err), kCommandFailed);
        QVERIFY2(QString::fromStdString(err).contains("Не удалось записать " + target + ": " + message), err.c_str());
        QCOMPARE(ReadBytes(Path("memo.ini")), std::string(kMemo));
        if (tempThere) QCOMPARE(ReadBytes(Path("temp.ini")), std::string(kMemo));
        QCOMPARE(pc::test::Entries(dir_.path().toStdString()), before);
        // init removes files only, so the folder has to go here.
        QDir(dir_.path()).rmdir("sub");
    }

    // "-": the export goes to standard output and its report to standard
    // error; the import reads standard input.
    void standardStreams() {
        // Points a standard descriptor at a file while run works, then puts the old one back. The
        // duplicate in saved keeps the original stream open meanwhile.
        const auto redirected = [](int fd, const std::string &path, int flags, const auto &run) {
            // Text the test log still holds in stdio buffers must go out through the old
            // descriptor; otherwise it would end up in piped.ics.
            std::fflush(nullptr);
            const int saved = ::dup(fd);
            const int file = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
            ::dup2(file, fd);
            ::close(file);
            // The callers check nothing inside run: a failure message printed there could go into
            // the redirected file. They store the code and compare it once the descriptor is back.
            run();
            ::dup2(saved, fd);
            ::close(saved);
        };
        std::string out, err;
        int code = -1;
        redirected(STDOUT_FILENO, Path("piped.ics"), O_WRONLY | O_CREAT | O_TRUNC, [&] {
            code = Run({"--export-ics", "-", "--file", Path("memo.ini")}, &out, &err);
        });
        QCOMPARE(code, kCommandDone);
        // The string stream stands for the normal place of the report. It must stay empty, or the
        // report would mix with the calendar in a pipe.
        QVERIFY2(out.empty(), out.c_str());
        QVERIFY2(QString::fromStdString(err).contains("Выгружено событий: 1 из " +
                                                      QString::fromStdString(Path("memo.ini")) +
                                                      " в стандартный вывод.\nНе выгружено строк: 2"),
                 err.c_str());
        QCOMPARE(Run({"--export-ics", Path("file.ics"), "--file", Path("memo.ini")}), kCommandDone);
        // The two exports can be equal to the byte because both take their time stamp from the
        // same fixed clock.
        QCOMPARE(ReadBytes(Path("piped.ics")), ReadBytes(Path("file.ics")));

        // Empties both sections, so that the event read from standard input is sure to be new.
        QVERIFY(
            WriteBytes(Path("memo.ini"), " \r\n[national]\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n"));
        redirected(STDIN_FILENO, Path("event.ics"), O_RDONLY, [&] {
            code = Run({"--import-ics", "-", "--file", Path("memo.ini")}, &out, &err);
        });
        QCOMPARE(code, kCommandDone);
        // Standard output carries no data during an import, so the report goes to its usual
        // stream.
        QVERIFY2(QString::fromStdString(out).contains("[personal] «Event» 1.1.2020"), out.c_str());
    }

    void importTellsWhatItAdded() {
        std::string out;
        QCOMPARE(Run({"--import-ics", Path("event.ics"), "--national", "--file", Path("memo.ini")}, &out),
                 kCommandDone);
        QVERIFY2(QString::fromStdString(out).contains("Добавлено событий в " +
                                                      QString::fromStdString(Path("memo.ini")) +
                                                      ": 1\n  [national] «Event» 1.1\n"),
                 out.c_str());
        // The field after the month is empty because --national drops the year: the event of 2020
        // becomes "Event,1,1,".
        QVERIFY(ReadBytes(Path("memo.ini")).starts_with(" \r\n[national]\r\nEvent,1,1,\r\n"));
        // A second import of the same file finds the event already there. It adds nothing and
        // still counts as done.
        QCOMPARE(Run({"--import-ics", Path("event.ics"), "--national", "--file", Path("memo.ini")}, &out),
                 kCommandDone);
        QVERIFY2(QString::fromStdString(out).contains("Уже были в файле, не добавлены: 1"), out.c_str());
    }

    // A name with a control character is refused, also in a UTF-8 file, and
    // the report shows it escaped: nothing in it acts on the terminal.
    void importReportShowsNoControlCharacter_data() {
        // The second column is the name as the report must print it: a control character turns
        // into a visible backslash, x and two capital hex digits.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("clear screen") << QByteArray("\x1b[2JЁлка") << QByteArray("«\\x1B[2JЁлка»");
        QTest::newRow("clipboard write, OSC 52")
            << QByteArray("\x1b]52;c;cm0gLXJmIH4=\x07") << QByteArray("«\\x1B]52;c;cm0gLXJmIH4=\\x07»");
        QTest::newRow("window title, OSC 0") << QByteArray("\x1b]0;x\x07") << QByteArray("«\\x1B]0;x\\x07»");
        QTest::newRow("bell") << QByteArray("a\x07") << QByteArray("«a\\x07»");
        // The literal is split because a hex escape takes in all hex digits that follow: "\x9b2J"
        // would read as 9b2. U+009B is the two bytes C2 9B in UTF-8, and the report shows the
        // character's number, 9B, not its bytes.
        QTest::newRow("C1 CSI") << QByteArray("a\xc2\x9b"
                                              "2J")
                                << QByteArray("«a\\x9B2J»");
        QTest::newRow("C1 U+0085") << QByteArray("a\xc2\x85") << QByteArray("«a\\x85»");
        QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("«a\\x7F»");
        // A tab is refused like the others but printed as it is, which is why the byte check below
        // lets it through.
        QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("«a\tb»");
    }
    void importReportShowsNoControlCharacter() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, shown);
        const std::string memo = "\n[national]\nЁлка,1,1,\nEnd [national]\n[personal]\nEnd [personal]\n";
        QVERIFY(WriteBytes(Path("memo.ini"), memo));
        QVERIFY(WriteBytes(Path("event.ics"), "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:" + name.toStdString() +
                                                  "\nDTSTART;VALUE=DATE:20200102\nRRULE:FREQ=YEARLY\nEND:VEVENT\n"
                                                  "END:VCALENDAR\n"));
        std::string out, err;
        // An event that is refused does not make the command fail: it ends as done, with the memo
        // file unchanged and the reason in the report.
        QCOMPARE(Run({"--import-ics", Path("event.ics"), "--file", Path("memo.ini")}, &out, &err), kCommandDone);
        QCOMPARE(ReadBytes(Path("memo.ini")), memo);
        // Both streams reach a terminal, so they are searched together.
        const QByteArray said = QByteArray::fromStdString(out + err);
        QVERIFY2(said.contains("Не добавлено: 1\n  " + shown + " — в названии управляющий знак\n"), said.constData());
        for (int i = 0; i < said.size(); ++i) {
            // Without the cast, bytes of Cyrillic letters would be negative where char is signed
            // and would fail the comparison with 0x20.
            const auto byte = static_cast<unsigned char>(said[i]);
            QVERIFY2(byte >= 0x20 || byte == '\n' || byte == '\t', said.constData());
            QVERIFY2(byte != 0x7F, said.constData());
            // C2 followed by 80 to 9F encodes U+0080 to U+009F, the C1 controls. The quotes of the
            // report also contain C2, but « is C2 AB, and AB is not below A0.
            QVERIFY2(!(byte == 0xC2 && i + 1 < said.size() && static_cast<unsigned char>(said[i + 1]) < 0xA0),
                     said.constData());
        }
    }

    // As the window does: a missing memo.ini is made with the default content first.
    void importIntoMissingFileCreatesIt() {
        std::string out;
        QCOMPARE(Run({"--import-ics", Path("event.ics"), "--file", Path("new.ini")}, &out), kCommandDone);
        QVERIFY2(QString::fromStdString(out).contains(": 1\n  [personal] «Event» 1.1.2020\n"), out.c_str());
        const std::string memo = ReadBytes(Path("new.ini"));
        // The event stands directly under the heading, as the first line of its section.
        QVERIFY(memo.find("\r\n[personal]\r\nEvent,1,1,2020,\r\n") != std::string::npos);
        // The import itself needs just [personal]; the other section shows that the default
        // content was written too.
        QVERIFY(memo.find("\r\n[national]\r\n") != std::string::npos);
    }

    // A name the report echoes is cut to 80 characters.
    void reportCutsLongNames() {
        // The change of letter falls exactly at the limit: one character too many would bring a
        // "b" into the report, one too few would shorten the run of 80.
        const std::string name = std::string(80, 'a') + std::string(100, 'b');
        QVERIFY(WriteBytes(Path("long.ics"), "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:" + name +
                                                 "\nDTSTART:20200101T090000Z\nRRULE:FREQ=YEARLY\nEND:VEVENT\n"
                                                 "END:VCALENDAR\n"));
        std::string out;
        QCOMPARE(Run({"--import-ics", Path("long.ics"), "--file", Path("memo.ini")}, &out), kCommandDone);
        // A yearly event with a time of day is not taken over, so its name appears in the list of
        // refusals.
        QVERIFY2(out.find("  «" + std::string(80, 'a') + "…» — событие со временем\n") != std::string::npos,
                 out.c_str());
        QVERIFY(out.find(std::string(80, 'a') + 'b') == std::string::npos);
    }

    // The sections of the dated records, their dates or rules, and the
    // time a timed event leaves behind, on the local clock.
    void importReportsDatedRecords() {
        const QByteArray zone = qgetenv("TZ");
        // The sign in a POSIX zone is reversed: MSK-3 is three hours ahead of UTC, so the 10:00Z
        // of the first event is 13:00 on the local clock.
        qputenv("TZ", "MSK-3");
        // Makes the C library read the changed variable; it is called again after the old value is
        // back.
        tzset();
        // An event for each form: one without a rule goes to [once]; the alarm of -P2D becomes a
        // reminder two days ahead; BYMONTH=11 with BYDAY=-1SU becomes the last Sunday of November
        // in [moving].
        QVERIFY(WriteBytes(Path("dated.ics"),
                           "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Встреча\nDTSTART:20250705T100000Z\n"
                           "DTEND:20250705T110000Z\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:Приём\n"
                           "DTSTART;VALUE=DATE:20250714\nBEGIN:VALARM\nTRIGGER:-P2D\nEND:VALARM\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nSUMMARY:День матери\nDTSTART;VALUE=DATE:20251130\n"
                           "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU\nEND:VEVENT\nEND:VCALENDAR\n"));
        std::string out;
        // The code is kept and the zone restored before the first check, since a failed check
        // returns at once and would leave later tests in the wrong zone.
        const int code = Run({"--import-ics", Path("dated.ics"), "--file", Path("memo.ini")}, &out);
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(code, kCommandDone);
        QVERIFY2(QString::fromStdString(out).contains(": 3\n"
                                                      "  [once] «Встреча» 5.7.2025 (время 13:00 не перенесено)\n"
                                                      "  [once] «Приём» 14.7.2025, напоминание за 2 дн.\n"
                                                      "  [moving] «День матери» последнее воскресенье ноября\n"),
                 out.c_str());
        const std::string memo = ReadBytes(Path("memo.ini"));
        // The new sections follow [week], the last one of kMemo. The reminder is the final field,
        // 2, while the time of the first event is found in the report alone.
        QVERIFY2(memo.ends_with("End [week]\r\n \r\n[once]\r\nВстреча,5,7,2025,\r\nПриём,14,7,2025,2\r\n"
                                "End [once]\r\n \r\n[moving]\r\nДень матери,последнее воскресенье ноября,\r\n"
                                "End [moving]\r\n"),
                 memo.c_str());
    }

    // Without --file: memo.ini of the current folder, else the menu entry's.
    void defaultMemoPath_data() {
        QTest::addColumn<bool>("memoHere");
        QTest::addColumn<QByteArray>("dataHome"); // null: unset
        QTest::addColumn<QString>("expected");    // relative to the test's folder
        // A memo.ini in the current folder wins even when XDG_DATA_HOME is set.
        QTest::newRow("memo.ini here") << true << QByteArray("/elsewhere") << "memo.ini";
        QTest::newRow("XDG_DATA_HOME") << false << QByteArray("DATA") << "data/perpetual-calendar/memo.ini";
        QTest::newRow("XDG_DATA_HOME unset")
            << false << QByteArray() << "home/.local/share/perpetual-calendar/memo.ini";
        // A relative value is passed over as if the variable were unset, and the path falls back
        // to the one under the home folder.
        QTest::newRow("XDG_DATA_HOME relative")
            << false << QByteArray("rel/data") << "home/.local/share/perpetual-calendar/memo.ini";
    }
    void defaultMemoPath() {
        QFETCH(bool, memoHere);
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QDir(root.path()).mkpath("work");
        if (memoHere) QVERIFY(WriteBytes(root.filePath("work/memo.ini").toStdString(), kMemo));
        // "DATA" in the table stands for a folder under root, whose name is not known until the
        // test runs.
        const QByteArray data = dataHome == "DATA" ? root.filePath("data").toUtf8() : dataHome;
        // Declared after root and so destroyed before it: the process leaves the work folder
        // before that folder is deleted.
        const Surroundings here(root.filePath("work"), root.filePath("home").toUtf8(), data);
        const QString path = QString::fromStdString(CommandMemoPath().string());
        // The memo of the current folder is named by its relative path, the other one by a full
        // path. In those other rows the file does not exist yet, so the choice does not depend on
        // finding it.
        QCOMPARE(path, memoHere ? expected : root.filePath(expected));

        // A command without --file works on that file.
        QDir().mkpath(QFileInfo(root.filePath(expected)).path());
        if (!memoHere) QVERIFY(WriteBytes(root.filePath(expected).toStdString(), kMemo));
        std::string out;
        QCOMPARE(Run({"--export-ics", "out.ics"}, &out), kCommandDone);
        // The report names the path that CommandMemoPath gave, which shows that the command and
        // the function agree on the file.
        QVERIFY2(QString::fromStdString(out).contains(" из " + path + " "), out.c_str());
    }
};

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
