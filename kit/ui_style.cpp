#include "kit/ui_style.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cmath>

namespace pc {

QFont UiFont(bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void MakeRegular(QWidget *widget) { widget->setFont(UiFont(false)); }

void SetButtonCaption(QAbstractButton *button, const QString &caption) {
    const QFontMetrics metrics(button->font());
    const int room = button->width() - 8;
    QStringList lines;
    QString line;
    for (const QString &word : caption.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > room) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    button->setText(lines.join(u'\n'));
    button->setAccessibleName(caption);
}

namespace {

bool TakesTabFocus(const QWidget *w, const QWidget *window) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window) && w->isEnabled() &&
           !w->focusProxy() && w->window() == window;
}

// The one button of an exclusive group that Tab stops at: the selected one,
// or the first that can take the focus when none is.
const QWidget *GroupStop(const QAbstractButton *button, const QWidget *window) {
    const QButtonGroup *group = button->group();
    if (!group || !group->exclusive()) return button;
    if (const QAbstractButton *checked = group->checkedButton(); checked && TakesTabFocus(checked, window)) return checked;
    for (const QAbstractButton *member : group->buttons())
        if (TakesTabFocus(member, window)) return member;
    return button;
}

const QWidget *TabStop(const QWidget *w, const QWidget *window) {
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return button ? GroupStop(button, window) : w;
}

} // namespace

bool MoveTabFocus(QWidget *window, bool next) {
    QWidget *focus = window->focusWidget();
    // Where the focus stands counts as its group's stop.
    const QWidget *from = focus ? TabStop(focus, window) : window;
    QWidget *w = const_cast<QWidget *>(from);
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from) return false;
        if (TakesTabFocus(w, window) && TabStop(w, window) == w) break;
    }
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

namespace {

constexpr char kReadAsWindow[] = "pcReadAsWindow";

QAccessibleInterface *WindowFactory(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow() || !widget->property(kReadAsWindow).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void ReadAsWindow(QWidget *window) {
    static const bool installed = (QAccessible::installFactory(WindowFactory), true);
    Q_UNUSED(installed);
    window->setProperty(kReadAsWindow, true);
}

std::vector<IconPart> AppIconParts() {
    // The sheet's edge runs along pixel centres so it stays sharp at 32 x 32.
    QPainterPath sheet;
    sheet.addRect(2.5, 3.5, 27, 26);
    QPainterPath band;
    band.addRect(3, 4, 26, 7);
    // The number as glyph outlines, so no picture depends on a font at display time.
    QFont font = UiFont(true);
    font.setPixelSize(14);
    QPainterPath number;
    number.addText(0, 0, font, QStringLiteral("31"));
    const QPointF centre = QRectF(3, 11, 26, 18).center() - number.boundingRect().center();
    number.translate(std::round(centre.x()), std::round(centre.y()));
    return {{sheet, Qt::white, QColor(64, 64, 64)}, {band, QColor(192, 0, 0), {}}, {number, Qt::black, {}}};
}

QImage AppIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    for (const IconPart &part : AppIconParts()) {
        // Mitred corners, as an SVG stroke has them by default.
        painter.setPen(part.stroke.isValid() ? QPen(part.stroke, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                                             : QPen(Qt::NoPen));
        painter.setBrush(part.fill);
        painter.drawPath(part.outline);
    }
    painter.end();
    return image;
}

// Drawn rather than looked up in the icon theme: the installed files are the
// same pictures, and the theme lookup costs about 10 ms at every start.
QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(AppIconImage(32)));
    // Twice the size only for a scaled screen: drawing it and handing it to
    // the window system costs about 0.2 MiB at every start.
    if (qGuiApp && qGuiApp->devicePixelRatio() > 1) icon.addPixmap(QPixmap::fromImage(AppIconImage(64)));
    return icon;
}

void CentreOnScreen(QWidget *window) {
    if (const QScreen *screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace pc
