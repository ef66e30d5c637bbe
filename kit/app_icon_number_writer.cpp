// Prints the outline of the icon's "31" as the table kit/app_icon_number.inc,
// so that the program draws its icon without laying out text:
//
//   QT_QPA_PLATFORM=offscreen build/app_icon_number_writer > kit/app_icon_number.inc

#include "kit/app_icon.h"

#include "kit/ui_font.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <charconv>
#include <cstdio>

namespace {

// The shortest text that reads back as the same double.
const char *Exact(double value, char (&buffer)[32]) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
    *end = '\0';
    return buffer;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv); // the font database
    const QPainterPath number = pc::AppIconNumberFromFont();
    QFont font = pc::UiFont(true);
    font.setPixelSize(14);
    const QFontInfo face(font);
    std::printf("// The icon's \"31\": %s %s at 14 px, placed on the sheet.\n"
                "// Written by app_icon_number_writer; do not edit.\n"
                "constexpr Qt::FillRule kNumberFillRule = Qt::%s;\n"
                "constexpr NumberElement kNumberElements[] = {\n",
                qPrintable(face.family()), qPrintable(face.styleName()),
                number.fillRule() == Qt::WindingFill ? "WindingFill" : "OddEvenFill");
    for (int i = 0; i < number.elementCount(); ++i) {
        const QPainterPath::Element e = number.elementAt(i);
        const char *type = e.type == QPainterPath::MoveToElement    ? "M"
                           : e.type == QPainterPath::LineToElement  ? "L"
                           : e.type == QPainterPath::CurveToElement ? "C"
                                                                    : "D";
        char x[32], y[32];
        std::printf("    {%s, %s, %s},\n", type, Exact(e.x, x), Exact(e.y, y));
    }
    std::printf("};\n");
    return 0;
}
