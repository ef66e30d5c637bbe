/*
 * Computes the fixed box of each page cell from its kind and zero-based index, with months laid
 * out four across and three down.
 */
#include "calendar/year_page.h"

namespace pc {

namespace {

constexpr int kCell = 17;
constexpr int kHeadingWidth = 81;

struct Corner {
    int left;
    int top;
};

constexpr Corner MonthCorner(int month) { return {104 + 120 * (month % 4), 88 + 168 * (month / 4)}; }

// Indexed by the value of PageCell, so the order must follow that enum.
constexpr int kCounts[] = {12, 72, 504, 42, 6};

} // namespace

int PageCellCount(PageCell kind) { return kCounts[static_cast<int>(kind)]; }

PageBox PageCellBox(PageCell kind, int i) {
    switch (kind) {
    case PageCell::Month: return {MonthCorner(i).left, MonthCorner(i).top, 113, 161};
    case PageCell::Week: {
        const Corner corner = MonthCorner(i / 6);
        return {corner.left + 8 + 16 * (i % 6), corner.top + 16, kCell, kCell};
    }
    case PageCell::Day: {
        const Corner corner = MonthCorner(i / 42);
        const int p = i % 42;
        // Columns are weeks and rows weekdays: cell 100 is month 2, p = 16, so its corner is (384,
        // 160).
        return {corner.left + 8 + 16 * (p / 7), corner.top + 40 + 16 * (p % 7), kCell, kCell};
    }
    case PageCell::WeekdayHeading: {
        const int g = i / 7, r = i % 7;
        // Groups 0 to 2 run down the left side, 3 to 5 down the right; week headings alternate
        // sides instead.
        return {g < 3 ? 16 : 592, 128 + 168 * (g % 3) + 16 * r, kHeadingWidth, kCell};
    }
    case PageCell::WeekHeading: return {i % 2 == 0 ? 16 : 592, 104 + 168 * (i / 2), kHeadingWidth, kCell};
    }
    return {};
}

} // namespace pc
