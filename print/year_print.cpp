#include "print/year_print.h"

#include "calendar/calendar.h"
#include "calendar/year_page.h"
#include "events/highlight_events.h"
#include "events/store/event_store.h"
#include "kit/toolkit_translations.h"
#include "kit/ui_font.h"
#include "kit/user_notifier.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <string>

namespace pc {

namespace {

// The page is drawn in the window's own pixels: its month frames, cells and
// headings stand where the window puts them, below a title band, and the
// list of named dates runs in a column beside them. Further pages hold more
// columns of the list in the same pixels.
constexpr double kGridWidth = 688;
constexpr double kTitleHeight = 64;
constexpr double kGridTop = kPageBounds.top; // the window's first band of months
constexpr double kGridBottom = 592;
constexpr double kKeyHeight = 28;
constexpr double kCanvasHeight = kTitleHeight + (kGridBottom - kGridTop) + kKeyHeight;
constexpr double kColumnWidth = 232;
constexpr double kCanvasWidth = kGridWidth + kColumnWidth;
constexpr int kColumnsPerPage = 4;
// A line of the list is a cell of the grid high, so that the marks of
// consecutive days join as they do on the grid.
constexpr double kLineHeight = 16;
constexpr double kNameIndent = 22;
constexpr std::size_t kLinesPerColumn = static_cast<std::size_t>((kCanvasHeight - kTitleHeight) / kLineHeight);

const QColor kWeekColor(0, 128, 0);

// The colour roles on paper: the window's colours, the normal day in black
// as on a light window.
QColor RoleColor(ColorRole role) {
    // A normal day leaves the switch and gets the black at the end, as would a value that is none
    // of the listed roles.
    switch (role) {
    case ColorRole::NormalDay: break;
    case ColorRole::Saturday: return {0, 0, 192};
    case ColorRole::Sunday: return {192, 0, 0};
    case ColorRole::National: return {255, 0, 0};
    case ColorRole::Personal: return {192, 0, 192};
    case ColorRole::Today: return {255, 255, 0};
    }
    return Qt::black;
}

// A cell's text as a label shows it: left-aligned, centred in its height.
void CellText(QPainter &painter, const QRectF &cell, const QString &text) {
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
}

QRectF BoxOf(PageCell kind, int index) {
    const PageBox box = PageCellBox(kind, index);
    return QRectF(box.left, box.top, box.width, box.height);
}

// A day number as the grid shows it, in its colour, a holiday framed and a
// personal date underlined: in grey, the colours of holidays, personal dates
// and Sundays come out alike, the marks do not.
void PaintDayNumber(QPainter &painter, const QRectF &cell, const QString &text, const QColor &color,
                    std::uint8_t events) {
    painter.setPen(color);
    CellText(painter, cell, text);
    if (events & kNationalEvent) {
        // A grid step square around the left-aligned number: the frames of
        // neighbouring days share their sides.
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(cell.left() - 2, cell.top() + 0.5, 16, 16));
    }
    if (events & kPersonalEvent) {
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(text);
        painter.setPen(QPen(color, 1.2));
        painter.drawLine(QPointF(cell.left(), cell.top() + 14.3), QPointF(cell.left() + width, cell.top() + 14.3));
    }
}

void PaintMonth(QPainter &painter, const PrintedYear &year, int month0) {
    const YearGrid &grid = year.grid;
    const QRectF frame = BoxOf(PageCell::Month, month0);
    const QString caption = QString::fromStdString(grid.months[month0].caption);
    painter.setFont(UiFont(true));
    const QFontMetricsF metrics(painter.font());
    // The frame's line runs through the caption's middle, broken under it.
    const double captionMiddle = frame.top() + metrics.height() / 2;
    const QRectF captionBox(frame.left() + 8, frame.top(), metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.setPen(QPen(QColor(160, 160, 160), 0.8));
    painter.drawLine(QPointF(frame.left(), captionMiddle), QPointF(captionBox.left(), captionMiddle));
    painter.drawLine(QPointF(captionBox.right(), captionMiddle), QPointF(frame.right(), captionMiddle));
    painter.drawLine(QPointF(frame.left(), captionMiddle), frame.bottomLeft());
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(QPointF(frame.right(), captionMiddle), frame.bottomRight());
    painter.setPen(Qt::black);
    painter.drawText(captionBox.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);

    painter.setFont(UiFont(false));
    painter.setPen(kWeekColor);
    for (int c = 0; c < 6; ++c) {
        const WeekCell &week = grid.weeks[6 * month0 + c];
        if (week.visible) CellText(painter, BoxOf(PageCell::Week, 6 * month0 + c), QString::fromStdString(week.text));
    }
    for (int p = 0; p < YearGrid::kCellsPerMonth; ++p) {
        const DayCell &cell = grid.days[YearGrid::kCellsPerMonth * month0 + p];
        if (!cell.visible) continue;
        painter.setFont(UiFont(cell.bold));
        PaintDayNumber(painter, BoxOf(PageCell::Day, YearGrid::kCellsPerMonth * month0 + p),
                       QString::fromStdString(cell.text), RoleColor(cell.color), cell.events);
    }
}

void PaintKey(QPainter &painter, double top) {
    struct Entry {
        ColorRole role;
        std::uint8_t events;
        QString text;
    };
    const Entry entries[] = {
        {ColorRole::National, kNationalEvent, QStringLiteral("праздник")},
        {ColorRole::Personal, kPersonalEvent, QStringLiteral("памятная дата")},
        {ColorRole::Saturday, 0, QStringLiteral("суббота")},
        {ColorRole::Sunday, 0, QStringLiteral("воскресенье")},
    };
    // Each entry shows a day as the grid marks it, then what it means.
    const QString sample = QStringLiteral("12");
    constexpr double kSampleWidth = 22, kGap = 24;
    painter.setFont(UiFont(false));
    const QFontMetricsF metrics(painter.font());
    double width = 0;
    for (const Entry &entry : entries) width += kSampleWidth + metrics.horizontalAdvance(entry.text) + kGap;
    double x = (kGridWidth - width) / 2;
    for (const Entry &entry : entries) {
        PaintDayNumber(painter, QRectF(x + 2, top + 5, 17, 17), sample, RoleColor(entry.role), entry.events);
        painter.setPen(Qt::black);
        const double textWidth = metrics.horizontalAdvance(entry.text);
        painter.drawText(QRectF(x + kSampleWidth, top + 5, textWidth + 2, 17), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.text);
        x += kSampleWidth + textWidth + kGap;
    }
}

// A line of the list: a month's heading (entry < 0, month > 0), a named date
// (its index in the year's dates) or the gap before a month (both unset).
struct ListLine {
    int month = 0;
    int entry = -1;
};
using ListColumn = std::vector<ListLine>;

// The list in columns, as a wall calendar prints it: each month under its
// heading, a gap between months, a heading never alone at a column's foot,
// and repeated at the top of a column that goes on with its month.
std::vector<ListColumn> ListColumns(const std::vector<NamedDate> &dates) {
    std::vector<ListColumn> columns(1);
    int month = 0;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const int m = dates[i].date.month;
        const bool newMonth = m != month;
        const std::size_t needed = !newMonth ? 1 : columns.back().empty() ? 2 : 3;
        if (!columns.back().empty() && columns.back().size() + needed > kLinesPerColumn) columns.emplace_back();
        ListColumn &column = columns.back();
        if (newMonth && !column.empty()) column.push_back({});
        if (newMonth || column.empty()) column.push_back({m, -1});
        column.push_back({m, static_cast<int>(i)});
        month = m;
    }
    return columns;
}

void PaintListColumn(QPainter &painter, const PrintedYear &year, const ListColumn &column, double left) {
    double top = kTitleHeight;
    for (const ListLine &line : column) {
        const QRectF row(left, top, kColumnWidth - 8, 17);
        top += kLineHeight;
        if (line.month == 0) continue;
        if (line.entry < 0) {
            painter.setFont(UiFont(true));
            painter.setPen(Qt::black);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(year.grid.monthNames[line.month]));
            continue;
        }
        const NamedDate &named = year.dates[line.entry];
        const bool holiday = IsHoliday(named.kind);
        painter.setFont(UiFont(false));
        PaintDayNumber(painter, QRectF(row.left() + 2, row.top(), 17, 17), QString::number(named.date.day),
                       RoleColor(holiday ? ColorRole::National : ColorRole::Personal),
                       holiday ? kNationalEvent : kPersonalEvent);
        // A name too long for the column ends in an ellipsis.
        const QRectF nameBox = row.adjusted(kNameIndent, 0, 0, 0);
        const QString name = QFontMetricsF(painter.font())
                                 .elidedText(QString::fromStdString(named.text), Qt::ElideRight, nameBox.width());
        painter.setPen(Qt::black);
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    }
}

