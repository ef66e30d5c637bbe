#include "print/year_print.h"

#include "calendar/calendar.h"
#include "calendar/year_page.h"
#include "events/store/event_store.h"
#include "events/highlight_events.h"
#include "kit/ui_font.h"
#include "kit/toolkit_translations.h"
#include "kit/user_notifier.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <string>

namespace pc {

namespace {

// The page is drawn in the window's own pixels: its month frames, cells and
// headings stand where the window puts them, below a title band.
constexpr double kCanvasWidth = 688;
constexpr double kTitleHeight = 64;
constexpr double kGridTop = kPageBounds.top; // the window's first band of months
constexpr double kGridBottom = 592;
constexpr double kKeyHeight = 28;
constexpr double kCanvasHeight = kTitleHeight + (kGridBottom - kGridTop) + kKeyHeight;

const QColor kWeekColor(0, 128, 0);

// The colour roles on paper: the window's colours, the normal day in black
// as on a light window.
QColor RoleColor(ColorRole role) {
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
        painter.setPen(RoleColor(cell.color));
        CellText(painter, BoxOf(PageCell::Day, YearGrid::kCellsPerMonth * month0 + p),
                 QString::fromStdString(cell.text));
    }
}

void PaintKey(QPainter &painter, double top) {
    struct Entry {
        ColorRole role;
        QString text;
    };
    const Entry entries[] = {
        {ColorRole::National, QStringLiteral("праздник")},
        {ColorRole::Personal, QStringLiteral("памятная дата")},
        {ColorRole::Saturday, QStringLiteral("суббота")},
        {ColorRole::Sunday, QStringLiteral("воскресенье")},
    };
    painter.setFont(UiFont(false));
    const QFontMetricsF metrics(painter.font());
    double width = 0;
    for (const Entry &entry : entries) width += 14 + metrics.horizontalAdvance(entry.text) + 24;
    double x = (kCanvasWidth - width) / 2;
    for (const Entry &entry : entries) {
        painter.fillRect(QRectF(x, top + 9, 10, 10), RoleColor(entry.role));
        painter.setPen(Qt::black);
        const double textWidth = metrics.horizontalAdvance(entry.text);
        painter.drawText(QRectF(x + 14, top, textWidth + 2, 28), Qt::AlignLeft | Qt::AlignVCenter, entry.text);
        x += 14 + textWidth + 24;
    }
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
    return printed;
}

PrintedYear LayOutPrintedYear(int year, WeekOption option, const std::filesystem::path &memoPath) {
    const EventFile content = EventStore(memoPath).ReadFields();
    return LayOutPrintedYear(year, option, content.Lines());
}

QString PrintedTitle(const PrintedYear &year) { return QString::number(year.year); }

QString PrintedSubtitle(const PrintedYear &year) {
    // The captions of the window's two option buttons.
    return year.option == WeekOption::First ? QStringLiteral("Недели считаются с первой")
                                            : QStringLiteral("Недели считаются с первой целой ");
}

void PaintYear(QPainter &painter, const QRectF &area, const PrintedYear &year) {
    painter.save();
    const double scale = std::min(area.width() / kCanvasWidth, area.height() / kCanvasHeight);
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.translate(-kCanvasWidth / 2, -kCanvasHeight / 2);
    painter.setRenderHint(QPainter::Antialiasing);

    QFont titleFont = UiFont(true);
    titleFont.setPixelSize(26);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, kCanvasWidth, 36), Qt::AlignCenter, PrintedTitle(year));
    painter.setFont(UiFont(false));
    painter.drawText(QRectF(0, 36, kCanvasWidth, 20), Qt::AlignCenter, PrintedSubtitle(year).trimmed());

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

bool PrintYear(QPagedPaintDevice &device, const PrintedYear &year) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The painter's origin is the corner of the area inside the margins.
    PaintYear(painter, QRectF(0, 0, device.width(), device.height()), year);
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
    LoadToolkitTranslations();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PrintYear(printer, LayOutPrintedYear(year, option, memoPath)))
        notifier.Tell(QStringLiteral("Не удалось напечатать календарь на %1 год.").arg(year), QStringLiteral("Ошибка!"),
                      parent);
}

} // namespace pc
