/*
 * Exports a year to PDF, or paints it into an image, and checks what arrives on the page: text,
 * colours, marks for grey printers and the list of dates. The PDF tests write a memo file, run the
 * same command as the terminal and read the result back with the external programs pdfinfo,
 * pdftotext and pdftoppm, which must be installed. Pixel tests find their places through
 * PrintedGridTransform and PageCellBox, so they follow the layout instead of fixed coordinates.
 * The grey page is made once and shared by the tests that look at it. Two further tests compare
 * the printed year with the window and open its print dialog.
 */
#include "print/year_print.h"

#include "app/main_window.h"
#include "calendar/calendar.h"
#include "calendar/year_page.h"
#include "commands/file_commands.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QProcess>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sstream>

using namespace pc;

namespace {

// A small memo file with one national holiday, one personal date and the given line as the whole
// [week] section. That line is put in unchecked, so a test can pass a word that is no week option.
QByteArray Memo(const char *weekOption) {
    return QByteArray("Заголовок\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nEnd [national]\r\n \r\n"
                      "[personal]\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n[week]\r\n") +
           weekOption + "\r\nEnd [week]\r\n";
}

// Gives an empty string when the program does not start, runs longer than 30 seconds or ends with
// a non-zero code. Callers see this as missing text, so a tool that is not installed shows up as a
// failed check on the page.
QString Run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Searches only the month's own block of cells, because the same day number stands in every month.
// Months count from 1 and cells from 0, so February starts at kCellsPerMonth. Gives -1 for a day
// the month does not have.
int CellOf(const YearGrid &grid, int month, int day) {
    for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
        if (grid.days[k].text == std::to_string(day)) return k;
    return -1;
}

// Whether any pixel of the area is near the colour: text is antialiased, so
// only the strokes' middles carry it whole.
bool Shows(const QImage &image, const QRect &area, const QColor &color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limit of 24 must stay well under the distance between two colours to be told
            // apart: the holiday's red 255 and the Sunday's 192 are 63 apart.
            if (std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
                std::abs(c.blue() - color.blue()) < 24)
                return true;
        }
    return false;
}

// Rounds outward to whole pixels, so a stroke on the edge of the box is not lost.
QRect OnPage(const QTransform &toPage, const PageBox &box) {
    return toPage.mapRect(QRectF(box.left, box.top, box.width, box.height)).toAlignedRect();
}

// The share of the area's pixel columns that hold a dark pixel.
double DarkShare(const QImage &image, const QRect &area) {
    int dark = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                // A column counts once, however many dark pixels it has, hence the break. A
                // horizontal line across the whole area therefore gives about 1 even when it is
                // one pixel thick, while digits leave gaps.
                ++dark;
                break;
            }
    return double(dark) / area.width();
}

// The lines of the list on each page, read back in the order they were
// drawn: on the first page those right of the grid, on the others all.
QList<QStringList> PageTexts(const QString &pdf) {
    // When pdfinfo fails, the capture is empty and toInt gives 0, so the result is a list without
    // pages.
    const QRegularExpression pages("Pages:\\s+(\\d+)");
    const int count = pages.match(Run("pdfinfo", {pdf})).captured(1).toInt();
    // In points, the page's 10 mm margins inside.
    const double margin = 10 / 25.4 * 72;
    // An A4 page on its side, in points: 10 mm is 10 / 25.4 * 72, about 28.3. The area must match
    // the one the export prints into, or listLeft would fall in the wrong place.
    const QRectF area(margin, margin, 841.89 - 2 * margin, 595.276 - 2 * margin);
    const int listLeft = int(PrintedGridTransform(area).map(QPointF(kPageBounds.left + kPageBounds.width + 4, 0)).x());
    QList<QStringList> texts;
    for (int page = 1; page <= count; ++page) {
        QStringList args{"-raw", "-f", QString::number(page), "-l", QString::number(page)};
        // Cuts the grid off the first page. The width and height are larger than the page, so the
        // cut reaches its right and lower edges.
        if (page == 1) args += {"-x", QString::number(listLeft), "-y", "0", "-W", "900", "-H", "700"};
        QStringList lines;
        // The "-" sends the text to standard output, where Run reads it. simplified also clears
        // the form feed that pdftotext puts after a page, which would otherwise count as a line.
        for (const QString &line : Run("pdftotext", args << pdf << "-").split('\n'))
            if (!line.simplified().isEmpty()) lines << line.simplified();
        texts << lines;
    }
    return texts;
}

