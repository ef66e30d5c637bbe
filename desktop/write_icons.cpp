// Writes the program's icon for the icon theme: 32 x 32 and 64 x 64 PNGs and a
// scalable SVG, all from the shapes the windows' icon is painted from.

#include "kit/app_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

QString Number(qreal value) { return QString::number(value, 'f', 3).remove(QRegularExpression("\\.?0+$")); }

QString PathData(const QPainterPath &path) {
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = Number(e.x) + u' ' + Number(e.y);
        switch (e.type) {
        // A new subpath first closes the one before it; the last one is closed by the return.
        case QPainterPath::MoveToElement: data += QString(i > 0 ? "ZM" : "M") + point; break;
        case QPainterPath::LineToElement: data += u'L' + point; break;
        // A cubic curve spans three elements: this one holds the first control point, and the two
        // data elements after it append the second control point and the end point.
        case QPainterPath::CurveToElement: data += u'C' + point; break;
        case QPainterPath::CurveToDataElement: data += u' ' + point; break;
        }
    }
    return data + u'Z';
}

// An invalid colour stands for no fill or no stroke.
QString Colour(const QColor &colour) { return colour.isValid() ? colour.name() : QStringLiteral("none"); }

bool WriteSvg(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const pc::IconPart &part : pc::AppIconParts()) {
        out << "  <path d=\"" << PathData(part.outline) << "\" fill=\"" << Colour(part.fill) << '"'
            << (part.outline.fillRule() == Qt::OddEvenFill ? " fill-rule=\"evenodd\"" : "") << " stroke=\""
            << Colour(part.stroke) << '"' << (part.stroke.isValid() ? " stroke-width=\"1\"" : "") << "/>\n";
    }
    out << "</svg>\n";
    // The stream buffers its text; without the flush, a failed write could go unseen by the error
    // check below.
    out.flush();
    return file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    // The application object has already taken Qt's own options out of argc, so three paths must
    // remain.
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_icons PNG32 PNG64 SVG\n");
        return 2;
    }
    // The first failure skips the rest, leaving files already written in place.
    if (!pc::AppIconImage(32).save(QString::fromLocal8Bit(argv[1]), "PNG") ||
        !pc::AppIconImage(64).save(QString::fromLocal8Bit(argv[2]), "PNG") ||
        !WriteSvg(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "write_icons: cannot write the icon files\n");
        return 1;
    }
    return 0;
}
