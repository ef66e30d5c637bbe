#include "app/ui_style.h"

#include <QAbstractButton>
#include <QFontMetrics>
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

void CentreOnScreen(QWidget *window) {
    if (const QScreen *screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace pc
