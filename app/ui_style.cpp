#include "app/ui_style.h"

#include <QAbstractButton>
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
    painter.end();
    return QIcon(sheet);
}

void CentreOnScreen(QWidget *window) {
    if (const QScreen *screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace pc
