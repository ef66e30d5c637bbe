#include "app/main_window.h"
#include "app/ui_style.h"
#include "events/cp1251.h"
#include "fake_clock.h"
#include "recording_notifier.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pc;

namespace {

// A small calendar file: 8 March is a holiday, 14 June a personal date.
QByteArray Fixture(const char *weekOption) {
    QByteArray text = "Заголовок\r\n \r\n[national]\r\nЖенский день,8,3,7\r\nEnd [national]\r\n \r\n"
                      "[personal]\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n[week]\r\n";
    text += weekOption;
    text += "\r\nEnd [week]\r\n";
    return text;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_{QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0))};
    RecordingNotifier notifier_;
    std::unique_ptr<MainWindow> window_;

    void start(const char *weekOption) {
        if (weekOption) {
            QFile file(dir_.filePath("memo.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(*EncodeCp1251(Fixture(weekOption).toStdString())));
        }
        window_ = std::make_unique<MainWindow>(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        window_->StartUp();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    template <typename T> T *find(const QString &name) {
        T *widget = window_->findChild<T *>(name);
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }

    QLabel *dayLabel(int month, int day) {
        for (int k = 42 * (month - 1); k < 42 * month; ++k) {
            QLabel *label = find<QLabel>(QStringLiteral("Num_%1").arg(k));
            if (label->text() == QString::number(day)) return label;
        }
        return nullptr;
    }

    QColor textColor(QWidget *widget) { return widget->palette().color(QPalette::WindowText); }

private slots:
    void init() { notifier_.messages.clear(); }
    void cleanup() {
        window_.reset();
        QFile::remove(dir_.filePath("memo.ini"));
    }

    void startsOnTheCurrentYearWithEventColours() {
        start("First");
        QCOMPARE(window_->windowTitle(), QStringLiteral("Календарь 1900-2099 гг."));
        QCOMPARE(find<QLineEdit>("Text1")->text(), QStringLiteral("2025"));
        QVERIFY(find<QLineEdit>("Text1")->hasFocus());
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Сегодня: 05.03.2025"));
        QCOMPARE(find<QLabel>("Label4")->text(), QStringLiteral("Текущее время"));
        QVERIFY(find<QRadioButton>("First")->isChecked());

        QLabel *today = dayLabel(3, 5);
        QVERIFY(today->font().bold());
        QCOMPARE(textColor(today), QColor(255, 255, 0));
        QCOMPARE(textColor(dayLabel(3, 8)), QColor(255, 0, 0));
        QCOMPARE(textColor(dayLabel(6, 14)), QColor(192, 0, 192));
        QVERIFY(!dayLabel(3, 6)->font().bold());
        QCOMPARE(textColor(dayLabel(3, 9)), QColor(192, 0, 0)); // a plain Sunday

        QCOMPARE(find<QGroupBox>("MonthName1_1")->title(), QStringLiteral("Феараль"));
        for (int i : {0, 7, 35}) QCOMPARE(find<QLabel>(QStringLiteral("DenNed_%1").arg(i))->text(), QStringLiteral("Понедельник"));
        QCOMPARE(find<QLabel>("DenNed_41")->text(), QStringLiteral("Воскресенье"));
        for (const char *holder : {"Label2", "Label6", "Label7"}) QVERIFY(!find<QLabel>(holder)->isVisible());
        QVERIFY(notifier_.messages.isEmpty());
    }

    void fullWeekOptionIsSelectedFromTheFile() {
        start("Full");
        QVERIFY(find<QRadioButton>("First_Full")->isChecked());
        QCOMPARE(find<QLabel>("Week_0")->text(), QStringLiteral("53")); // 2025 counted from its first full week
    }

    void missingFileIsCreatedWithTheDefaults() {
        start(nullptr);
        QVERIFY(QFile::exists(dir_.filePath("memo.ini")));
        QVERIFY(find<QRadioButton>("First")->isChecked());
        QCOMPARE(textColor(dayLabel(1, 7)), QColor(255, 0, 0));
    }

    void enterShowsTheTypedYearAndTheOptionWaitsForIt() {
        start("First");
        QLineEdit *text = find<QLineEdit>("Text1");
        text->clear();
        QTest::keyClicks(text, "2021");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(find<QLabel>("Num_0")->text(), QStringLiteral("00")); // 1 January 2021 is a Friday
        QCOMPARE(find<QLabel>("Num_4")->text(), QStringLiteral("1"));
        QVERIFY(!dayLabel(3, 5)->font().bold());

        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        QCOMPARE(find<QLabel>("Week_0")->text(), QStringLiteral("1"));
        QTest::mouseClick(find<QAbstractButton>("Command1"), Qt::LeftButton);
        QCOMPARE(find<QLabel>("Week_0")->text(), QStringLiteral("52")); // 2021 counted from its first full week
    }

    void controlsStandByTheirIndex() {
        start("First");
        QCOMPARE(find<QWidget>("MonthName1_6")->geometry(), QRect(344, 256, 113, 161));
        QCOMPARE(find<QWidget>("Num_17")->geometry(), QRect(40, 88, 17, 17));
        QCOMPARE(find<QWidget>("Week_3")->geometry(), QRect(56, 16, 17, 17));
        QCOMPARE(find<QWidget>("DenNed_40")->geometry(), QRect(592, 128 + 168 * 2 + 16 * 5, 81, 17));
        QCOMPARE(find<QWidget>("Label3_5")->geometry(), QRect(592, 104 + 168 * 2, 81, 17));
        QCOMPARE(window_->size(), QSize(688, 615));
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QCOMPARE(find<QAbstractButton>("Back")->accessibleName(), QStringLiteral("Предыдущий год"));
        QCOMPARE(find<QAbstractButton>("Forward")->accessibleName(), QStringLiteral("Следующий год"));
    }

    // Every visible caption fits its box; the editor button breaks onto two lines.
    void noTextIsClipped() {
        start("First");
        for (QWidget *w : window_->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            QString text;
            int room = w->width(), roomHeight = w->height();
            if (auto *label = qobject_cast<QLabel *>(w)) {
                text = label->text();
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                text = button->text();
                room -= qobject_cast<QRadioButton *>(w) ? 20 : 4;
            } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
                text = box->title();
                room -= 8;
            } else {
                continue;
            }
            const QRect needed = QFontMetrics(w->font()).boundingRect(QRect(0, 0, 10000, 10000), 0, text);
            if (needed.width() > room || needed.height() > roomHeight)
                QFAIL(qPrintable(QString("%1 \"%2\" needs %3x%4 in %5x%6")
                                     .arg(w->objectName(), text).arg(needed.width()).arg(needed.height())
                                     .arg(room).arg(roomHeight)));
        }
        QCOMPARE(find<QAbstractButton>("Database")->text().count(u'\n'), 1);
        QCOMPARE(find<QAbstractButton>("Database")->accessibleName(), QStringLiteral("Праздники и памятные даты"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
