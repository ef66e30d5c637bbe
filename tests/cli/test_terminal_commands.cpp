// The terminal's commands as a user runs them: the program as a process,
// its output and exit codes against the window's own scan and the grid.

#include "app/main_window.h"
#include "calendar/calendar.h"
#include "reminders/window/reminder_window.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteMemo;

namespace {

// QStringLiteral needs a literal, so the macro must expand to a quoted path. RunProgram and
// RunOnTerminal start this program, and handOff copies it to see what it finds beside itself.
const QString kProgram = QStringLiteral(PC_TERMINAL_PROGRAM);

// The code stays at -1 when the process did not end by itself. No expected exit code is -1, so a
// crash or a hang cannot pass for a result.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Neither a display nor Qt's platform: the commands need none.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // NO_COLOR goes too. If it were inherited, piped output would be plain because of the
    // variable, and the checks for colours on a pipe would prove nothing.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NO_COLOR"}) env.remove(name);
    return env;
}

// The output goes to pipes, with stdout and stderr kept apart, so a test can demand that one of
// them is empty. RunOnTerminal is the counterpart for behaviour that depends on a terminal.
Run RunProgram(const QStringList &args, const QString &folder = QDir::tempPath(),
               const QProcessEnvironment &env = NoDisplay(), const QString &program = kProgram) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, args);
    Run run;
    // waitForFinished is false both for a program that did not start and for one still running
    // after 30 seconds. Those cases and a crash return the untouched Run, with code -1 and no
    // output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Events on the hard days: the year's ends, 29 February, leads of 0 and of
// more than a year, a record without a lead, both sections.
const QStringList kEdgeEvents = {
    "Заголовок",
    " ",
    "[national]",
    "Новый год,1,1,10",
    "Високосный день,29,2,3",
    "Последний день,31,12,0",
    "Середина года,15,6,400",
    "Без срока,5,5",
    "Начало весны,1,3,1",
    "End [national]",
    " ",
    "[personal]",
    "Рождение в високосный,29,2,2000,5",
    "Годовщина,1,1,1990,400",
    "Конец года,31,12,1980,1",
    "Второе января,2,1,1985,0",
    "End [personal]",
    " ",
    "[week]",
    "Full",
    "End [week]",
};

// One event with a short lead: most days nothing is due.
const QStringList kFewEvents = {"[national]", "Начало весны,1,3,1", "End [national]"};

