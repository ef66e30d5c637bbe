#include "calendar/calendar.h"

#include "calendar/number_text.h"

#include <cmath>

namespace pc {

namespace {

constexpr std::array<const char *, 13> kMonthNames = {
    "",     "Январь", "Феараль",  "Март",    "Апрель", "Май",    "Июнь",
    "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь",
};

constexpr std::array<const char *, 8> kWeekdayNames = {
    "", "Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье",
};

bool IsEmpty(const std::string &text) { return text == kEmptyCell; }

// The last column of December that holds days: December always fills at least five.
int LastDecemberColumn(const YearGrid &grid) { return IsEmpty(grid.weeks[71].text) ? 70 : 71; }

int WeekNumber(const YearGrid &grid, int w) { return static_cast<int>(*ParseWholeNumber(grid.weeks[w].text)); }

} // namespace

double FMOD(double A, double B) { return A - std::floor(A / B) * B; }

void FillNameTables(YearGrid &grid) {
    for (int m = 1; m <= 12; ++m) grid.monthNames[m] = kMonthNames[m];
    for (int d = 1; d <= 7; ++d) grid.weekdayNames[d] = kWeekdayNames[d];
}

void Calendar(YearGrid &grid, int j) {
    for (WeekCell &w : grid.weeks) w = WeekCell{};
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        DayCell &cell = grid.days[k];
        cell = DayCell{};
        if ((k + 2) % 7 == 0) cell.color = ColorRole::Saturday;
        if ((k + 1) % 7 == 0) cell.color = ColorRole::Sunday;
    }
    for (int k = 0; k < YearGrid::kHeaderCells; ++k) grid.headers[k] = {grid.weekdayNames[k % 7 + 1], true};
    grid.weekHeadingVisible.fill(true);

    const int century = static_cast<int>(std::floor(j / 100.0));
    const int yy = static_cast<int>(FMOD(j, 100));
    const int leapCorr = (yy == 0 ? FMOD(century, 4) == 0 : FMOD(yy, 4) == 0) ? 1 : 2;
    const int t = 2 / (j / 1000);
    for (int m = 1; m <= 12; ++m) {
        grid.months[m - 1] = {grid.monthNames[m], true};
        const int corr = m <= 2 ? leapCorr : 0;
        // Int(yy * 365.25) and Int(m * 30.56), in whole numbers.
        const int v = yy * 36525 / 100 + m * 3056 / 100 + corr + 1 + t;
        const int s = static_cast<int>(FMOD(v, 7)) + 1;
        static constexpr int kLength[12] = {31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int length = m == 2 ? (leapCorr == 1 ? 29 : 28) : kLength[m - 1];
        for (int d = 1; d <= length; ++d) {
            DayCell &cell = grid.days[42 * (m - 1) + (s - 1) + (d - 1)];
            cell.text = std::to_string(d);
            cell.visible = true;
        }
    }

    for (int w = 0; w < YearGrid::kWeekCells; ++w) {
        const int k = 7 * w;
        if (!IsEmpty(grid.days[k].text)) ++grid.weekCounter;
        if (grid.weekCounter > grid.weekLimit) grid.weekCounter = 1;
        if (!IsEmpty(grid.days[k].text) || !IsEmpty(grid.days[k + 6].text))
            grid.weeks[w] = {std::to_string(grid.weekCounter), true};
    }

    // December continues the year's count where the counter started again:
    // a 1 in the last column, or 1 and 2 in a year of 54 counted weeks.
    const int last = LastDecemberColumn(grid);
    for (int w = 67; w <= last; ++w) {
        const int previous = WeekNumber(grid, w - 1);
        if (WeekNumber(grid, w) < previous) grid.weeks[w].text = std::to_string(previous + 1);
    }
}

std::optional<std::string> ShowYear(YearGrid &grid, std::string_view yearText, WeekOption option,
                                    const Date &today, const Highlighter &highlight) {
    const std::optional<long long> typed = ParseWholeNumber(yearText);
    if (!typed) return std::nullopt;
    std::string text(yearText);
    if (*typed < 1900) text = "1900";
    if (*ParseWholeNumber(text) > 2099) text = "2099";
    const int year = static_cast<int>(*ParseWholeNumber(text));

    Calendar(grid, year - 1);
    grid.weekCounter = IsEmpty(grid.days[0].text) ? 1 : 0;
    grid.weekLimit = 54;
    Calendar(grid, year - 1);
    const int lastWeek = WeekNumber(grid, LastDecemberColumn(grid));
    grid.weekLimit = static_cast<std::int16_t>(IsEmpty(grid.days[0].text) ? lastWeek - 1 : lastWeek);
    if (option == WeekOption::First)
        ++grid.weekCounter;
    else
        grid.weekCounter = grid.weekLimit;
    Calendar(grid, year);

    if (highlight && !highlight(grid)) return text;

    if (text == std::to_string(today.year)) {
        const std::string day = std::to_string(today.day);
        for (int k = 42 * (today.month - 1); k < 42 * today.month && k >= 0 && k < YearGrid::kDayCells; ++k) {
            if (grid.days[k].text == day) {
                grid.days[k].bold = true;
                grid.days[k].color = ColorRole::Today;
            }
        }
    }
    return text;
}

} // namespace pc
