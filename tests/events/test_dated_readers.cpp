// The readers of the first two sections and [week] on a file that also holds
// [once] and [moving]: each gives exactly what it gives without them. The
// lines of the two sections are made to look like records of the first two,
// and one like a fault of theirs, so that a reader that reached them would
// show it; none of their dates falls in the year looked at.

#include "calendar/calendar.h"
#include "editor/event_edit.h"
#include "events/day_info.h"
#include "events/highlight_events.h"
#include "events/section_walk.h"
#include "reminders/reminder_scan.h"

#include "support/line_lists.h"

#include <QtTest>

using namespace pc;
using pc::test::Views;

namespace {

const QStringList kDated{"[once]",     "' Комментарий,1,3,7", "Иван,1,1,2030,15",
                         "Ошибка,1,x", "End [national]",      "End [once]",
                         "[moving]",   "Новый день,5,3,7",    "Пятое,пятое воскресенье февраля,7",
                         "[personal]", "End [moving]"};

constexpr int kYear = 2025;

YearGrid LaidOut() {
    YearGrid grid;
    FillNameTables(grid);
    LayOutYear(grid, kYear);
    return grid;
}

// What every reader gives, as text a comparison shows.
QStringList Readings(const std::vector<std::string_view> &lines) {
    QStringList out;
    const auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };

    YearGrid grid = LaidOut();
    out << QString("colouring complete: %1").arg(HighlightEvents(grid, lines));
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const DayCell &cell = grid.days[k];
        out << QString("cell %1: %2 %3").arg(k).arg(int(cell.color)).arg(cell.events);
        if (!cell.visible) continue;
        for (const DayMessage &m : DayInfoMessages(lines, k, cell.text, kYear, "2025", {kYear, 3, 1}))
            out << QString("day %1: %2 %3").arg(k).arg(QString::fromStdString(m.title), QString::fromStdString(m.text));
    }

    for (const Date today : {Date{kYear, 2, 27}, Date{kYear, 12, 20}}) {
        YearGrid scanned = LaidOut();
        for (const ReminderLine &line : ScanReminders(scanned, lines, kYear, today))
            out << QString("scan: %1 %2 %3")
                       .arg(QString::fromStdString(line.text))
                       .arg(line.section)
                       .arg(line.eventLineHash);
    }

    const std::optional<WeekOption> option = ReadWeekOption(lines);
    out << QString("week: %1").arg(option ? int(*option) : -1);

    for (const bool personal : {false, true}) {
        for (const bool stopAtAnyEnd : {false, true}) {
            const SectionListing listing = ListSectionNames(lines, personal, stopAtAnyEnd);
            QStringList names;
            for (const std::string &name : listing.names) names << QString::fromStdString(name);
            out << QString("names %1 %2: %3 / %4")
                       .arg(personal)
                       .arg(stopAtAnyEnd)
                       .arg(names.join('|'), listing.lastLine ? text(*listing.lastLine) : "-");
        }
    }
    return out;
}

} // namespace

class TestDatedReaders : public QObject {
    Q_OBJECT

private slots:
    // One row of cases a line, as the table reads.
    // clang-format off
    void readersStopBeforeThem_data() {
        QTest::addColumn<QStringList>("lines");
        const QStringList national{"[national]", "Новый Год,1,1,7", "Рождество,7,1,7", "End [national]"};
        const QStringList personal{"[personal]", "Иван,1,1,1980,15", "Свадьба,2,3,1975,5", "End [personal]"};
        const QStringList week{"[week]", "Full", "End [week]"};
        QTest::newRow("the standard file") << national + personal + week;
        QTest::newRow("without [week]") << national + personal;
        QTest::newRow("without [personal]: [week] is the second section") << national + week;
        QTest::newRow("[personal] without its end, closed by [week]'s")
            << national + personal.mid(0, 3) + week;
    }
    // clang-format on

    void readersStopBeforeThem() {
        QFETCH(QStringList, lines);
        const QStringList without = Readings(Views(lines));
        const QStringList with = Readings(Views(lines + kDated));
        QCOMPARE(with.size(), without.size());
        for (int i = 0; i < with.size(); ++i)
            if (with[i] != without[i]) QFAIL(qPrintable(with[i] + " instead of " + without[i]));
    }
};

QTEST_GUILESS_MAIN(TestDatedReaders)
#include "test_dated_readers.moc"
