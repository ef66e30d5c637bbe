#include "calendar/calendar.h"

#include "calendar/number_text.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace pc {

namespace {

// "Феараль" is how the window has always spelt February: kept on purpose.
// Aligned by hand: the formatter counts bytes, not Cyrillic letters.
// clang-format off
constexpr std::array<const char *, 13> kMonthNames = {
    "",     "Январь", "Феараль",  "Март",    "Апрель", "Май",    "Июнь",
    "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь",
};
// clang-format on

constexpr std::array<const char *, 8> kWeekdayNames = {
    "", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье",
};

bool IsEmpty(const std::string &text) { return text == kEmptyCell; }

// Cell texts are one or two characters, written in place: a cell keeps its
// storage across redraws instead of getting a new string each time.
void SetShortText(std::string &text, char first, char second, std::size_t length) {
    if (text.size() != length) text.resize(length);
    text[0] = first;
    if (length == 2) text[1] = second;
}

void SetEmpty(std::string &text) { SetShortText(text, '0', '0', 2); }

// The text std::to_string would give.
void SetNumber(std::string &text, int number) {
    if (number >= 0 && number < 10)
        SetShortText(text, static_cast<char>('0' + number), '\0', 1);
    else if (number >= 10 && number < 100)
        SetShortText(text, static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10), 2);
    else
        text = std::to_string(number);
}

// Names are copied only when they differ, which after the first redraw they never do.
void SetName(std::string &text, const std::string &name) {
    if (text != name) text = name;
}

// The last column of December that holds days: December always fills at least five.
int LastDecemberColumn(const YearGrid &grid) { return IsEmpty(grid.weeks[71].text) ? 70 : 71; }

int WeekNumber(const YearGrid &grid, int weekCell) {
    return static_cast<int>(*ParseWholeNumber(grid.weeks[weekCell].text));
}

} // namespace

Date DateOfDayNumber(long long number) {
    const long long z = number + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

int LaidOutDay(std::string_view text) {
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') return text[0] - '0';
    if (text.size() == 2 && text[0] >= '1' && text[0] <= '3' && text[1] >= '0' && text[1] <= '9') {
        const int day = 10 * (text[0] - '0') + (text[1] - '0');
        return day <= 31 ? day : 0;
    }
    return 0;
}

double FlooredRemainder(double dividend, double divisor) { return dividend - std::floor(dividend / divisor) * divisor; }

void FillNameTables(YearGrid &grid) {
    for (int m = 1; m <= 12; ++m) grid.monthNames[m] = kMonthNames[m];
    for (int d = 1; d <= 7; ++d) grid.weekdayNames[d] = kWeekdayNames[d];
}

void LayOutYear(YearGrid &grid, int year) {
    grid.year = static_cast<std::int16_t>(year);
    for (int k = 0; k < YearGrid::kHeaderCells; ++k) {
        SetName(grid.headers[k].text, grid.weekdayNames[k % 7 + 1]);
        grid.headers[k].visible = true;
    }
    grid.weekHeadingVisible.fill(true);

    // The day each cell shows, 0 for none, found first and then written to
    // the cells in one pass.
    std::array<std::uint8_t, YearGrid::kDayCells> dayOf{};
    const int yearInCentury = static_cast<int>(FlooredRemainder(year, 100));
    const bool leap = IsLeapYear(year);
    const int centuryShift = 2 / (year / 1000);
    for (int m = 1; m <= 12; ++m) {
        SetName(grid.months[m - 1].caption, grid.monthNames[m]);
        grid.months[m - 1].visible = true;
        // The weekday row of the 1st of month m, 0 = Monday: the days counted
        // from a fixed Monday, modulo 7, the years as Int(yearInCentury * 365.25)
        // and the months as Int(m * 30.56), in whole numbers, set right for
        // January and February (a leap year or not) and by centuryShift, 2
        // before 2000 and 1 from then on.
        const int janFebShift = m <= 2 ? (leap ? 1 : 2) : 0;
        const int days = yearInCentury * 36525 / 100 + m * 3056 / 100 + janFebShift + 1 + centuryShift;
        const int firstRow = static_cast<int>(FlooredRemainder(days, 7));
        const int length = DaysInMonth(year, m);
        for (int d = 1; d <= length; ++d)
            dayOf[YearGrid::kCellsPerMonth * (m - 1) + firstRow + (d - 1)] = static_cast<std::uint8_t>(d);
    }
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        DayCell &cell = grid.days[k];
        if (dayOf[k] != 0)
            SetNumber(cell.text, dayOf[k]);
        else
            SetEmpty(cell.text);
        cell.visible = dayOf[k] != 0;
        cell.bold = false;
        cell.events = 0;
        cell.color = (k + 1) % 7 == 0   ? ColorRole::Sunday
                     : (k + 2) % 7 == 0 ? ColorRole::Saturday
                                        : ColorRole::NormalDay;
    }

    for (int w = 0; w < YearGrid::kWeekCells; ++w) {
        const int k = 7 * w;
        if (dayOf[k] != 0) ++grid.weekCounter;
        if (grid.weekCounter > grid.weekLimit) grid.weekCounter = 1;
        WeekCell &week = grid.weeks[w];
        week.visible = dayOf[k] != 0 || dayOf[k + 6] != 0;
        if (week.visible)
            SetNumber(week.text, grid.weekCounter);
        else
            SetEmpty(week.text);
    }

    // December continues the year's count where the counter started again:
    // a 1 in the last column, or 1 and 2 in a year of 54 counted weeks.
    const int last = LastDecemberColumn(grid);
    for (int w = 67; w <= last; ++w) {
        const int previous = WeekNumber(grid, w - 1);
        if (WeekNumber(grid, w) < previous) SetNumber(grid.weeks[w].text, previous + 1);
    }
}

std::optional<int> ClampedYear(std::string_view yearText) {
    const std::optional<long long> year = ParseClampedWholeNumber(yearText, kFirstYear, kLastYear);
    if (!year) return std::nullopt;
    return static_cast<int>(*year);
}

std::optional<std::string> RedrawYear(YearGrid &grid, std::string_view yearText, WeekOption option, const Date &today,
                                      const Highlighter &highlight) {
    const std::optional<int> clamped = ClampedYear(yearText);
    if (!clamped) return std::nullopt;
    const int year = *clamped;
    // A year within the range keeps its text as typed, blanks and leading
    // zeros included; any other is written as the year it was clamped to.
    const std::string text = ParseWholeNumber(yearText) == year ? std::string(yearText) : std::to_string(year);

    LayOutYear(grid, year - 1);
    grid.weekCounter = IsEmpty(grid.days[0].text) ? 1 : 0;
    grid.weekLimit = 54;
    LayOutYear(grid, year - 1);
    const int lastWeek = WeekNumber(grid, LastDecemberColumn(grid));
    grid.weekLimit = static_cast<std::int16_t>(IsEmpty(grid.days[0].text) ? lastWeek - 1 : lastWeek);
    if (option == WeekOption::First)
        ++grid.weekCounter;
    else
        grid.weekCounter = grid.weekLimit;
    LayOutYear(grid, year);

    if (highlight && !highlight(grid)) return text;

    if (text == std::to_string(today.year)) {
        const std::string day = std::to_string(today.day);
        const int first = YearGrid::kCellsPerMonth * (today.month - 1);
        for (int k = first; k < first + YearGrid::kCellsPerMonth && k >= 0 && k < YearGrid::kDayCells; ++k) {
            if (grid.days[k].text == day) {
                grid.days[k].bold = true;
                grid.days[k].color = ColorRole::Today;
            }
        }
    }
    return text;
}

} // namespace pc
