#pragma once

#include "calendar/year_grid.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string_view>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QTransform;
class QWidget;

namespace pc {

class UserNotifier;

// A year as it goes on paper: the window's grid with its event colours,
// without today's mark (a printed year is for any day).
struct PrintedYear {
    YearGrid grid;
    int year = 0;
    WeekOption option = WeekOption::First;
};

// Lays out the year as the window does, the event days of the file's lines
// coloured (they may be undecoded: only their ASCII counts).
PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::vector<std::string_view> &memoLines);

// The same with memo.ini read afresh; a file that cannot be read gives no colours.
PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::filesystem::path &memoPath);

// The title above the grid: the year, then the week option as the window words it.
QString PrintedTitle(const PrintedYear &year);
QString PrintedSubtitle(const PrintedYear &year);

// Paints the page within the area: title, the three bands of months with
// their week numbers and the weekday names at both sides, the key of
// colours and marks.
void PaintYear(QPainter &painter, const QRectF &area, const PrintedYear &year);

// Where the window's pixels (PageCellBox) stand when the page is painted in
// the area.
QTransform PrintedGridTransform(const QRectF &area);

// One page on the device, as its page layout stands; false when painting
// could not start or finish (a file that cannot be written).
bool PrintYear(QPagedPaintDevice &device, const PrintedYear &year);

// A PDF of one A4 landscape page, made in memory (empty when painting
// failed): the caller writes it where it goes and checks that write.
QByteArray YearPdf(const PrintedYear &year);

// The print dialog for the year (A4 landscape proposed); a failed print is told.
void PrintYearWithDialog(QWidget *parent, UserNotifier &notifier, int year, WeekOption option,
                         const std::filesystem::path &memoPath);

} // namespace pc