QStringList OutputLines(const QByteArray &out) {
    QStringList lines = QString::fromUtf8(out).split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty tail, and empty output gives one empty
    // string. Removing a single empty tail yields two lines and none. A further blank line at the
    // end stays in the list and fails a comparison.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The printout's fixed columns: a weekday heading of 11, then three month
// blocks of 17 two columns apart from column 12, each week column two wide
// every three; the right heading at 68.
constexpr int kBlock[3] = {12, 31, 50};
// The last block covers columns 50 to 66, so column 67 stays blank, just as column 11 does on the
// left. A heading of 11 from here ends at column 78, which gives the width of 79 in which the
// title is centred.
constexpr int kRightHeading = 68;

// Writes the text over whatever stands at the column and leaves the rest of the line where it was.
// A line is never longer than its last placed text, so the expected lines carry no padding at the
// end, and trailing spaces in the printout would fail.
void Place(QString &line, int column, const QString &text) {
    // The line must reach the end of the text first, since replace does not fill a gap between the
    // end of the line and the column.
    if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
}

// One digit gets a leading space, so "5" becomes " 5" and the units line up under those of "15".
// Longer text is not cut.
QString Cell(const std::string &text) { return QString::fromStdString(text).rightJustified(2); }

// What the printout must be for the grid, line by line.
QStringList ExpectedPrintout(const YearGrid &grid, const QString &year) {
    QStringList lines;
    QString title;
    // A year of four digits starts at (79 - 4) / 2 = 37.
    Place(title, (79 - static_cast<int>(year.size())) / 2, year);
    lines << title;
    // Each of the four bands adds a blank line, the captions, the week numbers and seven weekday
    // rows. That is 10 lines, so the whole printout has 41 with the title.
    for (int band = 0; band < 4; ++band) {
        lines << QString();
        QString captions, weeks;
        Place(weeks, 0, "Неделя");
        for (int j = 0; j < 3; ++j) {
            // Months count from 0 here: band 2 with j = 1 gives 7, the eighth month.
            const int month = 3 * band + j;
            const QString caption = QString::fromStdString(grid.months[month].caption);
            // Centred in the block's 17 columns, rounding to the left: a caption of six letters in
            // the first block starts at 12 + (17 - 6) / 2 = 17.
            Place(captions, kBlock[j] + (17 - static_cast<int>(caption.size())) / 2, caption);
            for (int c = 0; c < 6; ++c) {
                // The grid keeps six week cells a month in one flat array, so month 7 begins at
                // index 42.
                const WeekCell &week = grid.weeks[6 * month + c];
                // A hidden cell is skipped and its column stays blank, so the later weeks keep
                // their places. The sixth week column starts 15 after the block's start and ends
                // the block at its 17th column.
                if (week.visible) Place(weeks, kBlock[j] + 3 * c, Cell(week.text));
            }
        }
        Place(weeks, kRightHeading, "Неделя");
        lines << captions << weeks;
        for (int row = 0; row < 7; ++row) {
            QString line;
            // The day rows use the entries 1 to 7 of weekdayNames; entry 0 is not used for the
            // printout.
            Place(line, 0, QString::fromStdString(grid.weekdayNames[row + 1]));
            for (int j = 0; j < 3; ++j) {
                for (int c = 0; c < 6; ++c) {
                    // A month has 42 day cells, stored week by week, while the printout runs
                    // weekday by weekday. The index therefore steps by 7 along a printed line:
                    // month 1, week column 2, row 3 is 42 + 14 + 3 = 59.
                    const DayCell &cell = grid.days[42 * (3 * band + j) + 7 * c + row];
                    if (cell.visible) Place(line, kBlock[j] + 3 * c, Cell(cell.text));
                }
            }
            Place(line, kRightHeading, QString::fromStdString(grid.weekdayNames[row + 1]));
            lines << line;
        }
    }
    return lines;
}

// What --month must print for the grid: the month's block of the year's
// printout with its caption and year, the headings on the left only.
QStringList ExpectedMonth(const YearGrid &grid, int month, const QString &year) {
    // The month comes in as the user writes it, 1 to 12, while the grid's arrays start at 0.
    const int m = month - 1;
    QStringList lines;
    QString caption, weeks;
    const QString title = QString::fromStdString(grid.months[m].caption) + " " + year;
    // Caption and year are centred together: eight letters, a space and four digits make 13, so
    // the title starts at 12 + (17 - 13) / 2 = 14.
    Place(caption, kBlock[0] + (17 - static_cast<int>(title.size())) / 2, title);
    Place(weeks, 0, "Неделя");
    for (int c = 0; c < 6; ++c)
        if (grid.weeks[6 * m + c].visible) Place(weeks, kBlock[0] + 3 * c, Cell(grid.weeks[6 * m + c].text));
    lines << caption << weeks;
    for (int row = 0; row < 7; ++row) {
        QString line;
        Place(line, 0, QString::fromStdString(grid.weekdayNames[row + 1]));
        for (int c = 0; c < 6; ++c) {
            const DayCell &cell = grid.days[42 * m + 7 * c + row];
            // Without a right heading a line ends at its last visible day, so --month must print
            // no padding after it.
            if (cell.visible) Place(line, kBlock[0] + 3 * c, Cell(cell.text));
        }
        lines << line;
    }
    return lines;
}

// Named dates of every section on the days of a year end and of
// 29 February, with a record of [once] that cannot be read.
const QStringList kAgendaEvents = {
    "[national]",
    "Новый год,1,1,10",
    "Рождество,7,1,7",
    "Високосный день,29,2,",
    "Канун,31,12,",
    "End [national]",
    "[personal]",
    "Иван,7,1,1980,15",
    "Рождение в високосный,29,2,2000,5",
    "End [personal]",
    "[week]",
    "First",
    "End [week]",
    "[once]",
    "Приём,3,1,2026,",
    "Разовый високосный,29,2,2028,",
    "Сбой\x1b[2J,3,1,2026,x",
    "End [once]",
    "[moving]",
    "Пасха,Пасха,",
    "День матери,последнее воскресенье ноября,",
    "Прощёное воскресенье,Пасха-49,",
    "End [moving]",
};
// Its unread line, as every command that reads the file names it.
const QByteArray kUnreadTold =
    "perpetual-calendar: строка 17 в разделе [once] не прочитана и пропущена: «Сбой\\x1B[2J,3,1,2026,x»\n";

// The program on a pseudo-terminal: everything it wrote there.
QByteArray RunOnTerminal(const std::vector<std::string> &args, bool noColour) {
    // forkpty gives the child a new terminal as its stdin, stdout and stderr. The program thus
    // sees a real terminal, and its error messages arrive mixed with its output in the one stream
    // read from master.
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return {};
    if (pid == 0) {
        // This is set in the child, after the fork, so the test process and the later runs keep
        // their own environment.
        if (noColour)
            setenv("NO_COLOR", "1", 1);
        else
            unsetenv("NO_COLOR");
        // A fixed TERM makes the result independent of the terminal, or the lack of one, under
        // which the tests run.
        setenv("TERM", "xterm", 1);
        const std::string program = kProgram.toStdString();
        // execv takes pointers to non-const char but does not write through them. The strings they
        // point into, program and args, live until the call replaces the process.
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. _exit leaves without running the exit handlers or flushing the
        // buffers that the fork copied from the test process.
        _exit(127);
    }
    QByteArray out;
    char buffer[4096];
    // All output is read before waitpid. The other order could hang: a child that fills the
    // terminal's buffer blocks in its write until someone reads.
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the child has closed its side
        out.append(buffer, static_cast<qsizetype>(n));
    }
    close(master);
    int status = 0;
    // This reaps the child so that no zombie stays behind. Its exit status is not passed on, so
    // callers judge a terminal run by its output; exit codes are checked through RunProgram.
    waitpid(pid, &status, 0);
    return out;
}

} // namespace

