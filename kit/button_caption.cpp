/*
 * Fills lines greedily from the caption's words, measuring each candidate in the button's present
 * font and width, so both must be set before the call.
 */
#include "kit/button_caption.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QStringList>

namespace pc {

void SetButtonCaption(QAbstractButton *button, const QString &caption) {
    const QFontMetrics metrics(button->font());
    const int room = button->width() - 8;
    QStringList lines;
    QString line;
    for (const QString &word : caption.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        // A first word wider than the room still gets a line of its own, as an empty line is not
        // pushed here.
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

} // namespace pc
