/*
 * Tests the layout of a year in a YearGrid: day cells, week numbers, colours, the clamping of
 * typed years and the mark for today. NamedGrid fills the name tables first; then LayOutYear is
 * called alone for the shape of the months, or RedrawYear for week numbers, typed text and marks.
 * Expected values come from std::chrono, from tables in the tests, and from year_layouts.txt,
 * which ParseLayout turns into an ExpectedLayout for FirstDifference to compare. GridDigest hashes
 * the whole grid over those same redraws, so years and options must keep one fixed order.
 */
#include "calendar/calendar.h"

#include <QtTest>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

using namespace pc;

// Lets a WeekOption travel in a QTest data column and come back through QFETCH. The macro
// specialises a Qt template, so it stays outside the namespaces.
Q_DECLARE_METATYPE(pc::WeekOption)

namespace {

YearGrid NamedGrid() {
    YearGrid grid;
    FillNameTables(grid);
    return grid;
}

// The week cells of one month that hold a column of days.
QList<int> MonthWeeks(const YearGrid &grid, int month) {
    QList<int> numbers;
    for (int c = 0; c < 6; ++c) {
        const WeekCell &cell = grid.weeks[6 * (month - 1) + c];
        if (cell.visible) numbers << QString::fromStdString(cell.text).toInt();
    }
    return numbers;
}

YearGrid Shown(int year, WeekOption option, Date today = {1990, 6, 15}) {
    YearGrid grid = NamedGrid();
    // The redraw is a statement of its own because Q_ASSERT drops its expression in builds without
    // debug checks. The year must lie in 1900 to 2099, or the returned text would be the clamped
    // year and differ.
    const auto text = RedrawYear(grid, std::to_string(year), option, today);
    Q_ASSERT(text && *text == std::to_string(year));
    return grid;
}

// Index in grid.days of a day of a month, or -1 when the month does not have it, which
// februaryLength uses for 29 February. The search stays in the month's own block, since the same
// number stands in other months too. Dividing the result by 7 gives the index of its week cell.
int CellOf(const YearGrid &grid, int month, int day) {
    for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
        if (grid.days[k].text == std::to_string(day)) return k;
    return -1;
}

int MarkedCells(const YearGrid &grid) {
    int n = 0;
    for (const DayCell &cell : grid.days) n += cell.bold || cell.color == ColorRole::Today;
    return n;
}

// FNV-1a over everything a redraw leaves in the grid.
class GridDigest {
public:
    void add(std::string_view text) {
        for (const char c : text) byte(static_cast<unsigned char>(c));
        // Without an end mark "1", "12" and "11", "2" would hash alike. The byte 0xFF does not
        // occur in UTF-8 text, so no cell text can imitate it.
        byte(0xFF); // no two texts run together
    }
    void add(long long value) { add(std::to_string(value)); }
    // The order of fields and arrays is part of the hash: reordering them, or adding one, changes
    // the value that everyYearLaidOutAsBefore expects. Hidden cells put in their text as well.
    void add(const YearGrid &grid) {
        for (const DayCell &c : grid.days) add(c.text), add(c.visible), add(c.bold), add(int(c.color));
        for (const WeekCell &c : grid.weeks) add(c.text), add(c.visible);
        for (const HeaderCell &c : grid.headers) add(c.text), add(c.visible);
        for (const MonthFrame &c : grid.months) add(c.caption), add(c.visible);
        for (const bool v : grid.weekHeadingVisible) add(v);
        add(grid.weekCounter), add(grid.weekLimit);
    }
    std::uint64_t value() const { return hash_; }

private:
    void byte(unsigned char b) { hash_ = (hash_ ^ b) * 1099511628211ULL; }
    std::uint64_t hash_ = 14695981039346656037ULL;
};

// What a redraw leaves in the day and week cells for one option and year, as
// one line of year_layouts.txt (made once from the layout as it was):
//   <option> <year> <first row of each month, one digit each> <month lengths>
//   <each month's shown week texts as runs "a-b" joined by "."> <counter> <limit>
struct ExpectedLayout {
    std::string option;
    int year = 0;
    std::array<std::string, YearGrid::kDayCells> days;   // "" when hidden
    std::array<std::string, YearGrid::kWeekCells> weeks; // "" when hidden
    int weekCounter = 0;
    int weekLimit = 0;
};

std::vector<std::string> SplitAt(const std::string &text, char mark) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, mark);) parts.push_back(part);
    return parts;
}