// Qt Test calls a _data slot first and then the slot of the same name once per row, where QFETCH
// takes the row's columns. The slots share one memo.ini path in dir_, so a slot that needs the
// file writes its own content before starting the program and depends on no other slot. Expected
// values come from the window's scan, from a grid computed in this process, or from text written
// out in the tables.
class TestTerminalCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString memo() const { return dir_.filePath("memo.ini"); }

    // The lines the window's own start-up scan gives on that day.
    QStringList windowLines(const QDate &today) {
        // The fake clock gives the window the day that the program gets through --date, so both
        // scan the same file for the same date.
        FakeClock clock(QDateTime(today, QTime(10, 0, 0)));
        RecordingNotifier notifier;
        MainWindow window(clock, notifier, memo().toStdString());
        window.StartUp();
        QStringList lines;
        // Without a reminder window the list stays empty. The caller takes that as nothing due and
        // expects exit code 1.
        if (window.CurrentReminderWindow())
            for (const ReminderLine &line : window.CurrentReminderWindow()->Lines())
                lines << QString::fromStdString(line.text);
        return lines;
    }

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails, so they may rely
    // on the folder.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void remindersAreTheWindowsScan_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("the last day of a year") << QDate(2024, 12, 31) << kEdgeEvents;
        QTest::newRow("the first day of a year") << QDate(2025, 1, 1) << kEdgeEvents;
        // New Year is 7 days ahead here and its lead is 10, so the count has to pass from December
        // into the next year.
        QTest::newRow("a lead across the year end") << QDate(2025, 12, 25) << kEdgeEvents;
        QTest::newRow("the day before 29 February") << QDate(2024, 2, 28) << kEdgeEvents;
        QTest::newRow("29 February") << QDate(2024, 2, 29) << kEdgeEvents;
        QTest::newRow("28 February of a common year") << QDate(2025, 2, 28) << kEdgeEvents;
        // The event of 15 June has a lead of 400 and is 5 days ahead, so this lead covers a whole
        // year and more.
        QTest::newRow("a lead of more than a year") << QDate(2024, 6, 10) << kEdgeEvents;
        // The first day of 1900 and the last of 2099 are the ends of the accepted range:
        // refusals() expects the days just outside them to be rejected.
        QTest::newRow("the first day of 1900") << QDate(1900, 1, 1) << kEdgeEvents;
        QTest::newRow("the last day of 2099") << QDate(2099, 12, 31) << kEdgeEvents;
        // 1 March is one day ahead and the lead is 1, so this is the first day on which the event
        // is due. The next row has the same file and nothing due, which covers exit code 1.
        QTest::newRow("one due") << QDate(2025, 2, 28) << kFewEvents;
        QTest::newRow("nothing due") << QDate(2025, 9, 20) << kFewEvents;
    }
    void remindersAreTheWindowsScan() {
        QFETCH(QDate, today);
        QFETCH(QStringList, events);
        QVERIFY(WriteMemo(memo().toStdString(), events));
        const std::string before = ReadBytes(memo().toStdString());
        const QFileInfo info(memo());
        // The time is kept besides the bytes because rewriting the file with the same content
        // would leave the bytes equal.
        const QDateTime modified = info.lastModified();

        const Run run = RunProgram({"--reminders", "--date", today.toString(Qt::ISODate), "--file", memo()});
        QCOMPARE(ReadBytes(memo().toStdString()), before);
        // This needs a new QFileInfo, since the earlier object may answer from what it has cached.
        QCOMPARE(QFileInfo(memo()).lastModified(), modified);

        // The window opens the same file, so it comes after the two checks above. A change they
        // find can then only be the program's.
        const QStringList expected = windowLines(today);
        QCOMPARE(OutputLines(run.out), expected);
        // Nothing due is a result of its own with code 1, apart from the 2 of a refused command
        // line.
        QCOMPARE(run.code, expected.isEmpty() ? 1 : 0);
        // kEdgeEvents holds a record without a lead, and still nothing may be reported: a missing
        // lead does not make a record unread.
        QCOMPARE(run.err, QByteArray());
    }

    // A name holding control characters reaches the terminal escaped: the
    // file is the user's, but it may come from anywhere.
    void remindersShowNoControlCharacter_data() {
        QTest::addColumn<QByteArray>("file");  // the bytes of memo.ini
        QTest::addColumn<QByteArray>("shown"); // the line printed
        // The Ё after the section puts a valid multi-byte UTF-8 sequence into these files even
        // when the name is plain ASCII. The record is for 2 January with a lead of 5, so a run on
        // 1 January prints it as one day ahead.
        const auto utf8 = [](const QByteArray &name) { return "[national]\n" + name + ",2,1,5\nEnd [national]\nЁ\n"; };
        QTest::newRow("clear screen") << utf8("\x1b[2JЁлка") << QByteArray("1 дней до: \\x1B[2JЁлка.");
        QTest::newRow("clipboard write, OSC 52")
            << utf8("\x1b]52;c;cm0gLXJmIH4=\x07") << QByteArray("1 дней до: \\x1B]52;c;cm0gLXJmIH4=\\x07.");
        QTest::newRow("window title, OSC 0 with ST")
            << utf8("\x1b]0;x\x1b\\") << QByteArray("1 дней до: \\x1B]0;x\\x1B\\.");
        QTest::newRow("bell") << utf8("a\x07") << QByteArray("1 дней до: a\\x07.");
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // unsplit, the 2 would become part of \x9b. The two bytes encode one control character,
        // U+009B, and it is shown by that number and not as two bytes.
        QTest::newRow("C1 CSI in UTF-8") << utf8("a\xc2\x9b"
                                                 "2J")
                                         << QByteArray("1 дней до: a\\x9B2J.");
        // A lone 0x98 is not valid UTF-8, so this file cannot be read as such, and the lines end
        // in CRLF. The byte must still come out as an escape.
        QTest::newRow("C1 0x98 of the code page")
            << QByteArray("[national]\r\na\x98,2,1,5\r\nEnd [national]\r\n") << QByteArray("1 дней до: a\\x98.");
        QTest::newRow("DEL") << utf8("a\x7f") << QByteArray("1 дней до: a\\x7F.");
        QTest::newRow("backspaces") << utf8("ab\x08\x08") << QByteArray("1 дней до: ab\\x08\\x08.");
        // A tab is the one control character in this table that passes through unchanged, and the
        // byte check in the test allows it for that reason.
        QTest::newRow("tab kept") << utf8("a\tb") << QByteArray("1 дней до: a\tb.");
    }
    void remindersShowNoControlCharacter() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, shown);
        QVERIFY(pc::test::WriteBytes(memo().toStdString(), file.toStdString()));
        // NO_COLOR is set so that the program adds no escape sequences of its own; an ESC byte in
        // the output could then only come from the name.
        QByteArray out = RunOnTerminal({"--reminders", "--date", "2025-01-01", "--file", memo().toStdString()}, true);
        // The terminal turns each \n into \r\n on output. The \r has to go before the comparison
        // and before the loop, which rejects it.
        out.replace("\r\n", "\n"); // the terminal's own line ends
        QCOMPARE(out, shown + "\n");
        // This repeats the rule byte by byte without using the expected text, so a wrong entry in
        // the table cannot let a control character pass.
        for (int i = 0; i < out.size(); ++i) {
            // char may be signed, and then the bytes of Cyrillic letters would be negative and
            // fail the test against 0x20.
            const auto byte = static_cast<unsigned char>(out[i]);
            QVERIFY2(byte >= 0x20 || byte == '\n' || byte == '\t', out.constData());
            QVERIFY2(byte != 0x7F, out.constData());
            // In UTF-8 the controls U+0080 to U+009F are C2 followed by 80 to 9F. From A0 on, C2
            // begins printable characters such as «, which is C2 AB, so C2 alone is not rejected.
            QVERIFY2(!(byte == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0),
                     out.constData());
        }
    }

    // The choice is the same code's; this pins that the days really reach
    // over the year end and that "Сегодня" lines are among them.
    void remindersOnTheLastDayOfAYear() {
        QVERIFY(WriteMemo(memo().toStdString(), kEdgeEvents));
        // The options are written with = here and as separate arguments in the test above, so both
        // forms are covered.
        const Run run = RunProgram({"--reminders", "--date=2024-12-31", "--file=" + memo()});
        QCOMPARE(run.code, 0);
        const QStringList lines = OutputLines(run.out);
        QVERIFY2(lines.contains("1 дней до: Новый год."), run.out.constData());
        // The lead of this event is 0, and on the day itself it is still listed.
        QVERIFY2(lines.contains("Сегодня: Последний день."), run.out.constData());
        QVERIFY2(lines.contains("Сегодня: Конец года."), run.out.constData());
        // With a lead of 400 both the anniversary of this year and the next one could be in reach;
        // the line must count to the next one, a day ahead.
        QVERIFY2(lines.contains("1 дней до: Годовщина!"), run.out.constData());
    }

    // The second column is text that stderr must contain. It is mostly the rejected value or
    // option itself, so the user can see which part of the command line was refused.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("told");
        const QString missing = QDir::tempPath() + "/no-such-folder-for-memo/memo.ini";
        QTest::newRow("29 February of a common year")
            << QStringList{"--reminders", "--date", "2025-02-29"} << "2025-02-29";
        QTest::newRow("a day before 1900") << QStringList{"--reminders", "--date", "1899-12-31"} << "1899-12-31";
        QTest::newRow("a day after 2099") << QStringList{"--reminders", "--date", "2100-01-01"} << "2100-01-01";
        QTest::newRow("a date without leading zeros") << QStringList{"--reminders", "--date", "2025-1-1"} << "2025-1-1";
        QTest::newRow("a date that is no date") << QStringList{"--reminders", "--date", "завтра"} << "завтра";
        QTest::newRow("a date missing") << QStringList{"--reminders", "--date"} << "--date";
        QTest::newRow("a missing file") << QStringList{"--reminders", "--file", missing} << "файл не найден";
        QTest::newRow("a folder as the file")
            << QStringList{"--reminders", "--file", QDir::tempPath()} << "это не обычный файл";
        QTest::newRow("a year after 2099") << QStringList{"--year", "2100"} << "2100";
        QTest::newRow("a year before 1900") << QStringList{"--year", "1899"} << "1899";
        QTest::newRow("a year that is no number") << QStringList{"--year", "2025a"} << "2025a";
        // The file spells its setting Full and the option takes full; the file's spelling is not
        // accepted on the command line.
        QTest::newRow("weeks neither first nor full") << QStringList{"--year", "2025", "--weeks", "Full"} << "Full";
        QTest::newRow("weeks with the reminders") << QStringList{"--reminders", "--weeks", "full"} << "--weeks";
        QTest::newRow("an unknown option") << QStringList{"--year", "2025", "--colour"} << "--colour";
        QTest::newRow("an argument too many") << QStringList{"--reminders", "2025-01-01"} << "2025-01-01";
        QTest::newRow("both commands") << QStringList{"--reminders", "--year", "2025"} << "--reminders";
        QTest::newRow("an option of the window") << QStringList{"--year", "2025", "--minimized"} << "--minimized";
        QTest::newRow("an option of the toolkit")
            << QStringList{"--year", "2025", "-style=fusion"} << "параметр -style относится к окну";
        QTest::newRow("an option given twice") << QStringList{"--year", "2025", "--year", "2024"} << "дважды";
        QTest::newRow("a value for a flag") << QStringList{"--reminders=yes"} << "--reminders";
        QTest::newRow("no days") << QStringList{"--agenda", "--days", "0"} << "«0»";
        // 366 is the largest count accepted, and the agenda's row at the end of 2099 uses it.
        QTest::newRow("more days than a leap year") << QStringList{"--agenda", "--days", "367"} << "«367»";
        QTest::newRow("days that are no number") << QStringList{"--agenda", "--days", "7д"} << "«7д»";
        QTest::newRow("days missing") << QStringList{"--agenda", "--days"} << "--days";
        QTest::newRow("days given twice") << QStringList{"--agenda", "--days", "3", "--days=4"} << "дважды";
        QTest::newRow("days with the year")
            << QStringList{"--year", "--days", "3"} << "--days относится только к --agenda";
        QTest::newRow("weeks with the agenda") << QStringList{"--agenda", "--weeks", "full"} << "--year и --month";
        QTest::newRow("a bad first day") << QStringList{"--agenda", "--date", "2025-12-32"} << "2025-12-32";
        QTest::newRow("a first day in the other order")
            << QStringList{"--agenda", "--date", "31.12.2025"} << "31.12.2025";
        QTest::newRow("an argument after the agenda") << QStringList{"--agenda", "7"} << "лишний аргумент «7»";
        QTest::newRow("a month after 2099") << QStringList{"--month", "2100-01"} << "2100-01";
        QTest::newRow("month 13") << QStringList{"--month", "2025-13"} << "2025-13";
        QTest::newRow("a month without its zero") << QStringList{"--month", "2025-1"} << "2025-1";
        QTest::newRow("a day for the month") << QStringList{"--month", "2025-01-01"} << "2025-01-01";
        // The text after --year is read as its value even though it begins with a dash, so the
        // message quotes it as a bad year and not as an unknown option.
        QTest::newRow("a year's value beginning with -") << QStringList{"--year", "-2025"} << "«-2025»";
        QTest::newRow("the agenda and the month") << QStringList{"--month", "--agenda"} << "--agenda и --month";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, told);
        // The file is a good one, so in the rows that do not name their own file the refusal can
        // only come from the arguments.
        QVERIFY(WriteMemo(memo().toStdString(), kEdgeEvents));
        // --file goes in front because some rows end in an option without its value; added at the
        // end, it would follow that option and the row would test something else. Rows with their
        // own --file are left alone, since an option given twice is refused as well.
        if (!args.contains("--file")) args = QStringList{"--file", memo()} + args;
        const Run run = RunProgram(args);
        QCOMPARE(run.code, 2);
        // A refused command prints nothing on stdout, so a pipe does not receive half a result.
        QCOMPARE(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith("perpetual-calendar: "), run.err.constData());
        QVERIFY2(err.contains(told), run.err.constData());
    }

    void yearIsTheGrid_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("weeks");      // the option given, or none
        QTest::addColumn<QString>("fileOption"); // the file's [week]
        QTest::addColumn<bool>("full");
        // 1900 is divisible by 4 and yet a common year, while 2000 is a leap year, so the two pin
        // both sides of the century rule. This row gives the file the opposite week setting, and
        // it passes only if the option wins over the file.
        QTest::newRow("1900 first") << 1900 << "first"
                                    << "Full" << false;
        QTest::newRow("1900 full") << 1900 << "full"
                                   << "First" << true;
        QTest::newRow("2000 first") << 2000 << "first"
                                    << "First" << false;
        QTest::newRow("2000 full") << 2000 << "full"
                                   << "First" << true;
        // With no option the setting in the file decides, here and in the next row for First.
        QTest::newRow("2021 full, the file's") << 2021 << ""
                                               << "Full" << true;
        QTest::newRow("2024 first, the file's") << 2024 << ""
                                                << "First" << false;
        QTest::newRow("2025 full") << 2025 << "full"
                                   << "First" << true;
        QTest::newRow("2025 first") << 2025 << "first"
                                    << "Full" << false;
        QTest::newRow("2099 full") << 2099 << "full"
                                   << "First" << true;
    }
    void yearIsTheGrid() {
        QFETCH(int, year);
        QFETCH(QString, weeks);
        QFETCH(QString, fileOption);
        QFETCH(bool, full);
        QStringList lines = kEdgeEvents;
        // The list is a copy, and the line "Full" must be in it: otherwise indexOf gives -1, which
        // is no valid index.
        lines[lines.indexOf("Full")] = fileOption;
        QVERIFY(WriteMemo(memo().toStdString(), lines));
        QStringList args{"--year", QString::number(year), "--file", memo()};
        if (!weeks.isEmpty()) args << "--weeks" << weeks;
        const Run run = RunProgram(args);
        QCOMPARE(run.code, 0);
        QVERIFY2(!run.out.contains('\x1b'), "colours on a pipe");

        YearGrid grid;
        // The expected captions and weekday headings are read from the grid, so its name tables
        // must be filled as well as its cells.
        FillNameTables(grid);
        QVERIFY(RedrawYear(grid, std::to_string(year), full ? WeekOption::Full : WeekOption::First, {2000, 1, 1}));
        const QStringList printed = OutputLines(run.out);
        const QStringList expected = ExpectedPrintout(grid, QString::number(year));
        // The counts are compared first. A failed QCOMPARE leaves the slot, so the loop can index
        // both lists by the same i.
        QCOMPARE(printed.size(), expected.size());
        for (int i = 0; i < printed.size(); ++i) {
            QVERIFY2(printed[i].size() <= 80, qPrintable(printed[i]));
            QCOMPARE(printed[i], expected[i]);
        }
    }

    // The roles of the window's colours, each on one cell, only on a terminal.
    void coloursOnATerminal() {
        QVERIFY(WriteMemo(memo().toStdString(), QStringList{"[national]", "Женский день,8,3,7", "End [national]",
                                                            "[personal]", "День рождения,14,6,1980,15",
                                                            "End [personal]", "[week]", "First", "End [week]"}));
        // 16 July 2025 is a Wednesday without an event, so its cell can have no colour but that of
        // today.
        const std::vector<std::string> args{"--year", "2025", "--date", "2025-07-16", "--file", memo().toStdString()};
        const QByteArray coloured = RunOnTerminal(args, false);
        // The sequences enclose the digits alone, with the padding outside. 8 March and 14 June
        // 2025 are both Saturdays, so these two checks also show that a named date's colour comes
        // before the Saturday's.
        QVERIFY2(coloured.contains("\x1b[91m8\x1b[0m"), "the national holiday");
        QVERIFY2(coloured.contains("\x1b[35m14\x1b[0m"), "the personal date");
        QVERIFY2(coloured.contains("\x1b[1;93m16\x1b[0m"), "today");
        QVERIFY2(coloured.contains("\x1b[34m5\x1b[0m"), "a Saturday"); // 5 April 2025
        QVERIFY2(coloured.contains("\x1b[31m6\x1b[0m"), "a Sunday");
        QVERIFY2(coloured.contains("\x1b[32m1\x1b[0m"), "a week number");
        // Twelve months have a day 16, and only July's may be marked as today.
        QCOMPARE(coloured.count("\x1b[1;93m"), 1);

        const QByteArray plain = RunOnTerminal(args, true);
        // A month's caption has to be there, because an empty result would also be free of escape
        // sequences.
        QVERIFY(plain.contains("Феараль"));
        QVERIFY2(!plain.contains('\x1b'), "colours despite NO_COLOR");
    }

    // Worked by hand from the calendar: the weekdays, the days ahead, the
    // anniversaries, Easter of 2026 on 12 April.
    void agendaIsTheNamedDates_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("listed");
        // The first day counts, so 8 days from 31 December end on 7 January. Entries run by date,
        // and on one day the national one comes before the personal one. The anniversary is 2026 -
        // 1980 = 46.
        QTest::newRow("across the year end")
            << QStringList{"--date", "2025-12-31", "--days", "8"}
            << QStringList{"31.12.2025 ср  сегодня      Канун", "01.01.2026 чт  через 1 дн.  Новый год",
                           "03.01.2026 сб  через 3 дн.  Приём", "07.01.2026 ср  через 7 дн.  Рождество",
                           "07.01.2026 ср  через 7 дн.  Иван (46-я годовщина)"};
        // Without --days the agenda covers 7 days, 25 to 31 December, and the last of them is 6
        // days ahead. The next row asks for 6 and so stops on the 30th with nothing found.
        QTest::newRow("seven days by default, the first included")
            << QStringList{"--date=2025-12-25"} << QStringList{"31.12.2025 ср  через 6 дн.  Канун"};
        QTest::newRow("the year end one day short")
            << QStringList{"--date", "2025-12-25", "--days", "6"} << QStringList{};
        QTest::newRow("29 February of a leap year")
            << QStringList{"--date", "2028-02-28", "--days", "2"}
            << QStringList{"29.02.2028 вт  через 1 дн.  Високосный день",
                           "29.02.2028 вт  через 1 дн.  Рождение в високосный (28-я годовщина)",
                           "29.02.2028 вт  через 1 дн.  Разовый високосный"};
        // The two days are 28 February and 1 March. The agenda moves a date of 29 February to
        // neither of them.
        QTest::newRow("no 29 February in a common year")
            << QStringList{"--date", "2027-02-28", "--days", "2"} << QStringList{};
        QTest::newRow("a one-off date in its year only")
            << QStringList{"--date", "2027-01-03", "--days", "1"} << QStringList{};
        // Easter on 12 April less 49 days is 22 February. Counting the first day, 50 days are just
        // enough to reach Easter again. The column of days ahead is as wide as "через 49 дн.", so
        // "сегодня" gets more padding than in the rows with one digit.
        QTest::newRow("Easter and a day counted from it, columns as wide as the widest")
            << QStringList{"--date", "2026-02-22", "--days", "50"}
            << QStringList{"22.02.2026 вс  сегодня       Прощёное воскресенье", "12.04.2026 вс  через 49 дн.  Пасха"};
        QTest::newRow("the last Sunday of November") << QStringList{"--date", "2026-11-24", "--days", "7"}
                                                     << QStringList{"29.11.2026 вс  через 5 дн.  День матери"};
        // 366 days would run into 2100. The agenda stops at the end of the range without a
        // refusal, so New Year's Day of 2100 is not listed.
        QTest::newRow("cut at the end of 2099")
            << QStringList{"--date", "2099-12-31", "--days", "366"} << QStringList{"31.12.2099 чт  сегодня  Канун"};
        // The personal date is of 1980 and the agenda of 1979, so the entry tells that it is 1
        // year early and gives no anniversary.
        QTest::newRow("before a personal date's year")
            << QStringList{"--date", "1979-01-07", "--days", "1"}
            << QStringList{"07.01.1979 вс  сегодня  Рождество",
                           "07.01.1979 вс  сегодня  Иван (за 1 лет до наступления)"};
    }
    void agendaIsTheNamedDates() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, listed);
        QVERIFY(WriteMemo(memo().toStdString(), kAgendaEvents));
        const Run run = RunProgram(QStringList{"--agenda", "--file", memo()} + args);
        QCOMPARE(OutputLines(run.out), listed);
        QCOMPARE(run.code, listed.isEmpty() ? 1 : 0);
        // The unread record is reported even when nothing is listed, and it changes neither the
        // list nor the exit code.
        QCOMPARE(run.err, kUnreadTold);
    }

    // --month is --year's block of that month; either without its value is
    // today's, or that of --date.
    void monthIsTheYearsBlock_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("full");
        QTest::newRow("February of a leap year") << QStringList{"--month", "2024-02"} << 2024 << 2 << false;
        QTest::newRow("January, full weeks") << QStringList{"--month=2021-01", "--weeks", "full"} << 2021 << 1 << true;
        QTest::newRow("December of 2099") << QStringList{"--month", "2099-12"} << 2099 << 12 << false;
        // --month is followed by another option, which must not be taken for its value; the month
        // then comes from --date.
        QTest::newRow("the month of --date") << QStringList{"--month", "--date", "1900-03-15"} << 1900 << 3 << false;
        // Without --date the program uses the real day, so the expected month comes from the
        // system clock as well.
        const QDate today = QDate::currentDate();
        QTest::newRow("this month") << QStringList{"--month"} << today.year() << today.month() << false;
    }
    void monthIsTheYearsBlock() {
        QFETCH(QStringList, args);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, full);
        // The file is cut before [week], so neither the file nor, in most rows, an option sets the
        // weeks. Those rows expect first weeks, which is therefore the default.
        QVERIFY(WriteMemo(memo().toStdString(), kEdgeEvents.mid(0, kEdgeEvents.indexOf("[week]"))));
        const Run run = RunProgram(args + QStringList{"--file", memo()});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        YearGrid grid;
        FillNameTables(grid);
        QVERIFY(RedrawYear(grid, std::to_string(year), full ? WeekOption::Full : WeekOption::First, {2000, 1, 1}));
        QCOMPARE(OutputLines(run.out), ExpectedMonth(grid, month, QString::number(year)));
    }

    void yearWithoutAYear_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("year");
        QTest::newRow("this year") << QStringList{"--year"} << QDate::currentDate().year();
        QTest::newRow("the year of --date") << QStringList{"--year", "--date", "2031-05-01"} << 2031;
        QTest::newRow("--date first") << QStringList{"--date", "2031-05-01", "--year"} << 2031;
    }
    void yearWithoutAYear() {
        QFETCH(QStringList, args);
        QFETCH(int, year);
        QVERIFY(WriteMemo(memo().toStdString(), kEdgeEvents));
        // --file comes last, so in the first and third rows --year stands directly before it and
        // must still count as having no value.
        const Run run = RunProgram(args + QStringList{"--file", memo()});
        QCOMPARE(run.code, 0);
        // The second command names the year and keeps the same --date, so the two differ only in
        // the value of --year and must print the same bytes.
        QStringList dated{"--year", QString::number(year), "--file", memo()};
        if (args.contains("--date"))
            dated << "--date"
                  << "2031-05-01";
        QCOMPARE(run.out, RunProgram(dated).out);
        // Two failed runs would also give equal output, so the title is checked too. value(0)
        // gives an empty string when there are no lines.
        QVERIFY(OutputLines(run.out).value(0).trimmed() == QString::number(year));
    }

    // The agenda's colours are the grid's of each kind, only on a terminal;
    // the month's those of the year.
    void agendaAndMonthColours() {
        QVERIFY(WriteMemo(memo().toStdString(), kAgendaEvents));
        const std::string file = memo().toStdString();
        // Five days from 3 January end on the 7th, which brings a one-off date, a holiday and a
        // personal date into one run.
        const std::vector<std::string> agenda{"--agenda", "--date", "2026-01-03", "--days", "5", "--file", file};
        // The message about the unread record reaches the same terminal, so the checks look for
        // parts of the output and do not compare it whole. That message shows its ESC as the text
        // \x1B and adds no real one.
        QByteArray coloured = RunOnTerminal(agenda, false);
        // With plain line ends the checks below can require the colour to be reset right before
        // the end of the line.
        coloured.replace("\r\n", "\n");
        QVERIFY2(coloured.contains("\x1b[35mПриём\x1b[0m\n"), "a one-off date");
        QVERIFY2(coloured.contains("\x1b[91mРождество\x1b[0m\n"), "a holiday");
        QVERIFY2(coloured.contains("\x1b[35mИван (46-я годовщина)\x1b[0m\n"), "a personal date");
        QVERIFY2(!RunOnTerminal(agenda, true).contains("\x1b["), "colours despite NO_COLOR");
        QVERIFY2(!RunProgram({"--agenda", "--date", "2026-01-03", "--file", memo()}).out.contains('\x1b'),
                 "colours on a pipe");

        const QByteArray month = RunOnTerminal({"--month", "2026-01", "--date", "2026-01-07", "--file", file}, false);
        QVERIFY2(month.contains("\x1b[91m1\x1b[0m"), "the holiday");
        // 7 January is a holiday, a personal date and today at once in this run, and today's
        // colour wins.
        QVERIFY2(month.contains("\x1b[1;93m7\x1b[0m"), "today");
        QVERIFY2(month.contains("\x1b[31m4\x1b[0m"), "a Sunday");
        QVERIFY2(month.contains("\x1b[32m1\x1b[0m"), "a week number");
    }

    // Every command that reads the file names the records it skips.
    void unreadRecordsAreNamed_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--reminders") << QStringList{"--reminders", "--date", "2026-01-01"};
        QTest::newRow("--year") << QStringList{"--year", "2026"};
        QTest::newRow("--month") << QStringList{"--month"};
        QTest::newRow("--agenda") << QStringList{"--agenda"};
    }
    void unreadRecordsAreNamed() {
        QFETCH(QStringList, args);
        QStringList lines = kAgendaEvents;
        lines.insert(lines.indexOf("End [moving]"), "Без правила,Пасха+400,");
        QVERIFY(WriteMemo(memo().toStdString(), lines));
        const Run run = RunProgram(args + QStringList{"--file", memo()});
        // Some rows run for the real day, when there may or may not be something to list. Either
        // result is fine; what must not happen is a refusal because of the unread records.
        QVERIFY2(run.code == 0 || run.code == 1, run.err.constData());
        // The messages come in the order of the file, one line for each record.
        QCOMPARE(run.err, kUnreadTold + "perpetual-calendar: строка 23 в разделе [moving] не прочитана и пропущена: "
                                        "«Без правила,Пасха+400,»\n");
    }

    void helpAndVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << "--help";
        QTest::newRow("-h") << "-h";
        QTest::newRow("--help after a command") << "--help";
        QTest::newRow("--version") << "--version";
    }
    void helpAndVersion() {
        QFETCH(QString, option);
        QStringList args{option};
        // The row's name decides the arguments: the rows called --help and --help after a command
        // hold the same option. Renaming the latter without the word "after" would drop the
        // command from its run.
        if (QString(QTest::currentDataTag()).contains("after")) args.prepend("--reminders");
        const Run run = RunProgram(args);
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        const QString out = QString::fromUtf8(run.out);
        for (const QString &line : OutputLines(run.out)) QVERIFY2(line.size() <= 80, qPrintable(line));
        if (option == "--version") {
            QVERIFY2(out.startsWith("perpetual-calendar (Вечный календарь) " PC_VERSION "\n"), run.out.constData());
            return;
        }
        QVERIFY(out.startsWith("Использование: perpetual-calendar"));
        // Parts of the text are checked and not the whole, so its wording may change as long as
        // these options and paths stay. A failure prints the name that is not found.
        for (const char *name : {"--reminders",
                                 "--agenda [--date ГГГГ-ММ-ДД] [--days N]",
                                 "--year [ГОД]",
                                 "--month [ГГГГ-ММ]",
                                 "--weeks first|full",
                                 "--date",
                                 "--file",
                                 "--minimized",
                                 "--autostart on|off|status",
                                 "--export-ics",
                                 "--import-ics",
                                 "--national",
                                 "--print-year",
                                 "--pdf",
                                 "--help",
                                 "--version",
                                 "~/.local/share/perpetual-calendar",
                                 "-platform",
                                 "-display",
                                 "-style",
                                 "-qwindowgeometry",
                                 "-session"})
            QVERIFY2(out.contains(name), name);
        // Every exit code of every command.
        for (const char *code :
             {"--reminders, --agenda, --year, --month: 0 — выполнено", "1 — напоминаний или событий нет",
              "2 — неверные параметры", "--print-year: 0 — выполнено, 2 — неверные",
              "--autostart status: 0 — включён, 1 — выключен, 3 — включён", "on, off: 0 — выполнено, 1 — не удалось",
              "2 — после --autostart", "окно: 0 — закрыто, 2 — неверные", "нет дисплея", "126 — ", "127 — "})
            QVERIFY2(out.contains(code), code);
    }

    // Without --file: memo.ini here when there is one, else the menu's.
    void defaultFile_data() {
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("xdg"); // "-" for unset; relative to the scratch folder when not absolute
        QTest::addColumn<QString>("expected");
        QTest::newRow("memo.ini here") << true << "-"
                                       << "здесь";
        QTest::newRow("memo.ini here before XDG_DATA_HOME") << true << "/data"
                                                            << "здесь";
        QTest::newRow("none here, XDG_DATA_HOME") << false << "/data"
                                                  << "xdg";
        QTest::newRow("none here, no XDG_DATA_HOME") << false << "-"
                                                     << "home";
        // A relative XDG_DATA_HOME is treated as if it were unset, as the XDG rules for base
        // directories ask.
        QTest::newRow("none here, a relative XDG_DATA_HOME") << false << "data"
                                                             << "home";
    }
    void defaultFile() {
        QFETCH(bool, here);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = scratch.path();
        // Each file holds one event with a name of its own, so the printed line tells which file
        // was read. A QVERIFY in here returns from the lambda only; it marks the test as failed
        // but does not stop the slot.
        const auto memoFor = [](const QString &folder, const QString &name) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(WriteMemo((folder + "/memo.ini").toStdString(),
                              QStringList{"[national]", name + ",2,1,5", "End [national]"}));
        };
        QVERIFY(QDir().mkpath(root + "/cwd"));
        if (here) memoFor(root + "/cwd", "здесь");
        // The files under data and home exist in each row, so a row shows which place comes first
        // and not merely which one has a file.
        memoFor(root + "/data/perpetual-calendar", "xdg");
        memoFor(root + "/home/.local/share/perpetual-calendar", "home");
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", root + "/home");
        if (xdg == "-")
            env.remove("XDG_DATA_HOME");
        else
            env.insert("XDG_DATA_HOME", xdg.startsWith('/') ? root + xdg : xdg);
        const Run run = RunProgram({"--reminders", "--date", "2025-01-01"}, root + "/cwd", env);
        QCOMPARE(run.code, 0);
        QCOMPARE(OutputLines(run.out), QStringList{"1 дней до: " + expected + "."});
    }

    // Nothing is made where no file is: the window would write one, these never.
    void noFileIsMade() {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QVERIFY(QDir().mkpath(scratch.path() + "/cwd"));
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", scratch.path() + "/home");
        env.remove("XDG_DATA_HOME");
        for (const QStringList &args : {QStringList{"--reminders"}, QStringList{"--year", "2025"},
                                        QStringList{"--agenda"}, QStringList{"--month"}}) {
            const Run run = RunProgram(args, scratch.path() + "/cwd", env);
            QCOMPARE(run.code, 2);
            // The message names the last place looked in, which lies under the scratch HOME, so
            // the user learns where a file was expected.
            QVERIFY2(run.err.contains("home/.local/share/perpetual-calendar/memo.ini"), run.err.constData());
        }
        // HOME points to a folder that was never created. Finding only cwd shows that the commands
        // made neither the file nor the folders leading to it.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cwd"});
        QCOMPARE(QDir(scratch.path() + "/cwd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // With neither HOME nor XDG_DATA_HOME there is no default place to name, so the message
        // has to point to --file.
        env.remove("HOME");
        const Run run = RunProgram({"--reminders"}, scratch.path() + "/cwd", env);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains("--file"), run.err.constData());
    }

    // Every other start goes to the window program beside the program, by its
    // path and not through PATH, with the arguments as they were.
    void handOff_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no options") << QStringList{};
        QTest::newRow("minimised") << QStringList{"--minimized", "--file", "my memo.ini"};
        QTest::newRow("a value that reads like a command") << QStringList{"--export-ics", "--year"};
        QTest::newRow("a file that reads like a command") << QStringList{"--file", "--reminders"};
        QTest::newRow("a toolkit option's value that reads like a command")
            << QStringList{"-qwindowtitle", "--year", "-style", "--help"};
        // An unknown option alone goes to the window program. After a terminal command it is
        // refused, as the --colour row of refusals() shows.
        QTest::newRow("an option of neither") << QStringList{"--frobnicate"};
    }
    void handOff() {
        QFETCH(QStringList, args);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // The program is copied because it looks for the window program in its own folder; here
        // the test decides what lies there. QFile::copy takes the permissions along, so the copy
        // can be run.
        const QString front = scratch.filePath("perpetual-calendar");
        QVERIFY(QFile::copy(kProgram, front));
        // The stub writes its own path and then one argument per line, so "my memo.ini" shows as
        // one argument and the first line tells which stub ran. Exit code 7 is used nowhere else
        // here, so it can only come from a stub.
        const QString stub = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >\"$STUB_OUT\"\nexit 7\n";
        const auto writeStub = [&stub](const QString &path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stub.toUtf8());
            // The file must be closed before the run: this writes out the buffer, and Linux
            // refuses to execute a file that is still open for writing.
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        writeStub(scratch.filePath("perpetual-calendar-window"));
        QVERIFY(QDir().mkpath(scratch.filePath("path")));
        writeStub(scratch.filePath("path/perpetual-calendar-window")); // a decoy on PATH

        QProcessEnvironment env = NoDisplay();
        env.insert("STUB_OUT", scratch.filePath("out"));
        // The decoy's folder comes first, so a search through PATH would find the decoy and its
        // path would be in the output.
        env.insert("PATH", scratch.filePath("path") + ":/usr/bin:/bin");
        const Run run = RunProgram(args, scratch.path(), env, front);
        // The stub's exit code must come back as the program's own.
        QCOMPARE(run.code, 7);
        QFile out(scratch.filePath("out"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(OutputLines(out.readAll()), QStringList{scratch.filePath("perpetual-calendar-window")} + args);

        // Without the window program the start fails and says so.
        QVERIFY(QFile::remove(scratch.filePath("perpetual-calendar-window")));
        const Run alone = RunProgram(args, scratch.path(), env, front);
        // 127 is the shell's usual code for a command that was not found.
        QCOMPARE(alone.code, 127);
        QVERIFY2(alone.err.contains("perpetual-calendar-window"), alone.err.constData());
    }
};

// The slots run in the order of their declaration. The .moc file is included below because the
// class with Q_OBJECT is defined in a .cpp file: the code generated for it needs the full class
// before it.
QTEST_MAIN(TestTerminalCommands)
#include "test_terminal_commands.moc"
