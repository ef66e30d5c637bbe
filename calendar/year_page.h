#pragma once

namespace pc {

// The cells of the year page: the month frames, the week numbers above each
// month's columns, the day cells, the weekday headings beside every band and
// the "Неделя" headings. Indexes as in YearGrid: month m, week cell
// 6 * m + column, day cell 42 * m + 7 * column + row, heading 7 * band-side
// + row (bands 0..2 on the left, 3..5 on the right), week heading 2 * band +
// side.
enum class PageCell { Month, Week, Day, WeekdayHeading, WeekHeading };

struct PageBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PageBox &) const = default;
};

// How many cells of a kind the page has.
int PageCellCount(PageCell kind);

// Where a cell stands, in pixels of the main window's client area; the
// window, its screen readers' objects and the printout all place cells so.
PageBox PageCellBox(PageCell kind, int index);

// The box around every cell of the page.
inline constexpr PageBox kPageBounds{16, 88, 657, 497};

// The text of the week headings.
inline constexpr const char *kWeekCaption = "Неделя";

} // namespace pc
