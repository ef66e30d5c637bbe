/*
 * Checks that the read and reminder scan made ahead match those done step by step in the test.
 * Each data row writes an event file of a given size, or none, and takes the result of
 * ReadAndScanAhead. Where that result holds a scan, the test reads the file again, draws the year
 * grid and scans it itself, then compares the grid before, the reminder texts and the grid after.
 */
#include "events/store/start_up_scan.h"

#include "calendar/calendar.h"
#include "events/store/event_file.h"
#include "events/store/read_ahead.h"
#include "events/section_walk.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using pc::test::WriteBytes;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(pc::ReadStatus)
Q_DECLARE_METATYPE(pc::WeekOption)

namespace {

QStringList Texts(const std::vector<ReminderLine> &lines) {
    QStringList texts;
    for (const ReminderLine &line : lines) texts << QString::fromStdString(line.text);
    return texts;
}

} // namespace

class TestStartUpScan : public QObject {
    Q_OBJECT

private slots:
    // Made ahead on a thread of its own for a large file, the read and the
    // scan give what the start-up's own read and scan of the decoded file give.
    void aheadGivesWhatTheStartUpWouldMake_data() {
        QTest::addColumn<int>("events"); // -1: no file
        QTest::addColumn<QByteArray>("week");
        QTest::addColumn<ReadStatus>("status");
        QTest::newRow("no file") << -1 << QByteArray() << ReadStatus::Missing;
        QTest::newRow("small, read when asked for") << 3 << QByteArray() << ReadStatus::Ok;
        QTest::newRow("large, made on a thread") << 20000 << QByteArray() << ReadStatus::Ok;
        QTest::newRow("large, with the file's week option") << 20000 << QByteArray("Full") << ReadStatus::Ok;
    }
    void aheadGivesWhatTheStartUpWouldMake() {
        QFETCH(int, events);
        QFETCH(QByteArray, week);
        QFETCH(ReadStatus, status);
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        const Date today{2025, 12, 20};
        if (events >= 0) {
            std::string bytes = "[national]\r\n";
            // The day stays within 1 to 28, so it exists in any month: event 30 gets day 3.
            for (int i = 0; i < events; ++i)
                bytes += "\xCD\xEE\xE2\xFB\xE9 \xC3\xEE\xE4 " + std::to_string(i) + "," + std::to_string(i % 28 + 1) +
                         ",1,20\r\n";
            bytes += "End [national]\r\n";
            if (!week.isEmpty()) bytes += "[week]\r\n" + week.toStdString() + "\r\nEnd [week]\r\n";
            WriteBytes(memo, bytes);
            // Ties the row sizes to the threshold: 3 events must stay below kReadAheadBytes and
            // 20000 must reach it, or the rows would no longer cover both paths.
            QCOMPARE(static_cast<long long>(bytes.size()) >= kReadAheadBytes, events > 3);
        }

        StartUpRead ahead = ReadAndScanAhead(memo, today, WeekOption::First).get();
        QCOMPARE(ahead.file.Status(), status);
        // A small file's scan is left to the start-up, which makes it as soon.
        QCOMPARE(bool(ahead.scan), events > 3);
        if (!ahead.scan) return;

        const EventFile decoded = ReadEventFile(memo);
        YearGrid grid;
        FillNameTables(grid);
        // Falls back to First, the same option handed to ReadAndScanAhead, when the file has no
        // week section.
        RedrawYear(grid, "2025", ReadWeekOption(decoded.Lines()).value_or(WeekOption::First), today, {});
        // Compared before ScanReminders gets this same grid, which is then held against the scan's
        // after state.
        QVERIFY(ahead.scan->before == grid);
        QCOMPARE(ahead.scan->year, 2025);
        const std::vector<ReminderLine> lines = ScanReminders(grid, decoded.Lines(), 2025, today);
        // Two empty lists would compare equal and prove nothing.
        QVERIFY(!lines.empty());
        QCOMPARE(Texts(ahead.scan->lines), Texts(lines));
        QVERIFY(ahead.scan->after == grid);
    }
};

QTEST_GUILESS_MAIN(TestStartUpScan)
#include "test_start_up_scan.moc"
