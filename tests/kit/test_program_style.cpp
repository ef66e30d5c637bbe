/*
 * Compares ProgramStyle with Qt's Fusion style by painting the same group boxes with both and
 * asking for equal images. The test of the loaded plugins has to stay the first one: a plugin once
 * loaded stays mapped in the process, and the later test creates Fusion itself.
 */
#include "kit/program_style.h"
#include "kit/ui_font.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace pc;

// The program's style must paint exactly what Fusion paints; it only reads
// Fusion's group-box picture another way.
class TestProgramStyle : public QObject {
    Q_OBJECT

private slots:
    // First, before Fusion itself has loaded them: painting a frame must
    // not bring in the image-format plugins.
    void framesLoadNoImagePlugin() {
        // Declared before the box so that it outlives it: setStyle() doesn't take ownership.
        ProgramStyle ours;
        QGroupBox box(QStringLiteral("Январь"));
        box.setStyle(&ours);
        box.resize(113, 161);
        // grab() makes the box paint without being shown; until it paints, the style has no reason
        // to load a picture.
        QVERIFY(!box.grab().isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        // Linux lists the files mapped into the process here, loaded plugins with their full paths
        // among them.
        QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image-format plugin was loaded");
    }

    void groupBoxesPaintAsFusion_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("month frame") << QStringLiteral("Феараль") << true << QSize(113, 161) << false;
        QTest::newRow("year frame") << QStringLiteral("Введите год:") << false << QSize(81, 41) << false;
        QTest::newRow("untitled") << QString() << false << QSize(385, 57) << false;
        QTest::newRow("checkable untitled") << QString() << false << QSize(120, 60) << true;
        QTest::newRow("tiny") << QStringLiteral("x") << false << QSize(12, 12) << false;
    }

    void groupBoxesPaintAsFusion() {
        QFETCH(QString, title);
        QFETCH(bool, bold);
        QFETCH(QSize, size);
        QFETCH(bool, checkable);
        // Each style gets a new box set up in the same order, so the style is the one difference
        // between the two images.
        const auto paint = [&](QStyle *style) {
            QGroupBox box(title);
            box.setCheckable(checkable);
            box.setStyle(style);
            box.setFont(UiFont(bold));
            box.resize(size);
            return box.grab().toImage();
        };
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ProgramStyle ours;
        const QImage expected = paint(fusion.get());
        const QImage actual = paint(&ours);
        // Checked first, so that a wrong size is reported with its numbers and not just as unequal
        // images.
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual == expected);
    }
};

QTEST_MAIN(TestProgramStyle)
#include "test_program_style.moc"
