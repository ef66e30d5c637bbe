#include "kit/app_icon.h"
#include "kit/ui_font.h"

#include <QFile>
#include <QFontInfo>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace pc;

namespace {

// The largest difference of any channel at any pixel.
int LargestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int row = 0; row < a.height(); ++row)
        for (int column = 0; column < a.width(); ++column) {
            const QRgb p = a.pixel(column, row), q = b.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

// The icon is drawn from a stored outline of its number; it must be the
// picture the font gives.
class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    // First, before anything here lays out text: drawing the icon opens no
    // font file, so the start-up pays no font set-up for it.
    void drawsWithoutAFont() {
        QVERIFY(!AppIconImage(32).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains(".ttf") && !mapped.contains(".otf"), "a font file was loaded");
    }

    void storedNumberIsTheFontsNumber_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("32") << 32;
        QTest::newRow("64") << 64;
        QTest::newRow("256") << 256;
    }

    // Pixel for pixel, no antialiasing difference allowed: the outline is the
    // font's own, element for element.
    void storedNumberIsTheFontsNumber() {
        QFETCH(int, size);
        QFont font = UiFont(true);
        font.setPixelSize(14);
        if (QFontInfo(font).family() != QStringLiteral("Liberation Sans"))
            QSKIP("the outline was made from Liberation Sans (fonts-liberation2)");
        std::vector<IconPart> fromFont = AppIconParts();
        fromFont.back().outline = AppIconNumberFromFont();
        const QImage stored = AppIconImage(size), drawn = PaintIconParts(fromFont, size);
        QCOMPARE(stored.size(), drawn.size());
        QVERIFY2(LargestDifference(stored, drawn) == 0,
                 "rerun app_icon_number_writer > kit/app_icon_number.inc and look at the icon");
    }
};

QTEST_MAIN(TestAppIcon)
#include "test_app_icon.moc"
