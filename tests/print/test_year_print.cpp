#include "print/year_print.h"

#include "app/main_window.h"
#include "calendar/calendar.h"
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

QByteArray Memo(const char *weekOption) {
    return QByteArray("Заголовок\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nEnd [national]\r\n \r\n"
                      "[personal]\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n[week]\r\n") +
           weekOption + "\r\nEnd [week]\r\n";
}

QString Run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
            if (std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
                std::abs(c.blue() - color.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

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
        QTest::newRow("first week, 2024") << QByteArray("First") << 2024 << "Недели считаются с первой\n";
        QTest::newRow("first full week, 1900") << QByteArray("Full") << 1900 << "Недели считаются с первой целой";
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
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+841\\.89 x 595\\.276 pts \\(A4\\)|"
                                                  "Page size:\\s+842 x 595 pts \\(A4\\)")),
                 qPrintable(info));
        const QString text = Run("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains(QString::number(year)), qPrintable(text));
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
        QVERIFY(pc::test::WriteBytes(memo, Memo(fullWeeks ? "Full" : "First").toStdString()));
        RecordingNotifier notifier;
        MainWindow window(clock_, notifier, memo);
        window.StartUp();
        window.findChild<QLineEdit *>("Text1")->setText(QString::number(year));
        window.ShowYear();

        const PrintedYear printed = LayOutPrintedYear(year, window.CheckedWeekOption(), memo);
        QCOMPARE(printed.option, fullWeeks ? WeekOption::Full : WeekOption::First);
        const YearGrid &shown = window.Grid();
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            const DayCell &a = shown.days[k], &b = printed.grid.days[k];
            QCOMPARE(b.text, a.text);
            QCOMPARE(b.visible, a.visible);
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
        QTest::newRow("personal date") << 6 << 14 << QColor(192, 0, 192);
        QTest::newRow("Saturday") << 1 << 4 << QColor(0, 0, 192);
        QTest::newRow("Sunday") << 1 << 5 << QColor(192, 0, 0);
        QTest::newRow("weekday") << 1 << 7 << QColor(0, 0, 0);
    }
    void coloursOnThePage() {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QColor, color);

        const QByteArray memo = Memo("First");
        const std::vector<std::string> lines = {
            "[national]",    "Новый Год,1,1,7", "End [national]", "[personal]", "День рождения,14,6,1980,15",
            "End [personal]"};
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const PrintedYear printed = LayOutPrintedYear(2025, WeekOption::First, views);
        // The page in the window's own pixels, four times over for clean strokes.
        QImage image(688 * 4, 596 * 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PaintYear(painter, QRectF(0, 0, image.width(), image.height()), printed);
        }
        const int k = CellOf(printed.grid, month, day);
        QVERIFY(k >= 0);
        const int m = k / YearGrid::kCellsPerMonth, p = k % YearGrid::kCellsPerMonth;
        const QRect cell(4 * (104 + 120 * (m % 4) + 8 + 16 * (p / 7)), 4 * (64 + 168 * (m / 4) + 40 + 16 * (p % 7)),
                         4 * 16, 4 * 16);
        QVERIFY(Shows(image, cell, color));
        // The week numbers above in green.
        const QRect weeks(4 * (104 + 120 * (m % 4) + 8), 4 * (64 + 168 * (m / 4) + 16), 4 * 96, 4 * 16);
        QVERIFY(Shows(image, weeks, QColor(0, 128, 0)));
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
        QCOMPARE(shortcut->key(), QKeySequence(QKeySequence::Print));
        QCOMPARE(shortcut->key(), QKeySequence(Qt::CTRL | Qt::Key_P));

        QString seen, title;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen = modal->objectName();
                title = modal->windowTitle();
                if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
            }
        });
        closer.start(20);
        emit shortcut->activated();
        closer.stop();
        QCOMPARE(seen, QStringLiteral("PrintDialog"));
        QCOMPARE(title, QStringLiteral("Печать")); // the toolkit's own dialog, in Russian
        QVERIFY(notifier.messages.isEmpty());
    }
};

QTEST_MAIN(TestYearPrint)
#include "test_year_print.moc"
