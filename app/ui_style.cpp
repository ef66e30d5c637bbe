/*
 * Gives widgets the interface font, wraps button captions, moves the Tab focus, marks windows for
 * screen readers, draws the icon and centres windows. Captions are measured with the button's
 * current font and width, so both must be set before the caption. Tab movement follows Qt's focus
 * chain and treats an exclusive button group as one stop.
 */
#include "app/ui_style.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

namespace pc {

QFont UiFont(bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void MakeRegular(QWidget *widget) { widget->setFont(UiFont(false)); }

// Fills lines greedily: a word joins the current line while the measured text fits the width less
// 8 pixels. A button 105 wide leaves 97; a word wider than that stays whole on its own line.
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
    // Screen readers get the caption without the line breaks.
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

// Walks the circular focus chain until it meets a widget that is its own stop; back at the start
// it returns false and leaves the focus alone. In an exclusive group whose third button is checked
// and focusable, the others are passed over.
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

// Returning null lets Qt go on to its other factories, so only marked top-level widgets are read
// differently.
QAccessibleInterface *WindowFactory(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow() || !widget->property(kReadAsWindow).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void ReadAsWindow(QWidget *window) {
    // The static initialiser runs once, so later calls only mark their window.
    static const bool installed = (QAccessible::installFactory(WindowFactory), true);
    Q_UNUSED(installed);
    window->setProperty(kReadAsWindow, true);
}

QIcon AppIcon() {
    QPixmap sheet(32, 32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 3, 27, 26);
    painter.fillRect(3, 4, 26, 7, QColor(192, 0, 0));
    QFont font = UiFont(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(3, 11, 26, 18), Qt::AlignCenter, QStringLiteral("31"));
    // Painting has to end before the icon takes the pixmap.
    painter.end();
    return QIcon(sheet);
}

void CentreOnScreen(QWidget *window) {
    if (const QScreen *screen = window->screen()) {
        // The frame is centred, title bar included, because move() places the frame's corner.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace pc