// The longest run of dark pixels along a row of the area.
int LongestDarkRun(const QImage &image, const QRect &area) {
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(), run = 0; x <= area.right(); ++x) {
            // A light pixel sets the run back to 0, and each row starts with a new run, so strokes
            // in neighbouring rows are not added together.
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

// The file's year exported as the terminal's command does.
bool ExportPdf(int year, const QString &memo, const QString &pdf) {
    // Anything written to err counts as a failure even when the command reports success, so a
    // warning about the memo file is not passed over.
    std::ostringstream out, err;
    FakeClock clock(QDateTime(QDate(2031, 5, 5), QTime(12, 0)));
    return RunFileCommand(
               {"--print-year", std::to_string(year), "--pdf", pdf.toStdString(), "--file", memo.toStdString()}, out,
               err, clock) == kCommandDone &&
           err.str().empty();
}

// Pixels per inch of the rendered page. The tests use the same number to turn millimetres and
// points into pixels, so it can be changed here alone.
constexpr int kGreyResolution = 150;

// The first page of a year with holidays, personal dates and a day of both,
// as a greyscale printer gets it; made once.
struct GreyPage {
    // Must stay the first member: pdf takes its path from dir while the object is being made. The
    // folder goes when the object does.
    QTemporaryDir dir;
    QString pdf = dir.filePath("year.pdf");
    QImage image;

    // Each step runs only if the one before it succeeded, and a failure leaves image null, which
    // the tests check before they look at pixels. With -singlefile, pdftoppm adds no page number,
    // so the file is page.pgm.
    GreyPage() {
        const QString memo = dir.filePath("memo.ini"), grey = dir.filePath("page");
        if (pc::test::WriteBytes(memo.toStdString(),
                                 "Заголовок\r\n \r\n[national]\r\nНовый Год,1,1,7\r\n"
                                 "День защитника Отечества,23,2,\r\nДень Победы,9,5,\r\nEnd [national]\r\n"
                                 " \r\n[personal]\r\nДень рождения,14,6,1980,15\r\nВстреча,9,5,2000,\r\n"
                                 "End [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n") &&
            ExportPdf(2025, memo, pdf) &&
            QProcess::execute("pdftoppm", {"-gray", "-r", QString::number(kGreyResolution), "-f", "1", "-l", "1",
                                           "-singlefile", pdf, grey}) == 0)
            image = QImage(grey + ".pgm");
    }
};

// Made at the first call and kept until the program ends, so its PDF is still on disk when
// keyShowsTheMarks reads it again.
const GreyPage &MarkedPage() {
    static const GreyPage page;
    return page;
}

} // namespace

// The clock stands at 5 May 2031, so most rows print a year that is not the current one; one row
// takes 2031 on purpose, to have a today in the grid. Apart from the shared grey page, each test
// makes its own files in a temporary folder.
class TestYearPrint : public QObject {
    Q_OBJECT