std::optional<ExpectedLayout> ParseLayout(const std::string &line) {
    std::istringstream in(line);
    ExpectedLayout layout;
    std::string rows, lengths, weeks;
    if (!(in >> layout.option >> layout.year >> rows >> lengths >> weeks >> layout.weekCounter >> layout.weekLimit))
        return std::nullopt;
    const std::vector<std::string> monthLengths = SplitAt(lengths, ',');
    const std::vector<std::string> monthWeeks = SplitAt(weeks, ',');
    // Checked before the loop, which indexes all three by month 0 to 11.
    if (rows.size() != 12 || monthLengths.size() != 12 || monthWeeks.size() != 12) return std::nullopt;
    for (int m = 0; m < 12; ++m) {
        const int row = rows[m] - '0';
        const int length = std::stoi(monthLengths[m]);
        // Day d stands at block start + row + d - 1. January 2025 begins on a Wednesday, so row is
        // 2: day 1 goes to cell 2 and day 31 to cell 32. Cells not written keep the empty text
        // that means hidden.
        for (int d = 1; d <= length; ++d) layout.days[YearGrid::kCellsPerMonth * m + row + d - 1] = std::to_string(d);
        int column = 0;
        // A new run starts where the numbers do not count on by one. January 2025 under Full,
        // written "53.1-4", gives 53, 1, 2, 3, 4 in columns 0 to 4, and column 5 stays hidden.
        for (const std::string &run : SplitAt(monthWeeks[m], '.')) {
            const std::vector<std::string> ends = SplitAt(run, '-');
            // A run of one number without '-' works as well, because front and back are then the
            // same part. The limit on column keeps a long run from writing into the next month's
            // week cells.
            for (int n = std::stoi(ends.front()); n <= std::stoi(ends.back()) && column < 6; ++n)
                layout.weeks[6 * m + column++] = std::to_string(n);
        }
    }
    return layout;
}

// The first cell of the grid that differs from the expected layout, named.
std::optional<QString> FirstDifference(const YearGrid &grid, const ExpectedLayout &expected) {
    const auto shown = [](const std::string &text) {
        return text.empty() ? QString("hidden") : QString::fromStdString(text);
    };
    const auto actual = [](const std::string &text, bool visible) {
        return visible ? QString::fromStdString(text) : QString("hidden");
    };
    const QString where = QString("%1 %2: ").arg(QString::fromStdString(expected.option)).arg(expected.year);
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const DayCell &cell = grid.days[k];
        const std::string &want = expected.days[k];
        // Visibility is compared with whether a text is expected, and the text only when the cell
        // is visible: what a hidden cell still holds is no difference here, though GridDigest does
        // count it.
        if (cell.visible != !want.empty() || (cell.visible && cell.text != want))
            return where + QString("day cell %1 reads %2, expected %3")
                               .arg(k)
                               .arg(actual(cell.text, cell.visible), shown(want));
    }
    for (int w = 0; w < YearGrid::kWeekCells; ++w) {
        const WeekCell &cell = grid.weeks[w];
        const std::string &want = expected.weeks[w];
        if (cell.visible != !want.empty() || (cell.visible && cell.text != want))
            return where + QString("week cell %1 reads %2, expected %3")
                               .arg(w)
                               .arg(actual(cell.text, cell.visible), shown(want));
    }
    if (grid.weekCounter != expected.weekCounter || grid.weekLimit != expected.weekLimit)
        return where + QString("week counter/limit %1/%2, expected %3/%4")
                           .arg(grid.weekCounter)
                           .arg(grid.weekLimit)
                           .arg(expected.weekCounter)
                           .arg(expected.weekLimit);
    return std::nullopt;
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT

private slots:
    void remainderIsFloored() {
        QCOMPARE(FlooredRemainder(7, 7), 0.0);
        // The built-in % gives -1 for -1 % 7; rounding the quotient down gives -1 - 7 * -1 = 6.
        // Likewise -15 - 4 * -4 = 1.
        QCOMPARE(FlooredRemainder(-1, 7), 6.0);
        QCOMPARE(FlooredRemainder(2024, 100), 24.0);
        QCOMPARE(FlooredRemainder(-15, 4), 1.0);
    }

    // Every month of the range against the standard library's calendar:
    // the row of day 1, the length, and nothing else in the block.
    void layoutMatchesGregorianCalendar() {
        using namespace std::chrono;
        YearGrid grid = NamedGrid();
        for (int y = 1900; y <= 2099; ++y) {
            LayOutYear(grid, y);
            // The last cell of December's block, 12 * 42 - 1 = 503. December needs at most 6 + 31
            // = 37 of its 42 cells, so this one is empty in every year.
            QCOMPARE(grid.days[503].text, std::string(kEmptyCell));
            for (int m = 1; m <= 12; ++m) {
                const year_month_day first{year{y}, month{unsigned(m)}, day{1}};
                // iso_encoding counts Monday as 1 to Sunday as 7; the grid's rows start with
                // Monday at 0.
                const int row = int(weekday{sys_days{first}}.iso_encoding()) - 1;
                const int length = int(unsigned((year{y} / month{unsigned(m)} / last).day()));
                for (int p = 0; p < YearGrid::kCellsPerMonth; ++p) {
                    const DayCell &cell = grid.days[YearGrid::kCellsPerMonth * (m - 1) + p];
                    // Inverts the placement: for March 2025 row is 5, so position 5 is day 1 and
                    // position 35 is day 31. Positions outside give a d below 1 or above the
                    // length.
                    const int d = p - row + 1;
                    const bool holds = d >= 1 && d <= length;
                    if (cell.text != (holds ? std::to_string(d) : std::string(kEmptyCell)) || cell.visible != holds)
                        QFAIL(qPrintable(
                            QString("%1-%2 position %3 reads %4").arg(y).arg(m).arg(p).arg(cell.text.c_str())));
                }
                const int column = 6 * (m - 1);
                // A week column shows when its first position is not past the last day. March 2025
                // ends at 5 + 31 - 1 = 35 = 7 * 5, so column 5 shows; a February of 28 days from a
                // Monday ends at 27, so column 4 does not.
                for (int c = 0; c < 6; ++c) QCOMPARE(grid.weeks[column + c].visible, 7 * c <= row + length - 1);
            }
        }
    }

    void rowsKeepWeekendColoursAndHeadings() {
        YearGrid grid = NamedGrid();
        LayOutYear(grid, 2025);
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            // Cells run down the weekdays and each block is a multiple of 7 long, so k % 7 is the
            // weekday in every month: 5 is Saturday, 6 Sunday. Empty cells must have the colour of
            // their row too.
            const ColorRole expected = k % 7 == 5   ? ColorRole::Saturday
                                       : k % 7 == 6 ? ColorRole::Sunday
                                                    : ColorRole::NormalDay;
            QCOMPARE(grid.days[k].color, expected);
            QVERIFY(!grid.days[k].bold);
        }
        QCOMPARE(grid.headers[0].text, std::string("Понедельник"));
        QCOMPARE(grid.headers[41].text, std::string("Воскресенье"));
        QCOMPARE(grid.months[1].caption, std::string("Феараль"));
        for (const HeaderCell &h : grid.headers) QVERIFY(h.visible);
        for (bool v : grid.weekHeadingVisible) QVERIFY(v);
    }

    void monthShapes_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("columns");
        QTest::newRow("March 2025 begins on a Saturday") << 2025 << 3 << 6;
        QTest::newRow("February 2021 begins on a Monday") << 2021 << 2 << 4;
    }
    void monthShapes() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, columns);
        YearGrid grid = NamedGrid();
        LayOutYear(grid, year);
        for (int c = 0; c < 6; ++c) QCOMPARE(grid.weeks[6 * (month - 1) + c].visible, c < columns);
    }

    void februaryLength_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("has29");
        QTest::newRow("1900") << 1900 << false;
        QTest::newRow("2000") << 2000 << true;
        QTest::newRow("2024") << 2024 << true;
        QTest::newRow("2100") << 2100 << false;
    }
    void februaryLength() {
        QFETCH(int, year);
        QFETCH(bool, has29);
        YearGrid grid = NamedGrid();
        LayOutYear(grid, year);
        QCOMPARE(CellOf(grid, 2, 29) >= 0, has29);
        QVERIFY(CellOf(grid, 2, 28) >= 0);
    }

    void weekNumbers_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<WeekOption>("option");
        QTest::addColumn<QList<int>>("january");
        QTest::addColumn<QList<int>>("december");
        const auto F = WeekOption::First, L = WeekOption::Full;
        QTest::newRow("2024 First") << 2024 << F << QList<int>{1, 2, 3, 4, 5} << QList<int>{48, 49, 50, 51, 52, 53};
        QTest::newRow("2024 Full") << 2024 << L << QList<int>{1, 2, 3, 4, 5} << QList<int>{48, 49, 50, 51, 52, 53};
        QTest::newRow("2025 First") << 2025 << F << QList<int>{1, 2, 3, 4, 5} << QList<int>{49, 50, 51, 52, 53};
        // 1 to 5 January 2025 form a broken week. Full gives it the number of the old year's last
        // week, 53, and counts 1 from Monday 6 January; First calls it 1.
        QTest::newRow("2025 Full") << 2025 << L << QList<int>{53, 1, 2, 3, 4} << QList<int>{48, 49, 50, 51, 52};
        QTest::newRow("2021 Full") << 2021 << L << QList<int>{52, 1, 2, 3, 4} << QList<int>{48, 49, 50, 51, 52};
        QTest::newRow("2000 First") << 2000 << F << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{49, 50, 51, 52, 53};
        QTest::newRow("2000 Full") << 2000 << L << QList<int>{52, 1, 2, 3, 4, 5} << QList<int>{48, 49, 50, 51, 52};
        // A leap year beginning on a Sunday counts 54 weeks under "First";
        // December goes on counting instead of starting again at 1.
        QTest::newRow("2012 First") << 2012 << F << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{49, 50, 51, 52, 53, 54};
    }
    void weekNumbers() {
        QFETCH(int, year);
        QFETCH(WeekOption, option);
        QFETCH(QList<int>, january);
        QFETCH(QList<int>, december);
        const YearGrid grid = Shown(year, option);
        QCOMPARE(MonthWeeks(grid, 1), january);
        QCOMPARE(MonthWeeks(grid, 12), december);
    }

    // In every year and both options, a week never counts back within the
    // year, and a column whose Monday is empty repeats the one before it.
    void weekNumbersRunOnThroughTheYear() {
        for (WeekOption option : {WeekOption::First, WeekOption::Full}) {
            for (int y = 1900; y <= 2099; ++y) {
                const YearGrid grid = Shown(y, option);
                int previous = -1;
                for (int w = 0; w < YearGrid::kWeekCells; ++w) {
                    if (!grid.weeks[w].visible) continue;
                    const int n = std::stoi(grid.weeks[w].text);
                    // Day cell 7 * w is the Monday of week column w, because a month has 6 week
                    // cells and 42 day cells. A visible column with no Monday opens a month in
                    // midweek and shares its week with the month before: 5 ends January 2024 and
                    // begins February.
                    const bool mondayEmpty = grid.days[7 * w].text == kEmptyCell;
                    // January is exempt: under Full it may go from 52 or 53 back to 1.
                    if (w >= 6 && previous >= 0) {
                        const bool ok = mondayEmpty ? n == previous : n == previous + 1;
                        if (!ok)
                            QFAIL(qPrintable(QString("%1 option %2 week cell %3: %4 after %5")
                                                 .arg(y)
                                                 .arg(int(option))
                                                 .arg(w)
                                                 .arg(n)
                                                 .arg(previous)));
                    }
                    previous = n;
                }
            }
        }
    }

    void weekAcrossTwoMonthsShowsOneNumber() {
        const YearGrid grid = Shown(2024, WeekOption::First);
        // 29 January to 4 February 2024.
        const int jan = CellOf(grid, 1, 29) / 7, feb = CellOf(grid, 2, 4) / 7;
        // 29 January is cell 28 and 4 February cell 42 + 6 = 48, so the week cells are 4 and 6.
        // Cell 5 between them is January's sixth column, which is hidden.
        QCOMPARE(grid.weeks[jan].text, std::string("5"));
        QCOMPARE(grid.weeks[feb].text, std::string("5"));
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void clamp_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("below the range") << "1899" << "1900";
        QTest::newRow("above the range") << "2100" << "2099";
        QTest::newRow("negative") << "-7" << "1900";
        QTest::newRow("first year") << "1900" << "1900";
        QTest::newRow("last year") << "2099" << "2099";
        // A year inside the range comes back exactly as typed, blanks and zeros included; only a
        // clamped year is replaced by the limit's own text.
        QTest::newRow("leading blank kept") << " 2024" << " 2024";
        QTest::newRow("leading zero kept") << "02024" << "02024";
        QTest::newRow("many leading zeros kept") << "00000000000000002024" << "00000000000000002024";
        QTest::newRow("sixteen digits") << "1234567890123456" << "2099";
        QTest::newRow("more digits than a long long holds") << "123456789012345678901234567890" << "2099";
        QTest::newRow("negative with many digits") << "-123456789012345678901234567890" << "1900";
        QTest::newRow("many digits with blanks and sign") << " +99999999999999999999 " << "2099";
    }
    // clang-format on
    void clamp() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        YearGrid grid = NamedGrid();
        const auto text = RedrawYear(grid, typed.toStdString(), WeekOption::First, {2024, 3, 5});
        QVERIFY(text);
        QCOMPARE(QString::fromStdString(*text), shown);
        QVERIFY(grid.months[0].visible);
    }

    void textThatIsNotAWholeYearChangesNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abcd";
        QTest::newRow("empty") << "";
        QTest::newRow("fraction") << "2025.5";
        QTest::newRow("comma") << "2025,5";
        // Length must not hide a fault: a number too long for an integer is clamped when it is
        // whole, but still refused with a fraction or a letter.
        QTest::newRow("fraction with many digits") << "12345678901234567890.5";
        QTest::newRow("many digits and a letter") << "12345678901234567890x";
    }
    void textThatIsNotAWholeYearChangesNothing() {
        QFETCH(QString, typed);
        YearGrid grid = Shown(2024, WeekOption::First, {2024, 3, 5});
        const YearGrid before = grid;
        QVERIFY(!RedrawYear(grid, typed.toStdString(), WeekOption::First, {2024, 3, 5}));
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            QCOMPARE(grid.days[k].text, before.days[k].text);
            QCOMPARE(grid.days[k].color, before.days[k].color);
        }
    }

    void todayMark_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("marked");
        QTest::newRow("current year") << "2024" << 1;
        QTest::newRow("another year") << "2023" << 0;
        // Accepted and kept as typed, yet without a mark: the mark needs the plain text of the
        // year.
        QTest::newRow("leading blank") << " 2024" << 0;
        QTest::newRow("leading zero") << "02024" << 0;
        QTest::newRow("many digits") << "20240000000000000000" << 0;
    }
    void todayMark() {
        QFETCH(QString, typed);
        QFETCH(int, marked);
        YearGrid grid = NamedGrid();
        QVERIFY(RedrawYear(grid, typed.toStdString(), WeekOption::First, {2024, 12, 21}));
        QCOMPARE(MarkedCells(grid), marked);
        if (marked) {
            const DayCell &cell = grid.days[CellOf(grid, 12, 21)];
            QVERIFY(cell.bold);
            // 21 December 2024 is a Saturday, so Today must replace the weekend colour.
            QCOMPARE(cell.color, ColorRole::Today);
        }
    }

    // Every year in both week options, redrawn one after another in one grid
    // as the Up key does, against the digest of the layout as first built:
    // a change made for speed must leave every cell as it was.
    void everyYearLaidOutAsBefore() {
        std::ifstream file(PC_YEAR_LAYOUTS);
        QVERIFY2(file, PC_YEAR_LAYOUTS);
        GridDigest digest;
        for (const WeekOption option : {WeekOption::First, WeekOption::Full}) {
            // A new grid for each option but the same one for its 200 years, so leftovers of one
            // year would show in the next. The file follows the same order, First for 1900 to 2099
            // and then Full, 400 lines read in all.
            YearGrid grid = NamedGrid();
            for (int year = 1900; year <= 2099; ++year) {
                RedrawYear(grid, std::to_string(year), option, Date{2024, 2, 29});
                std::string line;
                QVERIFY2(std::getline(file, line), "year_layouts.txt ends early");
                const std::optional<ExpectedLayout> expected = ParseLayout(line);
                QVERIFY2(expected, line.c_str());
                QCOMPARE(expected->option, std::string(option == WeekOption::First ? "First" : "Full"));
                QCOMPARE(expected->year, year);
                if (const std::optional<QString> difference = FirstDifference(grid, *expected))
                    QFAIL(qPrintable(*difference));
                // Added only after the line agreed, so a wrong day or week cell is reported by its
                // number first; a wrong digest at the end then points to something the file does
                // not hold.
                digest.add(grid);
            }
        }
        // The hash covers also what the file leaves out: headings, captions, bold, colours.
        QCOMPARE(digest.value(), std::uint64_t{10661707456361983282ULL});
    }

    void todayMarkCoversEventColourAndSkipsOnFault() {
        YearGrid grid = NamedGrid();
        const Date today{2024, 1, 7};
        // The callback runs on a finished layout, as CellOf must find the day, and before the mark
        // is set. 7 January 2024 is a Sunday coloured National by the callback, and Today must
        // win.
        RedrawYear(grid, "2024", WeekOption::First, today, [](YearGrid &g) {
            g.days[CellOf(g, 1, 7)].color = ColorRole::National;
            return true;
        });
        QCOMPARE(grid.days[CellOf(grid, 1, 7)].color, ColorRole::Today);

        RedrawYear(grid, "2024", WeekOption::First, today, [](YearGrid &g) {
            g.days[CellOf(g, 1, 1)].color = ColorRole::National;
            return false; // a fault of the file ends the redraw
        });
        // What the callback coloured before it returned false stays. The mark set by the first
        // redraw must be gone as well, since the grid is the same one.
        QCOMPARE(grid.days[CellOf(grid, 1, 1)].color, ColorRole::National);
        QCOMPARE(MarkedCells(grid), 0);
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "test_calendar.moc"
