/*
 * Draws the year page, or one month of it, as lines of text from a filled YearGrid. YearPrintout
 * and MonthPrintout choose the months and captions and leave the rows to PutBand, which places
 * each cell by its column through a Line. Line keeps count of the characters written so far, fills
 * gaps with blanks and ends the line when it is destroyed. Cells the grid marks as hidden are
 * skipped, and the next text still lands in its own column.
 */
#include "cli/year_printout.h"

#include "calendar/year_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace pc {

namespace {

// SGR parameters nearest to the window's colours on a 16-colour terminal.
constexpr const char *kWeekColour = "32";     // (0, 128, 0)
constexpr const char *kSaturdayColour = "34"; // (0, 0, 192)
constexpr const char *kSundayColour = "31";   // (192, 0, 0)

} // namespace

// nullptr means no colour codes at all, so a normal day keeps the terminal's own colour.
const char *RoleColour(ColorRole role) {
    switch (role) {
    case ColorRole::NormalDay: return nullptr;
    case ColorRole::Saturday: return kSaturdayColour;
    case ColorRole::Sunday: return kSundayColour;
    case ColorRole::National: return "91"; // (255, 0, 0)
    case ColorRole::Personal: return "35"; // (192, 0, 192)
    case ColorRole::Today: return "1;93";  // bold, (255, 255, 0)
    }
    return nullptr;
}

namespace {

// Today's colour overrides the cell's own, a holiday's included.
const char *CellColour(const DayCell &cell) { return RoleColour(cell.bold ? ColorRole::Today : cell.color); }

// Characters, not bytes: the names are Cyrillic.
int Width(std::string_view text) {
    int width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

// One line written left to right; blanks only before a text, so no line ends in one.
class Line {
public:
    Line(std::string &out, bool colours) : out_(out), colours_(colours) {}
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;
    // The newline comes from the destructor, so a Line's scope is its row: it must end before the
    // next one starts on the same string.
    ~Line() { out_ += '\n'; }

    void Put(int column, std::string_view text, const char *colour = nullptr) {
        if (text.empty()) return;
        if (column > column_) out_.append(static_cast<std::size_t>(column - column_), ' ');
        const bool coloured = colours_ && colour;
        if (coloured) out_.append("\x1b[").append(colour).append("m");
        out_ += text;
        if (coloured) out_ += "\x1b[0m";
        // Colour codes take no columns, so Width counts the text alone: from 4, putting "ab" at 10
        // leaves 12.
        column_ = std::max(column, column_) + Width(text);
    }
    void PutRight(int endColumn, std::string_view text, const char *colour = nullptr) {
        // endColumn is the first column after the text: with 5, "7" stands at 4 and "17" starts at
        // 3.
        Put(endColumn - Width(text), text, colour);
    }
    void PutCentred(int column, int width, std::string_view text) { Put(column + (width - Width(text)) / 2, text); }

private:
    std::string &out_;
    bool colours_;
    int column_ = 0;
};

constexpr int kRightHeadingColumn = kPrintoutWidth - kHeadingWidth;

const char *HeadingColour(int row) { return row == 5 ? kSaturdayColour : row == 6 ? kSundayColour : nullptr; }

// A month of a band: its index (0-based) and the caption over its block.
struct BandMonth {
    int month;
    std::string_view caption;
};

// The months side by side from block 0: captions, week numbers, the seven
// weekday rows; the headings on the left, and on the right when `right`.
void PutBand(std::string &out, const YearGrid &grid, std::span<const BandMonth> months, bool right, bool colours) {
    {
        Line line(out, colours);
        for (std::size_t j = 0; j < months.size(); ++j)
            line.PutCentred(MonthBlockColumn(int(j)), kMonthBlockWidth, months[j].caption);
    }
    {
        Line line(out, colours);
        // Headings 0 and 1 are the first band's left and right; they stand for whichever band is
        // printed.
        if (grid.weekHeadingVisible[0]) line.Put(0, kWeekCaption, kWeekColour);
        for (std::size_t j = 0; j < months.size(); ++j) {
            for (int c = 0; c < 6; ++c) {
                const WeekCell &week = grid.weeks[6 * months[j].month + c];
                // Three columns a cell, two for digits and a blank: c = 0 ends before column 2 of
                // the block, c = 5 before 17.
                if (week.visible) line.PutRight(MonthBlockColumn(int(j)) + 3 * c + 2, week.text, kWeekColour);
            }
        }
        if (right && grid.weekHeadingVisible[1]) line.Put(kRightHeadingColumn, kWeekCaption, kWeekColour);
    }
    for (int row = 0; row < 7; ++row) {
        Line line(out, colours);
        const HeaderCell &left = grid.headers[row];
        if (left.visible) line.Put(0, left.text, HeadingColour(row));
        for (std::size_t j = 0; j < months.size(); ++j) {
            for (int c = 0; c < 6; ++c) {
                // Days are stored column by column, so a printed row picks every seventh: March
                // (2), column 1, row 3 is 84 + 7 + 3 = 94.
                const DayCell &cell = grid.days[YearGrid::kCellsPerMonth * months[j].month + 7 * c + row];
                if (cell.visible) line.PutRight(MonthBlockColumn(int(j)) + 3 * c + 2, cell.text, CellColour(cell));
            }
        }
        // 7 * 3 + row: the first band on the right.
        const HeaderCell &rightHeading = grid.headers[21 + row];
        if (right && rightHeading.visible) line.Put(kRightHeadingColumn, rightHeading.text, HeadingColour(row));
    }
}

} // namespace

std::string YearPrintout(const YearGrid &grid, std::string_view yearText, bool colours) {
    std::string out;
    out.reserve(colours ? 12000 : 4000);
    Line(out, colours).PutCentred(0, kPrintoutWidth, yearText);
    for (int band = 0; band < YearGrid::kMonths / kMonthsPerBand; ++band) {
        out += '\n';
        std::array<BandMonth, kMonthsPerBand> months;
        for (int j = 0; j < kMonthsPerBand; ++j) {
            const MonthFrame &frame = grid.months[band * kMonthsPerBand + j];
            // An empty caption for a hidden month writes nothing; the view points into grid, which
            // outlives the call.
            months[j] = {band * kMonthsPerBand + j, frame.visible ? std::string_view(frame.caption) : ""};
        }
        PutBand(out, grid, months, true, colours);
    }
    return out;
}

std::string MonthPrintout(const YearGrid &grid, int month, std::string_view yearText, bool colours) {
    std::string out;
    const MonthFrame &frame = grid.months[month - 1];
    // Kept in a local because BandMonth holds just a view of it.
    const std::string caption = frame.visible ? frame.caption + " " + std::string(yearText) : std::string(yearText);
    const BandMonth one[] = {{month - 1, caption}};
    PutBand(out, grid, one, false, colours);
    return out;
}

} // namespace pc
