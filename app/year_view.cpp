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
    const PageBox box = PageCellBox(static_cast<PageCell>(kind), i);
    return {box.left, box.top, box.width, box.height};
}

constexpr QRect kPlace(kPageBounds.left, kPageBounds.top, kPageBounds.width, kPageBounds.height);
int IdSlot(YearView::Kind kind, int index) {
    int slot = index;
    for (int k = 0; k < int(kind); ++k) slot += PageCellCount(static_cast<PageCell>(k));
    return slot;
}

const QColor kWeekColor(0, 128, 0);

} // namespace

int YearView::count(Kind kind) { return PageCellCount(static_cast<PageCell>(kind)); }

YearView::YearView(QWidget *parent)
    : QWidget(parent), regular_(UiFont(false)), bold_(UiFont(true)), accessibleIds_(IdSlot(Kind::WeekHeading, 6), 0) {
    setObjectName(QStringLiteral("YearView"));
    setGeometry(kPlace);
    // Tab reaches the grid as its last stop; a click on a day leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    InstallYearViewAccessibility();
    // Labels centre their one line in the cell as QPainter::drawText does.
    const int cellHeight = PlanRect(Kind::Day, 0).height();
    textTop_ = (cellHeight - QFontMetricsF(regular_).height()) / 2;
    boldTextTop_ = (cellHeight - QFontMetricsF(bold_).height()) / 2;
    for (Item &w : weeks_) {
        w.text = QStringLiteral("00");
        w.color = kWeekColor;
    }
    for (Item &d : days_) d.text = QStringLiteral("00");
    for (int i = 0; i < 42; ++i) {
        const int r = i % 7;
        if (r == 5) headings_[i].color = QColor(0, 0, 192);
        if (r == 6) headings_[i].color = QColor(192, 0, 0);
    }
    for (Item &h : weekHeadings_) {
        h.text = QString::fromUtf8(kWeekCaption);
        h.color = kWeekColor;
    }
    for (Kind kind : {Kind::Week, Kind::Day, Kind::WeekdayHeading, Kind::WeekHeading})
        for (int i = 0; i < count(kind); ++i) {
            Item &it = item(kind, i);
            it.shaped = shape(it.text, false);
        }
}

YearView::~YearView() {
    for (QAccessible::Id id : accessibleIds_)
        if (id) QAccessible::deleteAccessibleInterface(id);
}

YearView::Item &YearView::item(Kind kind, int index) {
    return const_cast<Item &>(static_cast<const YearView *>(this)->item(kind, index));
}

const YearView::Item &YearView::item(Kind kind, int index) const {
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
const QStaticText *YearView::shape(const QString &text, bool bold) {
    auto &made = bold ? shapedBold_ : shapedRegular_;
    auto found = made.find(text);
    if (found == made.end()) {
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), bold ? bold_ : regular_);
        found = made.emplace(text, shaped).first;
    }
    return &found->second;
}

QRect YearView::cellRect(Kind kind, int index) const { return PlanRect(kind, index).translated(-kPlace.topLeft()); }

QString YearView::cellText(Kind kind, int index) const { return item(kind, index).text; }

bool YearView::isCellShown(Kind kind, int index) const { return item(kind, index).shown; }

QColor YearView::cellColor(Kind kind, int index) const {
    const QColor &color = item(kind, index).color;
    return color.isValid() ? color : palette().color(QPalette::WindowText);
}

bool YearView::isCellBold(Kind kind, int index) const { return kind == Kind::Month || item(kind, index).bold; }

void YearView::setMonth(int index, const QString &caption, bool shown) {
    Item &month = months_[index];
    const bool textChanged = month.text != caption, shownChanged = month.shown != shown;
    if (!textChanged && !shownChanged) return;
    month.text = caption;
    month.shown = shown;
    changed(Kind::Month, index, textChanged, shownChanged);
}

void YearView::setCell(Kind kind, int index, const QString &text, bool shown) {
    Item &cell = item(kind, index);
    const bool textChanged = kind != Kind::WeekHeading && cell.text != text, shownChanged = cell.shown != shown;
    if (!textChanged && !shownChanged) return;
    if (textChanged) {
        cell.text = text;
        cell.shaped = shape(text, false);
    }
    cell.shown = shown;
    changed(kind, index, textChanged, shownChanged);
}

void YearView::setDay(int index, const QString &text, bool bold, const QColor &color, bool shown) {
    Item &day = days_[index];
    const bool textChanged = day.text != text, shownChanged = day.shown != shown;
    if (!textChanged && !shownChanged && day.bold == bold && day.color == color) return;
    if (textChanged || day.bold != bold) day.shaped = shape(text, bold);
    day.text = text;
    day.bold = bold;
    day.color = color;
    day.shown = shown;
    changed(Kind::Day, index, textChanged, shownChanged);
}

