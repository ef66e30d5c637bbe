/*
 * Paints a year of twelve month frames with their week numbers, days and headings inside one
 * widget, and answers mouse, keyboard and screen readers for cells that are not widgets
 * themselves. Cell geometry comes from the shared page plan, and cell state sits in one Item array
 * per kind. The setters compare, store, then call Changed, which schedules the repaint and tells
 * screen readers; paintEvent later draws from the stored Items. Clicks and the Enter or Space key
 * meet in ActivateDay, which calls the day click handler. The keyboard mark is kept as a month and
 * a day number, and FocusedDay turns it into a cell each time.
 */
#include "app/year_view.h"

#include "app/year_view_accessible.h"
#include "calendar/year_page.h"
#include "kit/ui_font.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>

namespace pc {

namespace {

// The page's plan, in the window's client area.
QRect PlanRect(YearView::Kind kind, int i) {
    // The cast carries the number over unchanged, so Kind and PageCell must list their cells in
    // the same order.
    const PageBox box = PageCellBox(static_cast<PageCell>(kind), i);
    return {box.left, box.top, box.width, box.height};
}

constexpr QRect kPlace(kPageBounds.left, kPageBounds.top, kPageBounds.width, kPageBounds.height);
// Gives each cell of each kind its own place in accessibleIds_: the counts of the kinds before it,
// plus its index. The constructor sizes the list as slot 6 of WeekHeading, so that kind has to
// stay the last one: 12 months, 72 weeks, 504 days, 42 weekday headings and 6 week headings make
// 636 slots.
int IdSlot(YearView::Kind kind, int index) {
    int slot = index;
    for (int k = 0; k < int(kind); ++k) slot += PageCellCount(static_cast<PageCell>(k));
    return slot;
}

const QColor kWeekColor(0, 128, 0);

} // namespace

int YearView::Count(Kind kind) { return PageCellCount(static_cast<PageCell>(kind)); }

YearView::YearView(QWidget *parent)
    : QWidget(parent), regular_(UiFont(false)), bold_(UiFont(true)), accessibleIds_(IdSlot(Kind::WeekHeading, 6), 0) {
    setObjectName(QStringLiteral("YearView"));
    setGeometry(kPlace);
    // Tab reaches the grid as its last stop; a click on a day leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    InstallYearViewAccessibility();
    // Labels centre their one line in the cell as QPainter::drawText does.
    const int cellHeight = PlanRect(Kind::Day, 0).height();
    // Half of the height the font leaves free: a 17-pixel cell and a 13-pixel font would give 2.
    // Measured on a day cell but used by PaintItem for the other kinds too, so they are centred
    // only if their cells are as high.
    textTop_ = (cellHeight - QFontMetricsF(regular_).height()) / 2;
    boldTextTop_ = (cellHeight - QFontMetricsF(bold_).height()) / 2;
    for (Item &w : weeks_) {
        w.text = QStringLiteral("00");
        w.color = kWeekColor;
    }
    for (Item &d : days_) d.text = QStringLiteral("00");
    // Six groups of seven headings; remainders 5 and 6 are Saturday and Sunday, so heading 12 (12
    // % 7 = 5) is blue. MainWindow::RoleColor reads headings 5 and 6 for the weekend days, so a
    // change of colour here reaches the day cells as well.
    for (int i = 0; i < 42; ++i) {
        const int r = i % 7;
        if (r == 5) headings_[i].color = QColor(0, 0, 192);
        if (r == 6) headings_[i].color = QColor(192, 0, 0);
    }
    // The caption is set here once; SetCell ignores the text it is given for this kind.
    for (Item &h : weekHeadings_) {
        h.text = QString::fromUtf8(kWeekCaption);
        h.color = kWeekColor;
    }
    // PaintItem dereferences shaped without a check, so each item it may draw needs one before the
    // first paint. Months are left out because the style draws their captions from the plain text.
    for (Kind kind : {Kind::Week, Kind::Day, Kind::WeekdayHeading, Kind::WeekHeading})
        for (int i = 0; i < Count(kind); ++i) {
            Item &it = ItemAt(kind, i);
            it.shaped = Shape(it.text, false);
        }
}

// The registered interfaces were made with a pointer to this view, so they must go with it. A zero
// id marks a cell that was never asked for.
YearView::~YearView() {
    for (QAccessible::Id id : accessibleIds_)
        if (id) QAccessible::deleteAccessibleInterface(id);
}

YearView::Item &YearView::ItemAt(Kind kind, int index) {
    // The const overload holds the only switch; the cast gives back the write access this
    // non-const view already has.
    return const_cast<Item &>(static_cast<const YearView *>(this)->ItemAt(kind, index));
}

const YearView::Item &YearView::ItemAt(Kind kind, int index) const {
    switch (kind) {
    case Kind::Month: return months_[index];
    case Kind::Week: return weeks_[index];
    case Kind::Day: return days_[index];
    case Kind::WeekdayHeading: return headings_[index];
    case Kind::WeekHeading: break;
    }
    return weekHeadings_[index];
}

// Each text is shaped once per weight: the grid's 636 cells show about a
// hundred texts in all.
const QStaticText *YearView::Shape(const QString &text, bool bold) {
    // Items keep the returned pointer, so the map must not move its entries when it grows, and an
    // entry must not be erased while an item shows it.
    auto &made = bold ? shapedBold_ : shapedRegular_;
    auto found = made.find(text);
    if (found == made.end()) {
        QStaticText shaped(text);
        // The default would guess the format and could read a text with tags as rich text.
        shaped.setTextFormat(Qt::PlainText);
        // Laid out ahead for this font; PaintItem must set the same one, or the layout is done
        // again at paint time.
        shaped.prepare(QTransform(), bold ? bold_ : regular_);
        found = made.emplace(text, shaped).first;
    }
    return &found->second;
}

// The plan is in window coordinates, while painting and mouse positions are relative to this
// widget, hence the shift by its corner.
QRect YearView::CellRect(Kind kind, int index) const { return PlanRect(kind, index).translated(-kPlace.topLeft()); }

QString YearView::CellText(Kind kind, int index) const { return ItemAt(kind, index).text; }

bool YearView::IsCellShown(Kind kind, int index) const { return ItemAt(kind, index).shown; }

// An item without a colour of its own follows the palette, exactly as PaintItem draws it.
QColor YearView::CellColor(Kind kind, int index) const {
    const QColor &color = ItemAt(kind, index).color;
    return color.isValid() ? color : palette().color(QPalette::WindowText);
}

// Month captions are drawn with the widget's font, not by the item's flag, so the answer for them
// is fixed.
bool YearView::IsCellBold(Kind kind, int index) const { return kind == Kind::Month || ItemAt(kind, index).bold; }

void YearView::SetMonth(int index, const QString &caption, bool shown) {
    Item &month = months_[index];
    const bool textChanged = month.text != caption, shownChanged = month.shown != shown;
    if (!textChanged && !shownChanged) return;
    month.text = caption;
    month.shown = shown;
    Changed(Kind::Month, index, textChanged, shownChanged);
}

void YearView::SetCell(Kind kind, int index, const QString &text, bool shown) {
    Item &cell = ItemAt(kind, index);
    const bool textChanged = kind != Kind::WeekHeading && cell.text != text, shownChanged = cell.shown != shown;
    if (!textChanged && !shownChanged) return;
    if (textChanged) {
        cell.text = text;
        cell.shaped = Shape(text, false);
    }
    cell.shown = shown;
    Changed(kind, index, textChanged, shownChanged);
}

void YearView::SetDay(int index, const QString &text, bool bold, const QColor &color, bool shown) {
    Item &day = days_[index];
    const bool textChanged = day.text != text, shownChanged = day.shown != shown;
    if (!textChanged && !shownChanged && day.bold == bold && day.color == color) return;
    // A change of colour alone needs no new shape, since the pen is set when the item is painted.
    if (textChanged || day.bold != bold) day.shaped = Shape(text, bold);
    day.text = text;
    day.bold = bold;
    day.color = color;
    day.shown = shown;
    Changed(Kind::Day, index, textChanged, shownChanged);
}

// Call it after the item has been updated: both FocusedDay and the show or hide event below read
// the new state.
void YearView::Changed(Kind kind, int index, bool textChanged, bool shownChanged) {
    update(CellRect(kind, index));
    if (kind == Kind::Day && hasFocus()) { // the marked day may now stand in another cell
        // The mark is erased where the last paint put it and drawn where it belongs now. With no
        // mark the rectangle is empty and update does nothing.
        update(FocusMarkRect(paintedMark_));
        update(FocusMarkRect(FocusedDay()));
    }
    if (!ReadersListen()) return;
    const QAccessible::Id id = accessibleIds_[IdSlot(kind, index)];
    if (!id) return; // never read, so nothing to tell
    // A cell that changes both its visibility and its text sends the show or hide event alone.
    if (shownChanged) {
        QAccessibleEvent event(QAccessible::accessibleInterface(id),
                               ItemAt(kind, index).shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    } else if (textChanged) {
        QAccessibleEvent event(QAccessible::accessibleInterface(id), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface *YearView::AccessibleCell(Kind kind, int index) {
    // A reference, so that the new id lands in the list and later requests get the same interface.
    // Cells nobody asks for cost nothing.
    QAccessible::Id &id = accessibleIds_[IdSlot(kind, index)];
    if (!id) id = QAccessible::registerAccessibleInterface(MakeYearCellAccessible(this, kind, index));
    return QAccessible::accessibleInterface(id);
}

// As a group box paints itself: the frame and caption of the style, in the
// frame's own coordinates, with the window's bold face.
void YearView::PaintFrame(QPainter &painter, int month) {
    const QRect place = CellRect(Kind::Month, month);
    QStyleOptionGroupBox option;
    option.initFrom(this);
    // initFrom copies the state of the whole view; left in, focus or hover on the grid would be
    // passed to the style for each month's frame.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.rect = QRect(QPoint(0, 0), place.size());
    option.text = months_[month].text;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!option.text.isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
    option.textColor = QColor(style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, this));
    painter.save();
    // The option's rectangle starts at 0,0, so the painter is moved to the month; restore brings
    // back the view's coordinates for the items that follow.
    painter.translate(place.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform); // as the group boxes' own painter had it
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    painter.restore();
}

void YearView::PaintItem(QPainter &painter, Kind kind, int index) {
    const Item &it = ItemAt(kind, index);
    const QRect place = CellRect(kind, index);
    painter.setFont(it.bold ? bold_ : regular_);
    painter.setPen(it.color.isValid() ? it.color : palette().color(QPalette::WindowText));
    painter.drawStaticText(QPointF(place.left(), place.top() + (it.bold ? boldTextTop_ : textTop_)), *it.shaped);
}

void YearView::paintEvent(QPaintEvent *event) {
    const QRegion &dirty = event->region();
    const QRect bounds = event->rect();
    QPainter painter(this);
    // The cheap test against the bounding rectangle comes first, and the exact region is asked
    // only when it passes.
    const auto needs = [&](const QRect &r) { return bounds.intersects(r) && dirty.intersects(r); };
    for (int m = 0; m < 12; ++m) {
        if (!months_[m].shown || !needs(CellRect(Kind::Month, m))) continue;
        // The frame goes first so that the cells lie on top of it. A hidden month skips its weeks
        // and days whatever their own flags say; month 2, counted from 0, owns weeks 12 to 17 and
        // days 84 to 125.
        PaintFrame(painter, m);
        for (int w = 6 * m; w < 6 * m + 6; ++w)
            if (weeks_[w].shown && needs(CellRect(Kind::Week, w))) PaintItem(painter, Kind::Week, w);
        for (int d = 42 * m; d < 42 * m + 42; ++d)
            if (days_[d].shown && needs(CellRect(Kind::Day, d))) PaintItem(painter, Kind::Day, d);
    }
    for (int i = 0; i < 42; ++i)
        if (headings_[i].shown && needs(CellRect(Kind::WeekdayHeading, i))) PaintItem(painter, Kind::WeekdayHeading, i);
    for (int i = 0; i < 6; ++i)
        if (weekHeadings_[i].shown && needs(CellRect(Kind::WeekHeading, i))) PaintItem(painter, Kind::WeekHeading, i);

    const int focused = hasFocus() ? FocusedDay() : -1;
    // Remembered for Changed, which may run after the day has moved to another cell.
    paintedMark_ = focused;
    if (focused >= 0 && needs(FocusMarkRect(focused))) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = CellRect(Kind::Day, focused);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

QRect YearView::FocusMarkRect(int cell) const {
    // One pixel wider than the cell on each side, so a repaint also covers the edge of the mark.
    return cell < 0 ? QRect() : CellRect(Kind::Day, cell).adjusted(-1, -1, 1, 1);
}

// Cells overlap by a pixel, and there the later one lies on top, as the
// labels did.
int YearView::DayAt(const QPoint &point) const {
    for (int m = 0; m < 12; ++m) {
        if (!months_[m].shown || !CellRect(Kind::Month, m).contains(point)) continue;
        // Runs backwards because paintEvent draws forwards: on a shared pixel the higher index is
        // the one seen.
        for (int d = 42 * m + 41; d >= 42 * m; --d)
            if (days_[d].shown && CellRect(Kind::Day, d).contains(point)) return d;
    }
    return -1;
}

void YearView::ActivateDay(int index) {
    // Takes -1 from FocusedDay as no day. Visibility is checked again because the grid may have
    // been redrawn between press and release.
    if (index >= 0 && days_[index].shown && months_[index / 42].shown && onDayClick_) onDayClick_(index);
}

// A click is a press and a release of the left button on the same day.
void YearView::mousePressEvent(QMouseEvent *event) {
    pressedDay_ = event->button() == Qt::LeftButton ? DayAt(event->position().toPoint()) : -1;
    if (pressedDay_ < 0) event->ignore();
}

void YearView::mouseReleaseEvent(QMouseEvent *event) {
    const int day = pressedDay_;
    // Cleared before the handler runs, which may open a modal box, so no old press outlives this
    // release.
    pressedDay_ = -1;
    if (day < 0 || event->button() != Qt::LeftButton ||
        !CellRect(Kind::Day, day).contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    ActivateDay(day);
}

int YearView::FocusedDay() const {
    // The cell of a date shifts from year to year, so it is searched by number within the month.
    // The stored number is not changed by the fallback below: a mark on 29 February shows on the
    // 28th in a common year and returns to the 29th in a leap year.
    if (focusMonth_ < 0 || !months_[focusMonth_].shown) return -1;
    const QString number = QString::number(focusDayNumber_);
    int last = -1;
    for (int d = 42 * focusMonth_; d < 42 * focusMonth_ + 42; ++d) {
        if (!days_[d].shown) continue;
        if (days_[d].text == number) return d;
        last = d;
    }
    return last; // 29 February in a year without it: the month's last day
}

void YearView::MarkFocus(int cell) {
    // Taken before the fields change, as FocusedDay would otherwise already give the new cell.
    const QRect before = FocusMarkRect(FocusedDay());
    focusMonth_ = cell / 42;
    focusDayNumber_ = days_[cell].text.toInt();
    update(before);
    update(FocusMarkRect(cell));
}

// Down and Up are the next and the previous day, as in a month's column;
// Right and Left the same weekday a week on or back, as along its rows. At
// a month's edge the mark goes on into the next or previous month, and it
// stops at the ends of the year.
void YearView::MoveFocusMark(int days) {
    int cell = FocusedDay();
    if (cell < 0) return;
    const int step = days > 0 ? 1 : -1;
    int target = cell;
    // Only shown days count as steps, so blank cells between months are passed over: 7 on from 28
    // January is 4 February. Running off either end returns without moving at all, so 7 on from 28
    // December leaves the mark there.
    for (int left = std::abs(days); left > 0;) {
        target += step;
        if (target < 0 || target >= 504) return;
        if (days_[target].shown && months_[target / 42].shown) --left;
    }
    MarkFocus(target);
    TellFocus();
}

void YearView::TellFocus() {
    if (!ReadersListen()) return;
    const int cell = FocusedDay();
    if (cell < 0) return;
    // Makes the cell's interface if need be, unlike Changed, since a reader has to be given the
    // newly focused cell.
    QAccessibleEvent event(AccessibleCell(Kind::Day, cell), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void YearView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Down: MoveFocusMark(+1); break;
    case Qt::Key_Up: MoveFocusMark(-1); break;
    case Qt::Key_Right: MoveFocusMark(+7); break;
    case Qt::Key_Left: MoveFocusMark(-7); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: ActivateDay(FocusedDay()); break;
    // Other keys go to the base class, and the return skips the accept below so that the window
    // can still handle them.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// The mark starts on today when the year shown holds it, else on the first day shown.
void YearView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (FocusedDay() < 0) {
        // An earlier mark is kept if its month is still shown. Today is recognised by its bold
        // face; the second loop runs only when no bold day was found, and with no day shown the
        // mark stays unset.
        int start = -1;
        for (int d = 0; d < 504 && start < 0; ++d)
            if (days_[d].shown && months_[d / 42].shown && days_[d].bold) start = d;
        for (int d = 0; d < 504 && start < 0; ++d)
            if (days_[d].shown && months_[d / 42].shown) start = d;
        if (start >= 0) MarkFocus(start);
    }
    update(FocusMarkRect(FocusedDay()));
    TellFocus();
}

void YearView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    // Repaints the marked cell; paintEvent then finds the focus gone and leaves the mark out.
    update(FocusMarkRect(FocusedDay()));
}

} // namespace pc
