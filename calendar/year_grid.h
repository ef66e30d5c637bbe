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
    bool operator==(const Date &) const = default;
};

inline constexpr const char *kEmptyCell = "00";

// The kinds of event a day cell carries, whatever colour wins on it.
inline constexpr std::uint8_t kNationalEvent = 1;
inline constexpr std::uint8_t kPersonalEvent = 2;

struct DayCell {
    std::string text = kEmptyCell;
    bool visible = false;
    bool bold = false;
    ColorRole color = ColorRole::NormalDay;
    std::uint8_t events = 0; // kNationalEvent | kPersonalEvent
    bool operator==(const DayCell &) const = default;
};

struct WeekCell {
    std::string text = kEmptyCell;
    bool visible = false;
    bool operator==(const WeekCell &) const = default;
};

struct HeaderCell {
    std::string text;
    bool visible = false;
    bool operator==(const HeaderCell &) const = default;
};

struct MonthFrame {
    std::string caption;
    bool visible = false;
    bool operator==(const MonthFrame &) const = default;
};

// The displayed year as plain state. Each month has kCellsPerMonth day
// cells; day cell k belongs to month k / kCellsPerMonth + 1, week column
// (k % kCellsPerMonth) / 7 and weekday row k % 7 (0 = Monday); week cell
// w = 6 * (month - 1) + column covers day cells 7w .. 7w + 6.
struct YearGrid {
    static constexpr int kMonths = 12;
    // 6 week columns of 7 weekdays.
    static constexpr int kCellsPerMonth = 42;
    static constexpr int kDayCells = kMonths * kCellsPerMonth;
    static constexpr int kWeekCells = 72;
    static constexpr int kHeaderCells = 42;
    static constexpr int kWeekHeadings = 6;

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
    // The year last laid out (0: none): the dates that happen in one year
    // only, or move from year to year, are coloured by it.
    std::int16_t year = 0;

    bool operator==(const YearGrid &) const = default;
};

constexpr int MonthOfDayCell(int cell) { return cell / YearGrid::kCellsPerMonth + 1; }
constexpr int RowOfDayCell(int cell) { return cell % 7; }

} // namespace pc
