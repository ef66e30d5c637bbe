#include "kit/app_icon.h"

#include "kit/ui_font.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <cmath>
#include <iterator>

namespace pc {

namespace {

// One element of a QPainterPath: a move, a line, a curve's first control
// point, or a curve's further points.
enum NumberStep : unsigned char { M, L, C, D };
struct NumberElement {
    NumberStep step;
    double x, y;
};

#include "kit/app_icon_number.inc"

// The number from its stored outline: laying out text at every start costs
// the font set-up (about 14 ms), for a picture that never changes.
QPainterPath StoredNumber() {
    QPainterPath path;
    path.setFillRule(kNumberFillRule);
    constexpr std::size_t count = std::size(kNumberElements);
    for (std::size_t i = 0; i < count; ++i) {
        const NumberElement &e = kNumberElements[i];
        switch (e.step) {
        case M: path.moveTo(e.x, e.y); break;
        case L: path.lineTo(e.x, e.y); break;
        case C:
            if (i + 2 < count) {
                const NumberElement &c2 = kNumberElements[i + 1], &end = kNumberElements[i + 2];
                path.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            }
            i += 2;
            break;
        case D: break; // read with its curve
        }
    }
    return path;
}

} // namespace

QPainterPath AppIconNumberFromFont() {
    QFont font = UiFont(true);
    font.setPixelSize(14);
    QPainterPath number;
    number.addText(0, 0, font, QStringLiteral("31"));
    const QPointF centre = QRectF(3, 11, 26, 18).center() - number.boundingRect().center();
    number.translate(std::round(centre.x()), std::round(centre.y()));
    return number;
}

std::vector<IconPart> AppIconParts() {
    // The sheet's edge runs along pixel centres so it stays sharp at 32 x 32.
    QPainterPath sheet;
    sheet.addRect(2.5, 3.5, 27, 26);
    QPainterPath band;
    band.addRect(3, 4, 26, 7);
    // The number as glyph outlines, so no picture depends on a font at display time.
    return {{sheet, Qt::white, QColor(64, 64, 64)}, {band, QColor(192, 0, 0), {}}, {StoredNumber(), Qt::black, {}}};
}

QImage PaintIconParts(const std::vector<IconPart> &parts, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    for (const IconPart &part : parts) {
        // Mitred corners, as an SVG stroke has them by default.
        painter.setPen(part.stroke.isValid() ? QPen(part.stroke, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                                             : QPen(Qt::NoPen));
        painter.setBrush(part.fill);
        painter.drawPath(part.outline);
    }
    painter.end();
    return image;
}

QImage AppIconImage(int size) { return PaintIconParts(AppIconParts(), size); }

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