void YearView::changed(Kind kind, int index, bool textChanged, bool shownChanged) {
    update(cellRect(kind, index));
    if (kind == Kind::Day && hasFocus()) { // the marked day may now stand in another cell
        update(focusMarkRect(paintedMark_));
        update(focusMarkRect(focusedDay()));
    }
    if (!ReadersListen()) return;
    const QAccessible::Id id = accessibleIds_[IdSlot(kind, index)];
    if (!id) return; // never read, so nothing to tell
    if (shownChanged) {
        QAccessibleEvent event(QAccessible::accessibleInterface(id),
                               item(kind, index).shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    } else if (textChanged) {
        QAccessibleEvent event(QAccessible::accessibleInterface(id), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface *YearView::accessibleCell(Kind kind, int index) {
    QAccessible::Id &id = accessibleIds_[IdSlot(kind, index)];
    if (!id) id = QAccessible::registerAccessibleInterface(MakeYearCellAccessible(this, kind, index));
    return QAccessible::accessibleInterface(id);
}

// As a group box paints itself: the frame and caption of the style, in the
// frame's own coordinates, with the window's bold face.
void YearView::paintFrame(QPainter &painter, int month) {
    const QRect place = cellRect(Kind::Month, month);
    QStyleOptionGroupBox option;
    option.initFrom(this);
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
    painter.translate(place.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform); // as the group boxes' own painter had it
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    painter.restore();
}

void YearView::paintItem(QPainter &painter, Kind kind, int index) {
    const Item &it = item(kind, index);
    const QRect place = cellRect(kind, index);
    painter.setFont(it.bold ? bold_ : regular_);
    painter.setPen(it.color.isValid() ? it.color : palette().color(QPalette::WindowText));
    painter.drawStaticText(QPointF(place.left(), place.top() + (it.bold ? boldTextTop_ : textTop_)), *it.shaped);
}

void YearView::paintEvent(QPaintEvent *event) {
    const QRegion &dirty = event->region();
    const QRect bounds = event->rect();
    QPainter painter(this);
    const auto needs = [&](const QRect &r) { return bounds.intersects(r) && dirty.intersects(r); };
    for (int m = 0; m < 12; ++m) {
        if (!months_[m].shown || !needs(cellRect(Kind::Month, m))) continue;
        paintFrame(painter, m);
        for (int w = 6 * m; w < 6 * m + 6; ++w)
            if (weeks_[w].shown && needs(cellRect(Kind::Week, w))) paintItem(painter, Kind::Week, w);
        for (int d = 42 * m; d < 42 * m + 42; ++d)
            if (days_[d].shown && needs(cellRect(Kind::Day, d))) paintItem(painter, Kind::Day, d);
    }
    for (int i = 0; i < 42; ++i)
        if (headings_[i].shown && needs(cellRect(Kind::WeekdayHeading, i))) paintItem(painter, Kind::WeekdayHeading, i);
    for (int i = 0; i < 6; ++i)
        if (weekHeadings_[i].shown && needs(cellRect(Kind::WeekHeading, i))) paintItem(painter, Kind::WeekHeading, i);

    const int focused = hasFocus() ? focusedDay() : -1;
    paintedMark_ = focused;
    if (focused >= 0 && needs(focusMarkRect(focused))) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = cellRect(Kind::Day, focused);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

QRect YearView::focusMarkRect(int cell) const {
    return cell < 0 ? QRect() : cellRect(Kind::Day, cell).adjusted(-1, -1, 1, 1);
}

// Cells overlap by a pixel, and there the later one lies on top, as the
// labels did.
int YearView::dayAt(const QPoint &point) const {
    for (int m = 0; m < 12; ++m) {
        if (!months_[m].shown || !cellRect(Kind::Month, m).contains(point)) continue;
        for (int d = 42 * m + 41; d >= 42 * m; --d)
            if (days_[d].shown && cellRect(Kind::Day, d).contains(point)) return d;
    }
    return -1;
}

void YearView::activateDay(int index) {
    if (index >= 0 && days_[index].shown && months_[index / 42].shown && onDayClick_) onDayClick_(index);
}

// A click is a press and a release of the left button on the same day.
void YearView::mousePressEvent(QMouseEvent *event) {
    pressedDay_ = event->button() == Qt::LeftButton ? dayAt(event->position().toPoint()) : -1;
    if (pressedDay_ < 0) event->ignore();
}

void YearView::mouseReleaseEvent(QMouseEvent *event) {
    const int day = pressedDay_;
    pressedDay_ = -1;
    if (day < 0 || event->button() != Qt::LeftButton ||
        !cellRect(Kind::Day, day).contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    activateDay(day);
}

int YearView::focusedDay() const {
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

void YearView::markFocus(int cell) {
    const QRect before = focusMarkRect(focusedDay());
    focusMonth_ = cell / 42;
    focusDayNumber_ = days_[cell].text.toInt();
    update(before);
    update(focusMarkRect(cell));
}

// Down and Up are the next and the previous day, as in a month's column;
// Right and Left the same weekday a week on or back, as along its rows. At
// a month's edge the mark goes on into the next or previous month, and it
// stops at the ends of the year.
void YearView::moveFocusMark(int days) {
    int cell = focusedDay();
    if (cell < 0) return;
    const int step = days > 0 ? 1 : -1;
    int target = cell;
    for (int left = std::abs(days); left > 0;) {
        target += step;
        if (target < 0 || target >= 504) return;
        if (days_[target].shown && months_[target / 42].shown) --left;
    }
    markFocus(target);
    tellFocus();
}

void YearView::tellFocus() {
    if (!ReadersListen()) return;
    const int cell = focusedDay();
    if (cell < 0) return;
    QAccessibleEvent event(accessibleCell(Kind::Day, cell), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void YearView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Down: moveFocusMark(+1); break;
    case Qt::Key_Up: moveFocusMark(-1); break;
    case Qt::Key_Right: moveFocusMark(+7); break;
    case Qt::Key_Left: moveFocusMark(-7); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activateDay(focusedDay()); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// The mark starts on today when the year shown holds it, else on the first day shown.
void YearView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (focusedDay() < 0) {
        int start = -1;
        for (int d = 0; d < 504 && start < 0; ++d)
            if (days_[d].shown && months_[d / 42].shown && days_[d].bold) start = d;
        for (int d = 0; d < 504 && start < 0; ++d)
            if (days_[d].shown && months_[d / 42].shown) start = d;
        if (start >= 0) markFocus(start);
    }
    update(focusMarkRect(focusedDay()));
    tellFocus();
}

void YearView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update(focusMarkRect(focusedDay()));
}

} // namespace pc