void PaintTitle(QPainter &painter, double width, const PrintedYear &year) {
    QFont titleFont = UiFont(true);
    titleFont.setPixelSize(26);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, width, 36), Qt::AlignCenter, PrintedTitle(year));
}

QTransform CanvasTransform(const QRectF &area) {
    const double scale = std::min(area.width() / kCanvasWidth, area.height() / kCanvasHeight);
    QTransform transform;
    transform.translate(area.center().x(), area.center().y());
    transform.scale(scale, scale);
    transform.translate(-kCanvasWidth / 2, -kCanvasHeight / 2);
    return transform;
}

void PaintGrid(QPainter &painter, const PrintedYear &year) {
    PaintTitle(painter, kGridWidth, year);
    painter.setFont(UiFont(false));
    painter.drawText(QRectF(0, 36, kGridWidth, 20), Qt::AlignCenter, PrintedSubtitle(year).trimmed());

    painter.save();
    // From here the window's coordinates, its first band at the title's foot.
    painter.translate(0, kTitleHeight - kGridTop);
    const YearGrid &grid = year.grid;
    for (int m = 0; m < YearGrid::kMonths; ++m)
        if (grid.months[m].visible) PaintMonth(painter, year, m);
    painter.setFont(UiFont(false));
    for (int i = 0; i < YearGrid::kHeaderCells; ++i) {
        if (!grid.headers[i].visible) continue;
        const int r = i % 7;
        painter.setPen(r == 5   ? RoleColor(ColorRole::Saturday)
                       : r == 6 ? RoleColor(ColorRole::Sunday)
                                : QColor(Qt::black));
        CellText(painter, BoxOf(PageCell::WeekdayHeading, i), QString::fromStdString(grid.headers[i].text));
    }
    painter.setPen(kWeekColor);
    for (int i = 0; i < YearGrid::kWeekHeadings; ++i)
        if (grid.weekHeadingVisible[i])
            CellText(painter, BoxOf(PageCell::WeekHeading, i), QString::fromUtf8(kWeekCaption));
    PaintKey(painter, kGridBottom);
    painter.restore();
}

} // namespace

PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::vector<std::string_view> &memoLines) {
    PrintedYear printed;
    printed.year = std::clamp(year, kFirstYear, kLastYear);
    printed.option = option;
    FillNameTables(printed.grid);
    // No day is today: the year of a date of year 0 is never the one shown.
    RedrawYear(printed.grid, std::to_string(printed.year), option, Date{},
               [&memoLines](YearGrid &grid) { return HighlightEvents(grid, memoLines); });
    const int days = static_cast<int>(DayNumber(printed.year + 1, 1, 1) - DayNumber(printed.year, 1, 1));
    printed.dates = NamedDatesBetween(memoLines, Date{printed.year, 1, 1}, days);
    return printed;
}

PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::filesystem::path &memoPath) {
    const EventFile content = EventStore(memoPath).ReadTexts();
    return LayOutPrintedYear(year, option, content.Lines());
}

QString PrintedTitle(const PrintedYear &year) { return QString::number(year.year); }

QString PrintedSubtitle(const PrintedYear &year) {
    // The captions of the window's two option buttons.
    return year.option == WeekOption::First ? QStringLiteral("Недели считаются с первой")
                                            : QStringLiteral("Недели считаются с первой целой ");
}

int PrintedPageCount(const PrintedYear &year) {
    const int columns = static_cast<int>(ListColumns(year.dates).size());
    return 1 + (columns - 1 + kColumnsPerPage - 1) / kColumnsPerPage;
}

QTransform PrintedGridTransform(const QRectF &area) {
    QTransform transform = CanvasTransform(area);
    transform.translate(0, kTitleHeight - kGridTop);
    return transform;
}

void PaintYearPage(QPainter &painter, const QRectF &area, const PrintedYear &year, int page) {
    painter.save();
    painter.setWorldTransform(CanvasTransform(area), true);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<ListColumn> columns = ListColumns(year.dates);
    if (page == 0) {
        PaintGrid(painter, year);
        PaintListColumn(painter, year, columns.front(), kGridWidth + 8);
    } else {
        PaintTitle(painter, kCanvasWidth, year);
        const std::size_t first = 1 + static_cast<std::size_t>(page - 1) * kColumnsPerPage;
        for (std::size_t c = first; c < columns.size() && c < first + kColumnsPerPage; ++c)
            PaintListColumn(painter, year, columns[c], 8 + kColumnWidth * static_cast<double>(c - first));
    }
    painter.restore();
}

bool PrintYear(QPagedPaintDevice &device, const PrintedYear &year, int firstPage, int lastPage) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const int pages = PrintedPageCount(year);
    firstPage = std::max(firstPage, 0);
    lastPage = lastPage < 0 ? pages - 1 : std::min(lastPage, pages - 1);
    for (int page = firstPage; page <= lastPage; ++page) {
        if (page > firstPage && !device.newPage()) {
            painter.end();
            return false;
        }
        // The painter's origin is the corner of the area inside the margins.
        PaintYearPage(painter, QRectF(0, 0, device.width(), device.height()), year, page);
    }
    return painter.end();
}

QByteArray YearPdf(const PrintedYear &year) {
    // QPdfWriter on a file reports no failed write, not even a full disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("perpetual-calendar"));
        writer.setTitle(PrintedTitle(year));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        if (!PrintYear(writer, year)) return {};
    }
    return buffer.data();
}

void PrintYearWithDialog(QWidget *parent, UserNotifier &notifier, int year, WeekOption option,
                         const std::filesystem::path &memoPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    printer.setDocName(QString::number(year));
    // Laid out first: the dialog offers a range of its pages.
    const PrintedYear printed = LayOutPrintedYear(year, option, memoPath);
    LoadToolkitTranslations();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, PrintedPageCount(printed));
    if (dialog.exec() != QDialog::Accepted) return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (!PrintYear(printer, printed, range ? printer.fromPage() - 1 : 0, range ? printer.toPage() - 1 : -1))
        notifier.Tell(QStringLiteral("Не удалось напечатать календарь на %1 год.").arg(year), QStringLiteral("Ошибка!"),
                      parent);
}

} // namespace pc
