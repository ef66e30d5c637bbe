/*
 * Checks the main window's pixels in two ways: after year steps, what is on the screen against a
 * full new paint, and for chosen dates, years and week options, a full paint against stored PNG
 * files. Both tests build their own window on a fake clock and a memo file in a temporary folder.
 * A stored picture carries a text with the Qt version and font it was made with, and where these
 * differ the comparison is skipped. With PC_WRITE_GOLDEN set, the pictures are written instead of
 * compared.
 */
#include "app/main_window.h"
#include "app/year_view.h"
#include "kit/program_style.h"
#include "kit/ui_font.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pc;

namespace {

// 8 March a holiday, 14 March and 14 June personal dates.
const char kMemo[] = "Заголовок\r\n \r\n[national]\r\nЖенский день,8,3,7\r\nДень весны,1,5,1\r\nEnd [national]\r\n \r\n"
                     "[personal]\r\nДень свадьбы,14,3,2001,15\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n"
                     "[week]\r\nFirst\r\nEnd [week]\r\n";

// What a reference picture depends on besides the program: it is only
// compared where the toolkit and the face are the ones it was made with.
QString Setting() {
    // QFontInfo tells the face really in use, which may be a substitute for the one asked for.
    const QFontInfo face(UiFont(false));
    return QStringLiteral("Qt %1, %2 %3").arg(QString::fromLatin1(qVersion()), face.family(), face.styleName());
}

QString Golden(const QString &name) { return QStringLiteral(PC_GOLDEN_DIR "/%1.png").arg(name); }

// How many pixels differ, and where.
struct Difference {
    int pixels = 0;
    QRect box;
};

// Walks over the size of the first picture and reads the second at the same points, so both must
// be equally large; the callers check this first. They also convert both to RGB32, so that equal
// colours give equal values.
Difference Compare(const QImage &a, const QImage &b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.pixels;
                // Grows the box to take in the pixel; an empty box becomes the pixel itself.
                // Differences at 3,4 and 10,6 give a box at 3,4 of 8x3.
                d.box |= QRect(x, y, 1, 1);
            }
    return d;
}

} // namespace

