#pragma once

#include "calendar/year_grid.h"
#include "events/named_dates.h"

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
// without today's mark (a printed year is for any day), and the list of the
// year's named dates beside it.
struct PrintedYear {
    YearGrid grid;
    int year = 0;
    WeekOption option = WeekOption::First;
    std::vector<NamedDate> dates;
};

// Lays out the year as the window does, the event days of the file's lines
// coloured, and lists the dates they name. The lines are decoded (UTF-8, as
// ReadTexts gives them): the list shows the names.
PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::vector<std::string_view> &memoLines);

// The same with memo.ini read afresh; a file that cannot be read gives no colours.
PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::filesystem::path &memoPath);

// The title above the grid: the year, then the week option as the window words it.
QString PrintedTitle(const PrintedYear &year);
QString PrintedSubtitle(const PrintedYear &year);

// How many pages the year takes: the grid with the start of the list, and
// as many more as the rest of the list needs.
int PrintedPageCount(const PrintedYear &year);

// Paints one page within the area. Page 0: the title, the three bands of
// months with their week numbers and the weekday names at both sides, the
// key of colours and marks, and the list's first column beside them; every
// later page: the title and further columns of the list.
void PaintYearPage(QPainter &painter, const QRectF &area, const PrintedYear &year, int page);

// Where the window's pixels (PageCellBox) stand when page 0 is painted in
// the area.
QTransform PrintedGridTransform(const QRectF &area);

// The pages from firstPage to lastPage (counted from 0; -1: to the end) on
// the device, as its page layout stands; false when painting could not
// start or finish (a file that cannot be written).
bool PrintYear(QPagedPaintDevice &device, const PrintedYear &year, int firstPage = 0, int lastPage = -1);

// A PDF of A4 landscape pages, made in memory (empty when painting failed):
// the caller writes it where it goes and checks that write.
QByteArray YearPdf(const PrintedYear &year);

// The print dialog for the year (A4 landscape proposed); a failed print is told.
void PrintYearWithDialog(QWidget *parent, UserNotifier &notifier, int year, WeekOption option,
                         const std::filesystem::path &memoPath);

} // namespace pc
