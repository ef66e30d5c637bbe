#include "kit/app_icon.h"

#include "kit/ui_font.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <cmath>

namespace pc {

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

} // namespace pc