// The main window's picture, pixel for pixel, against pictures made from
// the window as it was drawn with one label per cell.
class TestWindowPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApplyProgramLook(*qApp);
        QApplication::setCursorFlashTime(0); // the year box's cursor stays on
    }

    // What a step leaves on the screen, repainted only where cells changed,
    // is what a whole new paint of the window gives: nothing stale stays,
    // the grid's focus mark included.
    void stepsLeaveNothingStale_data() {
        QTest::addColumn<bool>("gridFocused");
        QTest::newRow("focus in the year box") << false;
        QTest::newRow("focus mark on the grid") << true;
    }
    void stepsLeaveNothingStale() {
        QFETCH(bool, gridFocused);
        if (qApp->devicePixelRatio() != 1.0) QSKIP("the offscreen screen's grab is not scaled");
        QTemporaryDir dir;
        const std::string memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(test::WriteMemo(memo, kMemo));
        FakeClock clock(QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0)));
        RecordingNotifier notifier;
        MainWindow window(clock, notifier, memo);
        window.StartUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        // Focus is given as the Tab key would give it, to get the focus mark. Otherwise it stays
        // where start-up put it, and the next line makes sure that is not the grid.
        if (gridFocused) window.View()->setFocus(Qt::TabFocusReason);
        QCOMPARE(window.View()->hasFocus(), gridFocused);
        const auto onScreen = [&window] {
            // Lets the repaints asked for by the step happen before the picture is taken.
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            // Taken from the screen on purpose: a grab of the widget would paint it anew and hide
            // what a partial repaint had left behind.
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // From 2024 the window goes to 2025, 2026, 2023, 2073 and 2072: single steps and jumps,
        // both ways, ending in a leap year again.
        for (int step : {+1, +1, -3, +50, -1}) {
            window.StepYear(step);
            const QImage shown = onScreen();
            const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), whole.size());
            const Difference d = Compare(shown, whole);
            QVERIFY2(d.pixels == 0, qPrintable(QStringLiteral("after a step to %1: %2 pixels stale within %3,%4 %5x%6")
                                                   .arg(window.findChild<QLineEdit *>("Text1")->text())
                                                   .arg(d.pixels)
                                                   .arg(d.box.x())
                                                   .arg(d.box.y())
                                                   .arg(d.box.width())
                                                   .arg(d.box.height())));
        }
    }

    void samePicture_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("year"); // typed and shown; empty: the start-up year
        QTest::addColumn<bool>("fullWeeks");
        // The row's name also gives the picture's file name, so renaming a row means renaming its
        // picture.
        QTest::newRow("today in view") << QDate(2025, 3, 5) << QString() << false;
        QTest::newRow("next year, six-column months") << QDate(2025, 3, 5) << "2026" << false;
        QTest::newRow("full weeks") << QDate(2025, 3, 5) << QString() << true;
        QTest::newRow("first year") << QDate(2025, 3, 5) << "1900" << false;
        QTest::newRow("last year, full weeks") << QDate(2025, 12, 31) << "2099" << true;
        QTest::newRow("today on a Sunday, leap year") << QDate(2024, 3, 31) << QString() << false;
    }
    void samePicture() {
        QFETCH(QDate, today);
        QFETCH(QString, year);
        QFETCH(bool, fullWeeks);
        QTemporaryDir dir;
        const std::string memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(test::WriteMemo(memo, kMemo));
        FakeClock clock(QDateTime(today, QTime(10, 0, 0)));
        RecordingNotifier notifier;
        MainWindow window(clock, notifier, memo);
        window.StartUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fullWeeks) window.findChild<QRadioButton *>("First_Full")->click();
        if (!year.isEmpty()) window.findChild<QLineEdit *>("Text1")->setText(year);
        // Called once, after both settings are in place. Rows that change neither skip it, so they
        // test what start-up itself drew.
        if (fullWeeks || !year.isEmpty()) window.ShowYear();
        QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Each run of other characters becomes one hyphen: "next year, six-column months" gives
        // "next-year-six-column-months".
        QString name =
            QString::fromLatin1(QTest::currentDataTag()).toLower().replace(QRegularExpression("[^a-z0-9]+"), "-");
        // A scaled screen gives a picture of another size, so it has a file of its own, with a
        // name ending in "@2x" for a ratio of 2.
        if (shot.devicePixelRatio() != 1.0) name += QStringLiteral("@%1x").arg(shot.devicePixelRatio());
        if (qEnvironmentVariableIsSet("PC_WRITE_GOLDEN")) {
            // Stored inside the PNG as a text entry, so it has to be set before saving; later runs
            // read it back to decide whether they can compare.
            shot.setText("Setting", Setting());
            QVERIFY(shot.save(Golden(name)));
            return;
        }
        const QImage golden(Golden(name));
        // A picture that is absent or cannot be read fails the test; only a different setting
        // skips it.
        QVERIFY2(!golden.isNull(), qPrintable(Golden(name)));
        if (golden.text("Setting") != Setting())
            QSKIP(qPrintable("made with " + golden.text("Setting") + ", here " + Setting()));
        QCOMPARE(shot.size(), golden.size());
        const Difference d = Compare(shot, golden.convertToFormat(QImage::Format_RGB32));
        if (d.pixels) {
            // The picture as drawn is kept in the working directory, to be looked at beside the
            // stored one.
            const QString kept = QDir::current().filePath(name + "-actual.png");
            shot.save(kept);
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ within %2,%3 %4x%5; the picture is in %6")
                                 .arg(d.pixels)
                                 .arg(d.box.x())
                                 .arg(d.box.y())
                                 .arg(d.box.width())
                                 .arg(d.box.height())
                                 .arg(kept)));
        }
    }
};

QTEST_MAIN(TestWindowPicture)
#include "test_window_picture.moc"
