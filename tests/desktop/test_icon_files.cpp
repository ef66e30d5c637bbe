// The installed icon files show what the windows show: each file, rendered,
// matches the drawn icon at its size.

#include "kit/app_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The largest difference of any channel at any pixel.
int LargestDifference(const QImage &a, const QImage &b) {
    // One shared format makes the channel values comparable whatever format each image came in.
    // The loops below take their bounds from the first image alone, so the second must be at least
    // as large, and an empty first image yields 0.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            // Channels are not summed: red off by 3 and alpha off by 5 gives 5.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// An unreadable file yields a transparent image of the requested size, so the caller's size check
// passes and only the pixel comparison can catch it.
QImage RenderSvg(const QString &fileName, int size) {
    QSvgRenderer renderer(fileName);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    if (!renderer.isValid()) return image;
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

class TestIconFiles : public QObject {
    Q_OBJECT

private slots:
    void FilesMatchTheDrawnIcon_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("tolerance");
        const QString dir = QStringLiteral(PC_ICON_DIR);
        // Tolerance 0 demands that every channel of every pixel be equal.
        QTest::newRow("png 32") << dir + "/32x32/perpetual-calendar.png" << 32 << 0;
        QTest::newRow("png 64") << dir + "/64x64/perpetual-calendar.png" << 64 << 0;
        // The SVG's numbers are rounded to thousandths: edges may shade a little.
        QTest::newRow("svg 32") << dir + "/scalable/perpetual-calendar.svg" << 32 << 8;
        QTest::newRow("svg 64") << dir + "/scalable/perpetual-calendar.svg" << 64 << 8;
        QTest::newRow("svg 256") << dir + "/scalable/perpetual-calendar.svg" << 256 << 8;
    }

    void FilesMatchTheDrawnIcon() {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(int, tolerance);
        const QImage shown = file.endsWith(".svg") ? RenderSvg(file, size) : QImage(file);
        // A PNG that fails to load has size 0x0 and stops here; without this check the comparison
        // would visit no pixel and pass.
        QCOMPARE(shown.size(), QSize(size, size));
        QVERIFY2(LargestDifference(shown, pc::AppIconImage(size)) <= tolerance, qPrintable(file));
    }

    // The number stands on the sheet, below its red band.
    void NumberLiesOnTheSheet() {
        const auto parts = pc::AppIconParts();
        // Guards the indexing below, which relies on the order sheet, band, number.
        QCOMPARE(parts.size(), size_t{3});
        const QRectF sheet = parts[0].outline.boundingRect();
        const QRectF band = parts[1].outline.boundingRect();
        const QRectF number = parts[2].outline.boundingRect();
        QVERIFY(QRectF(0, 0, 32, 32).contains(sheet));
        QVERIFY(sheet.contains(band));
        QVERIFY(!number.isEmpty());
        // The number keeps a margin of one unit: a sheet spanning 2 to 30 allows 3 to 29.
        QVERIFY(sheet.adjusted(1, 1, -1, -1).contains(number));
        // Y grows downwards, so touching the band's lower edge still passes.
        QVERIFY(number.top() >= band.bottom());
    }
};

QTEST_MAIN(TestIconFiles)
#include "test_icon_files.moc"