    FakeClock clock_{QDateTime(QDate(2031, 5, 5), QTime(12, 0))};

private slots:
    // One A4 landscape page with the year, the twelve months as the window
    // names them and the week option of the file.
    void pdfOfTheYear_data() {
        QTest::addColumn<QByteArray>("weekLine");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("subtitle");
        // The line break at the end matters: the words for the first week are also the beginning
        // of those for the first full week, and without it the wrong subtitle would pass.
        QTest::newRow("first week, 2024") << QByteArray("First") << 2024 << "Недели считаются с первой\n";
        QTest::newRow("first full week, 1900") << QByteArray("Full") << 1900 << "Недели считаются с первой целой";
        // A word that is neither option is taken like First.
        QTest::newRow("no option in the file, 2099") << QByteArray("Ffff") << 2099 << "Недели считаются с первой\n";
    }
    void pdfOfTheYear() {
        QFETCH(QByteArray, weekLine);
        QFETCH(int, year);
        QFETCH(QString, subtitle);

        QTemporaryDir dir;
        const QString memo = dir.filePath("memo.ini"), pdf = dir.filePath("year.pdf");
        QVERIFY(pc::test::WriteBytes(memo.toStdString(), Memo(weekLine).toStdString()));
        std::ostringstream out, err;
        QCOMPARE(RunFileCommand(
                     {"--print-year", std::to_string(year), "--pdf", pdf.toStdString(), "--file", memo.toStdString()},
                     out, err, clock_),
                 kCommandDone);
        QVERIFY2(err.str().empty(), err.str().c_str());

        const QString info = Run("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        // Two spellings of the same A4 size, since pdfinfo may print it exactly or rounded to
        // whole points.
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+841\\.89 x 595\\.276 pts \\(A4\\)|"
                                                  "Page size:\\s+842 x 595 pts \\(A4\\)")),
                 qPrintable(info));
        const QString text = Run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains(QString::number(year)), qPrintable(text));
        // The names come from the calendar's own tables and not from a list here, so the page is
        // held to what the window uses. The table is read from 1 for January to 12 for December.
        YearGrid names;
        FillNameTables(names);
        for (int m = 1; m <= 12; ++m)
            QVERIFY2(text.contains(QString::fromStdString(names.monthNames[m])), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Феараль")));
        QVERIFY2(text.contains(subtitle), qPrintable(text));
    }

    void unwritablePdf() {
        QTemporaryDir dir;
        const QString memo = dir.filePath("memo.ini");
        QVERIFY(pc::test::WriteBytes(memo.toStdString(), Memo("First").toStdString()));
        std::ostringstream out, err;
        // The memo file is good and only the folder for the PDF does not exist, so the failure
        // comes from writing. It must be told in err as well as by the exit code.
        QCOMPARE(RunFileCommand({"--print-year", "2024", "--pdf", dir.filePath("no/such/folder.pdf").toStdString(),
                                 "--file", memo.toStdString()},
                                out, err, clock_),
                 kCommandFailed);
        QVERIFY(!err.str().empty());
    }

    // The printed grid is the window's, less today's mark.
    void printedGridIsTheWindows_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("fullWeeks");
        QTest::newRow("2025, first week") << 2025 << false;
        QTest::newRow("2025, first full week") << 2025 << true;
        QTest::newRow("the clock's year") << 2031 << true;
    }
    void printedGridIsTheWindows() {
        QFETCH(int, year);
        QFETCH(bool, fullWeeks);

        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        // Written before the window is made, because the window takes its week option from this
        // file; the check of printed.option below depends on it.
        QVERIFY(pc::test::WriteBytes(memo, Memo(fullWeeks ? "Full" : "First").toStdString()));
        RecordingNotifier notifier;
        MainWindow window(clock_, notifier, memo);
        window.StartUp();
        // Stands for the user typing a year; ShowYear then fills the grid from the field.
        window.findChild<QLineEdit *>("Text1")->setText(QString::number(year));
        window.ShowYear();

        const PrintedYear printed = LayOutPrintedYear(year, window.CheckedWeekOption(), memo);
        QCOMPARE(printed.option, fullWeeks ? WeekOption::Full : WeekOption::First);
        const YearGrid &shown = window.Grid();
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            const DayCell &a = shown.days[k], &b = printed.grid.days[k];
            QCOMPARE(b.text, a.text);
            QCOMPARE(b.visible, a.visible);
            // Bold marks today in the window and must not be printed. Where the window's cell is
            // bold its colour may belong to that mark too, so colours are compared for the other
            // cells alone. The row for 2031 is the one with such a cell.
            QVERIFY(!b.bold);
            if (!a.bold) QCOMPARE(int(b.color), int(a.color));
        }
        for (int w = 0; w < YearGrid::kWeekCells; ++w) QCOMPARE(printed.grid.weeks[w].text, shown.weeks[w].text);
        for (int m = 0; m < YearGrid::kMonths; ++m) QCOMPARE(printed.grid.months[m].caption, shown.months[m].caption);
    }

    // The colours on the page: event days, weekends and week numbers.
    void coloursOnThePage_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QColor>("color");
        QTest::newRow("national holiday") << 1 << 1 << QColor(255, 0, 0);
        // 14 June 2025 is a Saturday, so this row also shows that a personal date's colour wins
        // over the weekend's blue.
        QTest::newRow("personal date") << 6 << 14 << QColor(192, 0, 192);
        QTest::newRow("Saturday") << 1 << 4 << QColor(0, 0, 192);
        QTest::newRow("Sunday") << 1 << 5 << QColor(192, 0, 0);
        QTest::newRow("weekday") << 1 << 7 << QColor(0, 0, 0);
    }
    void coloursOnThePage() {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QColor, color);

        const std::vector<std::string> lines = {
            "[national]",    "Новый Год,1,1,7", "End [national]", "[personal]", "День рождения,14,6,1980,15",
            "End [personal]"};
        // The views borrow from lines, which must live until the year is laid out.
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const PrintedYear printed = LayOutPrintedYear(2025, WeekOption::First, views);
        // Large enough for clean strokes.
        QImage image(3600, 2400, QImage::Format_RGB32);
        // A new QImage holds whatever was in memory, so it has to be filled before anything is
        // painted or searched for colours.
        image.fill(Qt::white);
        const QRectF area(0, 0, image.width(), image.height());
        {
            // The inner block ends the painting before the image is read below.
            QPainter painter(&image);
            PaintYearPage(painter, area, printed, 0);
        }
        // Made from the same area that was handed to PaintYearPage; with another one the boxes
        // would miss the cells.
        const QTransform toPage = PrintedGridTransform(area);
        const int k = CellOf(printed.grid, month, day);
        QVERIFY(k >= 0);
        QVERIFY(Shows(image, OnPage(toPage, PageCellBox(PageCell::Day, k)), color));
        // The week numbers above in green.
        const int m = k / YearGrid::kCellsPerMonth;
        // A month has six week cells, numbered 6 * m to 6 * m + 5. The box is stretched from the
        // first to the last, so green in any of them is enough and empty ones do no harm.
        QRect weeks = OnPage(toPage, PageCellBox(PageCell::Week, 6 * m));
        weeks.setRight(OnPage(toPage, PageCellBox(PageCell::Week, 6 * m + 5)).right());
        QVERIFY(Shows(image, weeks, QColor(0, 128, 0)));
    }

    // The list beside the grid: the year's named dates of every section by
    // month, a personal date with its anniversary, a [once] date in its year
    // only, an Easter rule's date of the year, a name too long cut short.
    void listOfNamedDates_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("list");
        // The anniversary is 2025 - 1980 = 45. Easter is on 20 April, and 49 days later is 8 June,
        // so Троица stands under June, before the birthday on the 14th.
        QTest::newRow("2025") << 2025
                              << QStringList{"Январь",
                                             "1 Новый Год",
                                             "7 Рождество",
                                             "Апрель",
                                             "3 Приём у стоматолога",
                                             "20 Пасха",
                                             "Июнь",
                                             "8 Троица",
                                             "14 День рождения (45-я годовщина)",
                                             "Ноябрь",
                                             "4 День народного единства…"};
        // With Easter on 12 April, the 49 days end on 31 May. Троица moves to a month of its own,
        // so the headings must follow the dates worked out for the year and not the order of the
        // file.
        QTest::newRow("2026, the appointment gone, Easter moved") << 2026
                                                                  << QStringList{"Январь",
                                                                                 "1 Новый Год",
                                                                                 "7 Рождество",
                                                                                 "Апрель",
                                                                                 "12 Пасха",
                                                                                 "Май",
                                                                                 "31 Троица",
                                                                                 "Июнь",
                                                                                 "14 День рождения (46-я годовщина)",
                                                                                 "Ноябрь",
                                                                                 "4 День народного единства…"};
    }
    void listOfNamedDates() {
        QFETCH(int, year);
        QFETCH(QStringList, list);

        QTemporaryDir dir;
        const QString memo = dir.filePath("memo.ini"), pdf = dir.filePath("year.pdf");
        QVERIFY(pc::test::WriteBytes(
            memo.toStdString(),
            "Заголовок\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nРождество,7,1,\r\n"
            "День народного единства который в этом файле назван длиннее любой строки списка,4,11,\r\n"
            "End [national]\r\n \r\n[personal]\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n"
            "[week]\r\nFirst\r\nEnd [week]\r\n[once]\r\nПриём у стоматолога,3,4,2025,\r\nEnd [once]\r\n"
            "[moving]\r\nПасха,Пасха,\r\nТроица,Пасха+49,3\r\nEnd [moving]\r\n"));
        QVERIFY(ExportPdf(year, memo, pdf));
        // Only the first page is compared. How many letters of a long name fit depends on the
        // font, so the loop below accepts a cut that comes later than the table's and puts the
        // table's text in its place; a cut that comes earlier still fails.
        QStringList shown = PageTexts(pdf).value(0);
        // A cut name: the start the table gives, then the ellipsis.
        for (int i = 0; i < shown.size() && i < list.size(); ++i)
            if (list[i].endsWith(u'…') && shown[i].endsWith(u'…') && shown[i].startsWith(list[i].chopped(1)))
                shown[i] = list[i];
        QCOMPARE(shown, list);
    }

    // Hundreds of dates: the list goes on over further pages, which hold no
    // grid, and loses, repeats or reorders none of them.
    void manyDatesTakeMorePages() {
        QTemporaryDir dir;
        const QString memo = dir.filePath("memo.ini"), pdf = dir.filePath("year.pdf");
        std::string file = "Заголовок\r\n \r\n[national]\r\n";
        QStringList names;
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= DaysInMonth(2024, month); ++day) {
                // The name repeats its own day and month, which makes it unique and lets the check
                // below tell whether it was printed beside the right number.
                const QString name = QStringLiteral("Дата %1.%2").arg(day).arg(month);
                names << name;
                file += name.toStdString() + "," + std::to_string(day) + "," + std::to_string(month) + ",\r\n";
            }
        file += "End [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n";
        QVERIFY(pc::test::WriteBytes(memo.toStdString(), file));
        QVERIFY(ExportPdf(2024, memo, pdf));

        const QList<QStringList> pages = PageTexts(pdf);
        // The first page and at least two more, so that the list is carried over more than once.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int page = 0; page < pages.size(); ++page) {
            // Read without the cut that PageTexts makes on the first page, since the caption
            // looked for belongs to the grid. It must be on the first page and on no other.
            const QString all =
                Run("pdftotext", {"-f", QString::number(page + 1), "-l", QString::number(page + 1), pdf, "-"});
            QCOMPARE(all.contains(QString::fromUtf8(kWeekCaption)), page == 0);
        }
        YearGrid grid;
        FillNameTables(grid);
        // Every name once, in date order, under its own month's heading.
        QStringList listed;
        // Kept outside the loop over the pages, because a month's entries may go on over a page
        // break under the heading already read.
        QString heading;
        for (const QStringList &page : pages)
            for (const QString &line : page) {
                // "29 Дата 29.2" gives 29, the name, 29 again and 2. A line that does not match is
                // taken for a heading, so a stray line makes the next entry fail at the comparison
                // with its month.
                const QRegularExpressionMatch entry = QRegularExpression("^(\\d+) (Дата (\\d+)\\.(\\d+))$").match(line);
                if (!entry.hasMatch()) {
                    heading = line;
                    continue;
                }
                QCOMPARE(entry.captured(1), entry.captured(3));
                QCOMPARE(heading, QString::fromStdString(grid.monthNames[entry.captured(4).toInt()]));
                listed << entry.captured(2);
            }
        // One comparison covers a lost, a repeated and a misplaced date, as each makes the two
        // lists differ.
        QCOMPARE(listed, names);
    }

    // In grey, a holiday is framed and a personal date underlined, so that
    // neither reads as a Sunday.
    void marksInGrey_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("holiday on a weekday") << 1 << 1 << true << false;
        // 23 February 2025 is a Sunday. In grey the two reds can look alike, so the frame has to
        // be there on such a day too.
        QTest::newRow("holiday on a Sunday") << 2 << 23 << true << false;
        QTest::newRow("personal date") << 6 << 14 << false << true;
        // Both kinds fall on 9 May in the memo file, and neither mark may push out the other.
        QTest::newRow("holiday and personal date") << 5 << 9 << true << true;
        QTest::newRow("Sunday") << 1 << 5 << false << false;
        QTest::newRow("Saturday") << 1 << 4 << false << false;
        QTest::newRow("weekday") << 1 << 8 << false << false;
    }
    void marksInGrey() {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, framed);
        QFETCH(bool, underlined);

        const QImage &page = MarkedPage().image;
        QVERIFY(!page.isNull());
        // The area inside the 10 mm margins.
        const double margin = 10 / 25.4 * kGreyResolution;
        const QTransform toPage =
            PrintedGridTransform(QRectF(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin));
        // Laid out without any dates, since only the position of each day is needed here, and that
        // follows from the year and the week option.
        const PrintedYear printed = LayOutPrintedYear(2025, WeekOption::First, std::vector<std::string_view>{});
        const int k = CellOf(printed.grid, month, day);
        QVERIFY(k >= 0);
        const PageBox cell = PageCellBox(PageCell::Day, k);
        // Above the number and below it, in the cell's own width, where a
        // frame runs and the number does not reach; between the number's foot
        // and the frame, as wide as one digit, where the line under it runs.
        const auto band = [&](double top, double bottom, double width) {
            // Heights are measured from the top of the cell in the page's own units. Starting 1
            // unit inside keeps the band off the frame's left side, whose upright stroke would
            // darken columns by itself.
            return toPage.mapRect(QRectF(cell.left + 1, cell.top + top, width, bottom - top)).toAlignedRect();
        };
        const double above = DarkShare(page, band(-0.5, 1.5, 10)), below = DarkShare(page, band(15.8, 17.2, 10));
        const double under = DarkShare(page, band(13.4, 15.2, 4));
        // Both bands must be nearly full or both nearly empty. A frame with one side missing fails
        // either way, and so does a share between 0.1 and 0.9.
        QVERIFY2(framed ? above > 0.9 && below > 0.9 : above < 0.1 && below < 0.1,
                 qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));
        // The limit for the underline is lower than the frame's, so a line that does not fill the
        // whole band still counts.
        QVERIFY2(underlined ? under > 0.6 : under < 0.1, qPrintable(QString::number(under)));
    }

    // The key's sample day before each word: a frame's or an underline's
    // long dark stroke for the two marked kinds, only the digits' short ones
    // for the weekends.
    void keyShowsTheMarks_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("marked");
        QTest::newRow("holiday") << "праздник" << true;
        QTest::newRow("personal date") << "памятная" << true;
        QTest::newRow("Saturday") << "суббота" << false;
        QTest::newRow("Sunday") << "воскресенье" << false;
    }
    void keyShowsTheMarks() {
        QFETCH(QString, word);
        QFETCH(bool, marked);

        const QImage &page = MarkedPage().image;
        QVERIFY(!page.isNull());
        // The word's box in points, its last match on the page: the key stands below the grid.
        const QString boxes = Run("pdftotext", {"-bbox", "-f", "1", "-l", "1", MarkedPage().pdf, "-"});
        // Each match overwrites the one before. The words can also occur higher up on the page,
        // where no sample stands before them.
        QRegularExpressionMatch last;
        for (const QRegularExpressionMatch &m :
             QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">" +
                                word + "</word>")
                 .globalMatch(boxes))
            last = m;
        QVERIFY2(last.hasMatch(), qPrintable(boxes));
        // The boxes are in points, 72 to the inch, so one point is about 2.08 pixels at this
        // resolution.
        const double toPixels = kGreyResolution / 72.0;
        const double left = last.captured(1).toDouble() * toPixels, top = last.captured(2).toDouble() * toPixels,
                     bottom = last.captured(3).toDouble() * toPixels;
        // The sample takes about two word heights before the word.
        const double height = bottom - top;
        // The box begins 2.2 word heights to the left and is 2 wide, so it stops 0.2 short of the
        // word and its letters are not measured. It reaches 0.3 above and 0.3 below the word, to
        // take in a frame or an underline.
        const QRect sample = QRectF(left - 2.2 * height, top - 0.3 * height, 2 * height, 1.6 * height).toAlignedRect();
        const int run = LongestDarkRun(page, sample);
        // Measured against the height of the word, so the limits hold at other resolutions. At a
        // height of 20 pixels a marked sample needs a run over 16 and an unmarked one stays under
        // 11; a run between them fails both kinds.
        QVERIFY2(marked ? run > 0.8 * height : run < 0.55 * height,
                 qPrintable(QStringLiteral("%1 of %2").arg(run).arg(height)));
    }

    // Ctrl+P opens the print dialog for the year shown.
    void ctrlPOpensThePrintDialog() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(pc::test::WriteBytes(memo, Memo("First").toStdString()));
        RecordingNotifier notifier;
        MainWindow window(clock_, notifier, memo);
        window.StartUp();
        auto *shortcut = window.findChild<QShortcut *>("PrintYear");
        QVERIFY(shortcut);
        // The toolkit's standard print key must be the shortcut, and the next check makes sure
        // that this is Ctrl+P on the platform the test runs on.
        QCOMPARE(shortcut->key(), QKeySequence(QKeySequence::Print));
        QCOMPARE(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_P));

        QString seen, title;
        // The dialog runs its own event loop inside the emit below, so nothing after that line can
        // close it. The timer fires within that loop and repeats, as the dialog may not be up at
        // the first tick.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // The name and title are copied before reject, since the dialog may be gone once
                // it has closed.
                seen = modal->objectName();
                title = modal->windowTitle();
                if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
            }
        });
        closer.start(20);
        // Returns only after the timer has closed the dialog.
        emit shortcut->activated();
        closer.stop();
        QCOMPARE(seen, QStringLiteral("PrintDialog"));
        QCOMPARE(title, QStringLiteral("Печать")); // the toolkit's own dialog, in Russian
        // Turning the dialog down is no error, so the user is told nothing.
        QVERIFY(notifier.messages.isEmpty());
    }
};

// Makes a full QApplication, which the window, the print dialog and the text painting need.
QTEST_MAIN(TestYearPrint)
#include "test_year_print.moc"
