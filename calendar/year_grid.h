#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

// The colours a day cell can carry; the window maps each role to its RGB value.
enum class ColorRole { NormalDay, Saturday, Sunday, National, Personal, Today };

enum class WeekOption { First, Full };

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

inline constexpr const char *kEmptyCell = "00";

struct DayCell {
    std::string text = kEmptyCell;
    bool visible = false;
    bool bold = false;
    ColorRole color = ColorRole::NormalDay;
};

struct WeekCell {
    std::string text = kEmptyCell;
    bool visible = false;
};

struct HeaderCell {
    std::string text;
    bool visible = false;
};

struct MonthFrame {
    std::string caption;
    bool visible = false;
};

// The displayed year as plain state. Day cell k belongs to month k / 42 + 1,
// week column (k % 42) / 7 and weekday row k % 7 (0 = Monday); week cell
// w = 6 * (month - 1) + column covers day cells 7w .. 7w + 6.
struct YearGrid {
    static constexpr int kDayCells = 504;
    static constexpr int kWeekCells = 72;
    static constexpr int kHeaderCells = 42;
    static constexpr int kWeekHeadings = 6;
    static constexpr int kMonths = 12;

    std::array<DayCell, kDayCells> days{};
    std::array<WeekCell, kWeekCells> weeks{};
    std::array<HeaderCell, kHeaderCells> headers{};
    std::array<bool, kWeekHeadings> weekHeadingVisible{};
    std::array<MonthFrame, kMonths> months{};

    // Slot 0 of both tables is never used.
    std::array<std::string, 13> monthNames{};
    std::array<std::string, 8> weekdayNames{};

    std::int16_t weekCounter = 0;
    std::int16_t weekLimit = 0;
};

constexpr int DayCellIndex(int month, int column, int row) { return 42 * (month - 1) + 7 * column + row; }
constexpr int MonthOfDayCell(int k) { return k / 42 + 1; }
constexpr int ColumnOfDayCell(int k) { return (k % 42) / 7; }
constexpr int RowOfDayCell(int k) { return k % 7; }

} // namespace pc
