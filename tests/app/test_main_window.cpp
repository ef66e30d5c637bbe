#include "app/main_window.h"
#include "app/year_view.h"
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "reminders/window/reminder_window.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteMemo;

namespace {

// A small calendar file: 8 March is a holiday, 14 June a personal date.
QByteArray Fixture(const char *weekOption) {
    // The text stops just after the opening [week] line, so the caller's option completes the last
    // block. Tests compare whole files with this text, so its line ends and the lines holding one
    // space matter.
    QByteArray text = "Заголовок\r\n \r\n[national]\r\nЖенский день,8,3,7\r\nEnd [national]\r\n \r\n"
                      "[personal]\r\nДень рождения,14,6,1980,15\r\nEnd [personal]\r\n \r\n[week]\r\n";
    // The option goes in unchanged and must not be null. closingWritesOnlyAChoice cuts this tail
    // off by its exact length, so a change here must be repeated there.
    text += weekOption;
    text += "\r\nEnd [week]\r\n";
    return text;
}

// Which controls Qt repaints.
class RepaintSpy final : public QObject {
public:
    // Keyed by object name, so controls without a name share the empty string as one entry.
    QSet<QString> painted;
    QRegion windowPainted; // what the window itself painted of its background
    QRegion gridPainted;   // what the grid repainted, in its own coordinates

protected:
    // Installed on the application object, this sees paint events before their widgets do. The
    // type is checked first, which makes the casts to QPaintEvent valid.
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            painted.insert(object->objectName());
            if (object->objectName() == "Form1") windowPainted += static_cast<QPaintEvent *>(event)->region();
            if (object->objectName() == "YearView") gridPainted += static_cast<QPaintEvent *>(event)->region();
        }
        // False lets the event travel on to its widget; true would swallow the paint being
        // measured.
        return false;
    }
};

using Kind = YearView::Kind;

// What one grid cell shows.
struct CellLook {
    QString text;
    QColor color;
    bool bold = false;
    bool shown = false;
    // The defaulted equality also gives the != that ChangedCells uses, so a field added to the
    // struct joins the comparison by itself.
    bool operator==(const CellLook &) const = default;
};

QList<CellLook> Looks(const YearView *grid, Kind kind) {
    QList<CellLook> looks;
    for (int i = 0; i < YearView::Count(kind); ++i)
        looks << CellLook{grid->CellText(kind, i), grid->CellColor(kind, i), grid->IsCellBold(kind, i),
                          grid->IsCellShown(kind, i)};
    return looks;
}

// The cells whose look differs between two states of the grid.
QRegion ChangedCells(const YearView *grid, const std::map<Kind, QList<CellLook>> &before) {
    QRegion changed;
    for (const auto &[kind, looks] : before) {
        const QList<CellLook> now = Looks(grid, kind);
        for (int i = 0; i < now.size(); ++i)
            if (now[i] != looks[i]) changed += grid->CellRect(kind, i);
    }
    return changed;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // 5 March 2025 is a Wednesday with no event in Fixture, so its look comes from being today and
    // nothing else.
    FakeClock clock_{QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0))};
    RecordingNotifier notifier_;
    // Declared last, so it is destroyed before the clock, the notifier and the folder it was made
    // with.
    std::unique_ptr<MainWindow> window_;

    // Takes UTF-8, while the closing tests decode the file from cp1251 before they compare it with
    // a fixture.
    void writeMemo(const QByteArray &utf8) {
        QVERIFY(WriteMemo(dir_.filePath("memo.ini").toStdString(), utf8.toStdString()));
    }

    // readFirst: memo.ini read and scanned before the window is made, as the
    // program does while the toolkit starts; scannedOn: the day that scan
    // took for today, the clock's by default.
    void start(const char *weekOption, bool readFirst = false, QDate scannedOn = {}) {
        if (weekOption) writeMemo(Fixture(weekOption));
        const std::string path = dir_.filePath("memo.ini").toStdString();
        std::optional<StartUpRead> firstRead;
        if (scannedOn.isNull()) scannedOn = clock_.Now().date();
        if (readFirst)
            firstRead =
                ReadAndScan(path, {scannedOn.year(), scannedOn.month(), scannedOn.day()}, MainWindow::kStartOption);
        window_ = std::make_unique<MainWindow>(clock_, notifier_, path);
        window_->StartUp(std::move(firstRead));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Searches the whole tree of children, and T may be a base class, as QAbstractButton is for
    // the buttons. The window owns the result, so it must not be used after window_ is reset.
    template <typename T> T *find(const QString &name) {
        T *widget = window_->findChild<T *>(name);
        // A failed QVERIFY returns without a value, which does not compile in a function that has
        // to return one. qFatal ends the run instead.
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }

    YearView *grid() { return window_->View(); }

    // The index of a day's cell in the year shown.
    int dayCell(int month, int day) {
        for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
            if (grid()->CellText(Kind::Day, k) == QString::number(day)) return k;
        qFatal("no day %d.%d", day, month);
    }
    QColor dayColor(int month, int day) { return grid()->CellColor(Kind::Day, dayCell(month, day)); }
    bool dayBold(int month, int day) { return grid()->IsCellBold(Kind::Day, dayCell(month, day)); }
    QString cellText(Kind kind, int index) { return grid()->CellText(kind, index); }

    // As the user clicks: at the middle of the day's cell.
    void clickDay(int month, int day) {
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->CellRect(Kind::Day, dayCell(month, day)).center());
    }

    QColor textColor(QWidget *widget) { return widget->palette().color(QPalette::WindowText); }

    QString yearText() { return find<QLineEdit>("Text1")->text(); }

    // The clock must be moved first, because the tick takes its time from it.
    void tickAt(const QDate &date, const QTime &time) {
        clock_.set(QDateTime(date, time));
        window_->ClockTick();
    }

    // Raw bytes as stored; pass them through DecodeCp1251 before comparing them with UTF-8 text.
    std::string memoBytes() { return ReadBytes(dir_.filePath("memo.ini").toStdString()); }

    // Tells a file left alone from one replaced by a copy with equal bytes, since a new file put
    // in its place has another number. A file that cannot be examined gives 0.
    ino_t Inode() {
        struct stat st {};
        return stat(dir_.filePath("memo.ini").toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    }

private slots:
    // Only the today line, the clock, the hint and the year box are centred;
    // week numbers, day numbers and weekday headings keep the left alignment.
    void alignmentOfTheTextsAsDescribed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("centred");
        for (const char *name : {"Label1", "Label4", "Label5", "Text1"}) QTest::newRow(name) << QString(name) << true;
    }

    void alignmentOfTheTextsAsDescribed() {
        QFETCH(QString, name);
        QFETCH(bool, centred);
        start("First");
        QWidget *widget = find<QWidget>(name);
        // QLineEdit and QLabel each have their own alignment() with no common base that declares
        // it, so the cast picks the right one. Text1 is the line edit, the other names are labels.
        const Qt::Alignment alignment = qobject_cast<QLineEdit *>(widget)
                                            ? qobject_cast<QLineEdit *>(widget)->alignment()
                                            : qobject_cast<QLabel *>(widget)->alignment();
        QCOMPARE(bool(alignment & Qt::AlignHCenter), centred);
        if (!centred) QVERIFY(alignment & Qt::AlignLeft);
    }

    // The grid's texts are painted from their cell's left edge: the first
    // column of ink lies within the glyph's bearing, where a centred text
    // would start some pixels in, even a one-digit number in a 17-pixel cell.
    void gridTextsKeepTheLeftAlignment_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("Week_0") << Kind::Week << 0;
        QTest::newRow("Week_70, December's last") << Kind::Week << 70;
        QTest::newRow("Num_2, 1 January") << Kind::Day << 2;
        QTest::newRow("Num_492, 31 December") << Kind::Day << 492;
        QTest::newRow("DenNed_0") << Kind::WeekdayHeading << 0;
        QTest::newRow("DenNed_41") << Kind::WeekdayHeading << 41;
        QTest::newRow("Label3_0") << Kind::WeekHeading << 0;
    }
    void gridTextsKeepTheLeftAlignment() {
        QFETCH(Kind, kind);
        QFETCH(int, index);
        start("First");
        QVERIFY(grid()->IsCellShown(kind, index));
        const QImage shot = grid()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QRect cell = grid()->CellRect(kind, index);
        const QRect pixels(cell.topLeft() * ratio, cell.size() * ratio);
        const QRgb background = shot.pixel(pixels.topLeft());
        int ink = -1;
        for (int x = pixels.left(); x <= pixels.right() && ink < 0; ++x)
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                if (shot.pixel(x, y) != background) {
                    ink = x - pixels.left();
                    break;
                }
        QVERIFY2(ink >= 0 && ink <= 2 * ratio, qPrintable(QStringLiteral("ink starts %1 px in").arg(ink)));
    }

    // Tests move the clock and collect messages, so both are put back before the next test or data
    // row starts.
    void init() {
        notifier_.messages.clear();
        clock_.set(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
    }
    // The window goes first, so that the file is removed with no window still open on it.
    // QFile::remove does not delete folders, so a test that puts a folder under this name has to
    // remove it itself.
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
        // No tick has come yet, so the label still has its starting text and not a time.
        QCOMPARE(find<QLabel>("Label4")->text(), QStringLiteral("Текущее время"));
        QVERIFY(find<QRadioButton>("First")->isChecked());

        QVERIFY(dayBold(3, 5));
        // Today is yellow, a holiday bright red, a personal date purple and an ordinary Sunday a
        // darker red. Later tests tell a holiday from a Sunday by these two reds.
        QCOMPARE(dayColor(3, 5), QColor(255, 255, 0));
        QCOMPARE(dayColor(3, 8), QColor(255, 0, 0));
        QCOMPARE(dayColor(6, 14), QColor(192, 0, 192));
        QVERIFY(!dayBold(3, 6));
        QCOMPARE(dayColor(3, 9), QColor(192, 0, 0)); // a plain Sunday

        QCOMPARE(cellText(Kind::Month, 1), QStringLiteral("Феараль"));
        // Headings come in groups of seven from Monday to Sunday, so multiples of 7 are Mondays
        // and 35 + 6 = 41 is the last Sunday.
        for (int i : {0, 7, 35}) QCOMPARE(cellText(Kind::WeekdayHeading, i), QStringLiteral("Понедельник"));
        QCOMPARE(cellText(Kind::WeekdayHeading, 41), QStringLiteral("Воскресенье"));
        for (const char *holder : {"Label2", "Label6", "Label7"}) QVERIFY(!find<QLabel>(holder)->isVisible());
        QVERIFY(notifier_.messages.isEmpty());
    }

    // The option comes as well from a read made before the window.
    void fullWeekOptionIsSelectedFromTheFile_data() {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("read by the start-up") << false;
        QTest::newRow("read before the window") << true;
    }
    void fullWeekOptionIsSelectedFromTheFile() {
        QFETCH(bool, readFirst);
        start("Full", readFirst);
        QVERIFY(find<QRadioButton>("First_Full")->isChecked());
        // The week of 1 January 2025 starts on 30 December 2024 and so still counts for 2024. That
        // year began on a Monday, and 30 December is its 365th day: 364 / 7 = 52 whole weeks lie
        // before it, which makes this week 53.
        QCOMPARE(cellText(Kind::Week, 0), QStringLiteral("53")); // 2025 counted from its first full week
    }

    // The start-up scan counts days in the grid of the year the box shows,
    // which a system clock outside 1900..2099 does not name: 1 March is 9
    // days after 20 February in 1900 and 2099, 10 in a leap year.
    void startUpScansTheYearTheBoxShows_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDate>("scannedAheadOn"); // none: no scan before the window
        QTest::newRow("a leap year in the range") << QDate(2024, 2, 20) << QByteArray("Весна,1,3,30") << "2024"
                                                  << "10 дней до: Весна." << QDate();
        // A scan made ahead is taken only for the day it took for today.
        QTest::newRow("scanned ahead for today") << QDate(2024, 2, 20) << QByteArray("Весна,1,3,30") << "2024"
                                                 << "10 дней до: Весна." << QDate(2024, 2, 20);
        QTest::newRow("scanned ahead before midnight") << QDate(2024, 2, 20) << QByteArray("Весна,1,3,30") << "2024"
                                                       << "10 дней до: Весна." << QDate(2024, 2, 19);
        QTest::newRow("a leap year before 1900") << QDate(1896, 2, 20) << QByteArray("Весна,1,3,30") << "1900"
                                                 << "9 дней до: Весна." << QDate();
        QTest::newRow("a leap year after 2099") << QDate(2148, 2, 20) << QByteArray("Весна,1,3,30") << "2099"
                                                << "9 дней до: Весна." << QDate();
        QTest::newRow("past the years a layout takes") << QDate(3000, 3, 5) << QByteArray("Праздник,10,3,7") << "2099"
                                                       << "5 дней до: Праздник." << QDate();
    }
    void startUpScansTheYearTheBoxShows() {
        QFETCH(QDate, today);
        QFETCH(QByteArray, event);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        QFETCH(QDate, scannedAheadOn);
        clock_.set(QDateTime(today, QTime(10, 0, 0)));
        writeMemo("Заголовок\r\n \r\n[national]\r\n" + event +
                  "\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n[week]\r\nFirst\r\nEnd [week]\r\n");
        start(nullptr, !scannedAheadOn.isNull(), scannedAheadOn);
        QCOMPARE(yearText(), shown);
        QVERIFY(window_->CurrentReminderWindow());
        const std::vector<ReminderLine> lines = window_->CurrentReminderWindow()->Lines();
        QCOMPARE(lines.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(lines[0].text), line);
    }

    void missingFileIsCreatedWithTheDefaults_data() {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("read by the start-up") << false;
        QTest::newRow("read before the window, found missing") << true;
    }
    void missingFileIsCreatedWithTheDefaults() {
        QFETCH(bool, readFirst);
        // Nothing has been written and cleanup() removed the last file, so the start finds none.
        // In the second row the read made ahead finds none either, and StartUp still has to create
        // it.
        start(nullptr, readFirst);
        QVERIFY(QFile::exists(dir_.filePath("memo.ini")));
        QVERIFY(find<QRadioButton>("First")->isChecked());
        // 7 January 2025 is a Tuesday and no fixture was written, so the holiday red can only come
        // from the default contents.
        QCOMPARE(dayColor(1, 7), QColor(255, 0, 0));
    }

    // A file that cannot be taken for a calendar is named to the user and left as it is.
    // One row of cases a line, as the table reads.
    // clang-format off
    void unreadableFileIsToldAndLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("a folder") << "folder" << "Не удаётся открыть";
        QTest::newRow("too large") << "large" << "(больше 16 МБ)";
        QTest::newRow("too many lines") << "lines" << "(больше 1 000 000 строк)";
    }
    // clang-format on
    void unreadableFileIsToldAndLeftAlone() {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        const QString path = dir_.filePath("memo.ini");
        // One heading line and then as many empty lines as the limit allows, so the file is one
        // line too long. With a million lines it is only about 1 MB, far below the size limit, so
        // the line limit is the one that answers.
        const QByteArray manyLines = QByteArray("[national]\r\n") + QByteArray("\n").repeated(kMaxEventFileLines);
        if (kind == "folder") {
            QVERIFY(QDir(dir_.path()).mkdir("memo.ini"));
        } else if (kind == "lines") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(manyLines), manyLines.size());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit, the smallest size that must be refused.
            QVERIFY(file.resize(qint64(kMaxEventFileBytes) + 1)); // sparse, no disk used
        }
        // Made here and not through start(), since the test needs only the messages and the file
        // and never shows the window.
        window_ = std::make_unique<MainWindow>(clock_, notifier_, path.toStdString());
        window_->StartUp();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages[0].first, QStringLiteral("Ошибка!"));
        QVERIFY2(notifier_.messages[0].second.contains(told), qPrintable(notifier_.messages[0].second));
        if (kind != "folder") QVERIFY(notifier_.messages[0].second.contains("слишком велик"));
        // The refusal does not stop the start: the current year is still shown.
        QCOMPARE(find<QLineEdit>("Text1")->text(), QStringLiteral("2025"));
        // The window is destroyed before the file is examined, so a write during its destruction
        // would be noticed too.
        window_.reset();
        if (kind == "folder") {
            QVERIFY(QFileInfo(path).isDir());
            // Needed here because the QFile::remove in cleanup() cannot delete a folder, and the
            // next row needs the name free.
            QDir(path).removeRecursively();
        } else if (kind == "lines") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), manyLines);
        } else {
            // The size alone is compared, which avoids reading more than 16 MB of zeros.
            QCOMPARE(QFileInfo(path).size(), qint64(kMaxEventFileBytes) + 1);
        }
    }

    // Another user's link in a folder everyone may write is not followed: the
    // user is told why, and neither start-up nor closing writes through it.
    void untrustedLinkIsToldAndNotFollowed() {
        const QString path = dir_.filePath("memo.ini");
        const std::string target = dir_.filePath("elsewhere.ini").toStdString();
        writeMemo(Fixture("First"));
        // The real file moves aside and a link takes its name, so anything written through the
        // link would show up in elsewhere.ini.
        QVERIFY(QFile::rename(path, QString::fromStdString(target)));
        QVERIFY(QFile::link(QString::fromStdString(target), path));
        // Mode 01777 lets everyone write and has the sticky bit, as the system's temporary folder
        // does.
        QVERIFY(::chmod(dir_.path().toLocal8Bit().constData(), 01777) == 0);
        // lchown changes the owner of the link itself, where chown would follow it and change the
        // target. Without the privilege the call fails and the test is skipped.
        const bool otherOwner = ::lchown(path.toLocal8Bit().constData(), 65534, 65534) == 0;
        if (!otherOwner) {
            // QSKIP returns at once, so both files are removed before it. cleanup() knows only
            // memo.ini and would leave the target behind.
            QFile::remove(path);
            QFile::remove(QString::fromStdString(target));
            QSKIP("giving the link to another user needs CAP_CHOWN");
        }
        const std::string before = ReadBytes(target);
        window_ = std::make_unique<MainWindow>(clock_, notifier_, path.toStdString());
        window_->StartUp();
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages[0].first, QStringLiteral("Ошибка!"));
        QCOMPARE(notifier_.messages[0].second,
                 QStringLiteral("Файл memo.ini — символическая ссылка другого пользователя в общей папке. Программа "
                                "по такой ссылке не переходит и ничего в файл не записывает. Календарь показан без "
                                "событий."));
        QCOMPARE(find<QLineEdit>("Text1")->text(), QStringLiteral("2025"));
        // The file gave no option, so the close tries to store one and is refused.
        window_->CloseMainWindow();
        QCOMPARE(notifier_.messages.size(), 2);
        QCOMPARE(notifier_.messages[1].second,
                 QStringLiteral("Не удалось сохранить выбор недель в файл memo.ini: это символическая ссылка другого "
                                "пользователя в общей папке, и программа по ней не переходит. Файл оставлен как был."));
        QCOMPARE(ReadBytes(target), before);
        QVERIFY(QFileInfo(path).isSymLink());
        // The exact listing shows that no temporary or hidden file was left behind by the refused
        // write.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 (QStringList{"elsewhere.ini", "memo.ini"}));
        window_.reset();
        // The folder serves the whole run, so its private mode is restored for the tests that
        // follow.
        QVERIFY(::chmod(dir_.path().toLocal8Bit().constData(), 0700) == 0);
        QFile::remove(QString::fromStdString(target));
    }

    void enterShowsTheTypedYearAndTheOptionWaitsForIt() {
        start("First");
        QLineEdit *text = find<QLineEdit>("Text1");
        // keyClicks types into what is already there, so the old year has to go first.
        text->clear();
        QTest::keyClicks(text, "2021");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(cellText(Kind::Day, 0), QStringLiteral("00")); // 1 January 2021 is a Friday
        // Row 0 is Monday, so a Friday falls on cell 4.
        QCOMPARE(cellText(Kind::Day, 4), QStringLiteral("1"));
        // 5 March is today only in 2025, so the same date in 2021 has no bold.
        QVERIFY(!dayBold(3, 5));

        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        // Choosing the option alone redraws nothing: the first week keeps its number until
        // Command1 shows the year again.
        QCOMPARE(cellText(Kind::Week, 0), QStringLiteral("1"));
        QTest::mouseClick(find<QAbstractButton>("Command1"), Qt::LeftButton);
        // The first full week of 2020 starts on 6 January, its 6th day, and the week of 1 January
        // 2021 starts on 28 December, its 363rd. (363 - 6) / 7 = 51 weeks lie between, so this is
        // week 52.
        QCOMPARE(cellText(Kind::Week, 0), QStringLiteral("52")); // 2021 counted from its first full week
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void navigation_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("back") << "2025" << "Back" << "2024";
        QTest::newRow("forward") << "2025" << "Forward" << "2026";
        QTest::newRow("down key") << "2025" << "Down" << "2024";
        QTest::newRow("up key") << "2025" << "Up" << "2026";
        QTest::newRow("back at the first year") << "1900" << "Back" << "1900";
        QTest::newRow("forward at the last year") << "2099" << "Forward" << "2099";
        QTest::newRow("typed year is the base") << "1999" << "Forward" << "2000";
        // The step is taken from the number typed; the clamp comes after it.
        QTest::newRow("back from above the range") << "2500" << "Back" << "2099";
        QTest::newRow("forward from zero") << "0" << "Forward" << "1900";
        QTest::newRow("forward from below the range") << "1899" << "Forward" << "1900";
        QTest::newRow("up key from a negative year") << "-7" << "Up" << "1900";
        QTest::newRow("down key from just above the range") << "2100" << "Down" << "2099";
        QTest::newRow("down key from two above the range") << "2101" << "Down" << "2099";
        QTest::newRow("back from a year of many digits") << "99999999999999999999" << "Back" << "2099";
        QTest::newRow("forward from a year of many digits") << "123456789012345678901234567890" << "Forward" << "2099";
        QTest::newRow("forward from a negative year of many digits") << "-99999999999999999999" << "Forward"
                                                                     << "1900";
        QTest::newRow("fraction") << "2025.5" << "Back" << "2025.5";
        QTest::newRow("not a number") << "abc" << "Back" << "abc";
        QTest::newRow("today line") << "1990" << "Label1" << "2025";
    }
    // clang-format on
    void navigation() {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        start("First");
        QLineEdit *text = find<QLineEdit>("Text1");
        text->setText(from); // typed, not shown yet
        if (action == "Down" || action == "Up")
            QTest::keyClick(text, action == "Down" ? Qt::Key_Down : Qt::Key_Up);
        else if (action == "Label1")
            QTest::mouseClick(find<QLabel>("Label1"), Qt::LeftButton);
        else
            QTest::mouseClick(find<QAbstractButton>(action), Qt::LeftButton);
        QCOMPARE(text->text(), expected);
        // The grid follows: 1 January's weekday row tells the year.
        const int year = expected.toInt();
        if (year) QCOMPARE(cellText(Kind::Day, QDate(year, 1, 1).dayOfWeek() - 1), QStringLiteral("1"));
    }

    // A step of the year only repaints the grid's cells that change: no
    // control is made, moved or resized, nothing around the grid is repainted
    // but the year box, and a redraw of the year already shown repaints nothing.
    void yearStepRepaintsOnlyTheGrid_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("down") << int(Qt::Key_Down);
    }
    void yearStepRepaintsOnlyTheGrid() {
        QFETCH(int, key);
        start("First");
        // Taken before the step, to be compared by pointer and by geometry afterwards.
        const QList<QWidget *> controls = window_->findChildren<QWidget *>();
        QList<QRect> geometries;
        for (QWidget *w : controls) geometries << w->geometry();
        RepaintSpy spy;
        // Installed only after start() has waited for the window, so the paints of the first
        // showing are not counted on purpose.
        qApp->installEventFilter(&spy);
        const auto settle = [] {
            // Handling one event may post another, such as an update request, so several rounds
            // are run before the result is read.
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        };

        std::map<Kind, QList<CellLook>> before;
        // The looks must be copied before the key is pressed, as the grid keeps only its present
        // state.
        for (Kind kind : {Kind::Month, Kind::Week, Kind::Day, Kind::WeekdayHeading, Kind::WeekHeading})
            before[kind] = Looks(grid(), kind);
        QTest::keyClick(find<QLineEdit>("Text1"), Qt::Key(key));
        settle();
        QCOMPARE(yearText(), QString::number(key == Qt::Key_Up ? 2026 : 2024));
        QVERIFY(spy.painted.contains("YearView"));
        const QRegion changed = ChangedCells(grid(), before);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!spy.gridPainted.isEmpty());
        // Subtracting the changed cells leaves whatever was painted without need; a single
        // leftover pixel fails the test.
        QVERIFY2((spy.gridPainted - changed).isEmpty(), "the grid repainted cells that did not change");
        // Adding the grid's position turns its cell coordinates into those of the window, in which
        // Frame1's geometry and windowPainted are given.
        const QRegion changing = QRegion(find<QWidget>("Frame1")->geometry()) + changed.translated(grid()->pos());
        // The year box, its frame and the window behind may paint, because the box has a new text
        // and the cells have a background. Any other name is a control that should have stayed
        // still.
        for (const QString &name : spy.painted)
            if (name != "YearView" && name != "Text1" && name != "Frame1" && name != "Form1")
                QFAIL(qPrintable(name + " repainted"));
        QVERIFY((spy.windowPainted - changing).isEmpty());
        // Equal lists mean the same pointers in the same order, so no control was made, deleted or
        // replaced.
        QCOMPARE(window_->findChildren<QWidget *>(), controls);
        for (int i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), geometries[i]);

        // The records are emptied so that the second half measures only the redraw of a year
        // already on screen.
        spy.painted.clear();
        spy.windowPainted = {};
        spy.gridPainted = {};
        window_->ShowYear();
        settle();
        for (const char *name : {"Text1", "Frame1", "Form1"}) spy.painted.remove(name); // the cursor may blink
        QVERIFY((spy.windowPainted - find<QWidget>("Frame1")->geometry()).isEmpty());
        QVERIFY2(spy.painted.isEmpty(), qPrintable(QStringList(spy.painted.values()).join(' ')));
        qApp->removeEventFilter(&spy);
    }

    void clockAndCaption() {
        start("First");
        QCOMPARE(find<QTimer>("Timer1")->interval(), 1000);
        QCOMPARE(find<QTimer>("Timer2")->interval(), 60000);
        tickAt(QDate(2025, 3, 5), QTime(9, 5, 7));
        // The hour has no leading zero, while minutes and seconds always take two digits.
        QCOMPARE(find<QLabel>("Label4")->text(), QStringLiteral("9:05:07"));
        tickAt(QDate(2025, 3, 5), QTime(13, 4, 5));
        QCOMPARE(find<QLabel>("Label4")->text(), QStringLiteral("13:04:05"));

        window_->showMinimized();
        // The title follows the window's state at a tick, so each change of state needs one before
        // the title is compared.
        window_->ClockTick();
        QCOMPARE(window_->windowTitle(), QStringLiteral("05.03.2025 Календарь"));
        window_->showNormal();
        window_->ClockTick();
        QCOMPARE(window_->windowTitle(), QStringLiteral("Календарь 1900-2099 гг."));
    }

    // The minute tick redraws only the current year: a holiday added to the
    // file shows up there, and not while another year is shown.
    void minuteTickRedrawsOnlyTheCurrentYear() {
        // " 2025" is the same number with a space before it. It must not count as the current
        // year, since the tick goes by the text "2025".
        for (const QString shown : {"2025", "2024", " 2025"}) {
            start("First");
            find<QLineEdit>("Text1")->setText(shown);
            find<QAbstractButton>("Command1")->click();
            // 10 March 2025 is a Monday, so it can turn red only through the holiday added here,
            // after the year was drawn.
            writeMemo(Fixture("First").replace("[national]\r\n", "[national]\r\nНовый,10,3,1\r\n"));
            clock_.set(QDateTime(QDate(2025, 3, 6), QTime(10, 0, 0)));
            // The today line must change in all three rounds, while the grid takes the new day and
            // the new file only in the first.
            window_->TodayLineTick();
            QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Сегодня: 06.03.2025"));
            const bool redrawn = shown == "2025";
            QCOMPARE(dayColor(3, 10) == QColor(255, 0, 0), redrawn);
            QCOMPARE(dayBold(3, 6), redrawn);
            // Qt Test calls this only after the whole function, so each round of the loop clears
            // its own window and file.
            cleanup();
        }
    }

    // A journal beside the file that is not its own (another file's, as a
    // copied folder has it) is told once, at the start, not at every restart,
    // and left as it is with the file.
    void aJournalNotTheFilesOwnIsToldOnce() {
        const QString journal = dir_.filePath("memo.ini.journal");
        const std::string text = "memo.ini rewrite journal 1\nfile 1 2\n";
        QVERIFY(pc::test::WriteBytes(journal.toStdString(), text));
        start("First", true);
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages[0].first, QStringLiteral("Внимание!"));
        QVERIFY2(notifier_.messages[0].second.startsWith(
                     QStringLiteral("Рядом с файлом ") + dir_.filePath("memo.ini") +
                     QStringLiteral(" лежит журнал прерванной записи memo.ini.journal, который к этому файлу не "
                                    "подходит")),
                 qPrintable(notifier_.messages[0].second));
        QVERIFY(find<QRadioButton>("First")->isChecked());
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 1));
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(ReadBytes(journal.toStdString()), text);
        QFile::remove(journal);
    }

    void restartOnceANewDay() {
        start("First");
        QLineEdit *text = find<QLineEdit>("Text1");
        tickAt(QDate(2025, 3, 5), QTime(23, 59, 59));
        // Typed but not shown, 2010 serves as a marker: a restart puts the current year back over
        // it.
        text->setText("2010");
        // Midnight itself does not restart; the tick one second later does.
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 0));
        QCOMPARE(text->text(), QStringLiteral("2010"));
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 1));
        QCOMPARE(text->text(), QStringLiteral("2025"));
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Сегодня: 06.03.2025"));
        QVERIFY(dayBold(3, 6));
        text->setText("2010");
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 2));
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 1)); // a clock set back does not restart twice
        QCOMPARE(text->text(), QStringLiteral("2010"));

        // Asleep over midnight: the first tick of the next day restarts.
        tickAt(QDate(2025, 3, 8), QTime(7, 30, 0));
        QCOMPARE(text->text(), QStringLiteral("2025"));
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Сегодня: 08.03.2025"));
    }

    void closingStoresTheWeekOption() {
        start("First");
        QSignalSpy ended(window_.get(), &MainWindow::endRequested);
        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        QTest::mouseClick(find<QAbstractButton>("Close_Buttn"), Qt::LeftButton);
        // The whole file is compared, so the close may change the option and nothing else.
        QCOMPARE(QString::fromStdString(DecodeCp1251(memoBytes())), QString::fromUtf8(Fixture("Full")));
        QCOMPARE(ended.count(), 1);
        QVERIFY(notifier_.messages.isEmpty());
    }

    void closingThatCannotWriteTellsAndStillEnds() {
        start("First");
        QSignalSpy ended(window_.get(), &MainWindow::endRequested);
        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        // A folder takes the file's place after the start. The option was changed, so the close
        // has to write, and it cannot.
        QFile::remove(dir_.filePath("memo.ini"));
        QVERIFY(QDir(dir_.path()).mkdir("memo.ini"));
        QTest::mouseClick(find<QAbstractButton>("Close_Buttn"), Qt::LeftButton);
        QCOMPARE(notifier_.messages.size(), 1);
        QCOMPARE(notifier_.messages[0].first, QStringLiteral("Ошибка!"));
        // The failed write is told once and does not hold the window back from ending.
        QCOMPARE(ended.count(), 1);
        QVERIFY(QFileInfo(dir_.filePath("memo.ini")).isDir());
        QDir(dir_.filePath("memo.ini")).removeRecursively();
    }

    // A close writes the option only when this window's choice differs from
    // what it read, or the file has none.
    void closingWritesOnlyAChoice_data() {
        QTest::addColumn<QString>("option"); // in the file; empty for no [week] block
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("stored"); // what the close stores; empty for nothing
        QTest::newRow("untouched") << "First" << QStringList{} << "";
        QTest::newRow("untouched, Full") << "Full" << QStringList{} << "";
        // Two clicks that end at the option read from the file make no choice, so nothing is
        // written.
        QTest::newRow("chosen and chosen back") << "First" << QStringList{"First_Full", "First"} << "";
        QTest::newRow("the file has no option") << "" << QStringList{} << "First";
    }
    void closingWritesOnlyAChoice() {
        QFETCH(QString, option);
        QFETCH(QStringList, clicks);
        QFETCH(QString, stored);
        QByteArray file = Fixture("First");
        // Removes the whole [week] block and keeps the line with one space that stood before it.
        if (option.isEmpty())
            file.chop(int(qstrlen("[week]\r\nFirst\r\nEnd [week]\r\n")));
        else
            file = Fixture(qPrintable(option));
        writeMemo(file);
        start(nullptr);
        for (const QString &name : clicks) QTest::mouseClick(find<QRadioButton>(name), Qt::LeftButton);
        // Taken after the start, so only what the close does is measured.
        const std::string before = memoBytes();
        const ino_t inode = Inode();
        QTest::mouseClick(find<QAbstractButton>("Close_Buttn"), Qt::LeftButton);
        QVERIFY(notifier_.messages.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(memoBytes(), before);
            QCOMPARE(Inode(), inode);
        } else {
            // The new block is added at the end behind its own line with one space, with the rest
            // of the file unchanged.
            QCOMPARE(QString::fromStdString(DecodeCp1251(memoBytes())),
                     QString::fromUtf8(file + " \r\n[week]\r\n" + stored.toUtf8() + "\r\nEnd [week]\r\n"));
        }
    }

    // Two windows on one file, the second standing for another program: the
    // one closed last, untouched, keeps the other's choice.
    void anUntouchedWindowKeepsAnotherWindowsChoice() {
        start("First");
        // Both windows read First here, before either makes a choice. This one is local, so it is
        // destroyed when the function ends, before cleanup() removes the file.
        MainWindow other(clock_, notifier_, dir_.filePath("memo.ini").toStdString());
        other.StartUp();
        other.show();
        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        QTest::mouseClick(find<QAbstractButton>("Close_Buttn"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(DecodeCp1251(memoBytes())), QString::fromUtf8(Fixture("Full")));
        // This window still shows First while the file says Full. Its choice equals what it read
        // itself, so it writes nothing; comparing with the file instead would undo the other's
        // choice.
        QTest::mouseClick(other.findChild<QAbstractButton *>("Close_Buttn"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(DecodeCp1251(memoBytes())), QString::fromUtf8(Fixture("Full")));
        QVERIFY(notifier_.messages.isEmpty());
    }

    // The midnight restart reads the option again: a choice of what the
    // window read at the first start is then a change, and is stored.
    void theRestartReadsTheOptionAgain() {
        start("First");
        writeMemo(Fixture("Full")); // another program's choice
        tickAt(QDate(2025, 3, 6), QTime(0, 0, 1));
        QVERIFY(find<QRadioButton>("First_Full")->isChecked());
        // First is what the window read at its first start but no longer what it read last, so it
        // now counts as a change.
        QTest::mouseClick(find<QRadioButton>("First"), Qt::LeftButton);
        QTest::mouseClick(find<QAbstractButton>("Close_Buttn"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(DecodeCp1251(memoBytes())), QString::fromUtf8(Fixture("First")));
    }

    void windowSystemCloseEndsWithoutStoring() {
        start("First");
        QSignalSpy ended(window_.get(), &MainWindow::endRequested);
        QTest::mouseClick(find<QRadioButton>("First_Full"), Qt::LeftButton);
        const std::string before = memoBytes();
        // close() takes the window system's way out, not the button's: it asks for the end once
        // and drops the changed option.
        window_->close();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(memoBytes(), before);
    }

    // A click is a press and a release of the left button on one shown day;
    // where two cells share their edge pixels, the later cell lies on top,
    // as the labels did.
    // One row of cases a line, as the table reads.
    // clang-format off
    void aClickIsAPressAndAReleaseOnOneDay_data() {
        QTest::addColumn<QString>("pressAt"); // day.month and where in its cell
        QTest::addColumn<QString>("releaseAt");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("told"); // 8 March's holiday
        QTest::newRow("8 March") << "8.3 middle" << "8.3 middle" << int(Qt::LeftButton) << true;
        QTest::newRow("1 March's right edge, under 8 March") << "1.3 right" << "1.3 right" << int(Qt::LeftButton) << true;
        QTest::newRow("7 March's bottom edge, under 8 March") << "7.3 bottom" << "7.3 bottom" << int(Qt::LeftButton) << true;
        QTest::newRow("8 March's bottom edge, under 9 March") << "8.3 bottom" << "8.3 bottom" << int(Qt::LeftButton) << false;
        QTest::newRow("released on the next day") << "8.3 middle" << "9.3 middle" << int(Qt::LeftButton) << false;
        QTest::newRow("pressed on the day before") << "7.3 middle" << "8.3 middle" << int(Qt::LeftButton) << false;
        QTest::newRow("released within the pressed cell, over its neighbour") << "8.3 middle" << "8.3 bottom"
                                                                               << int(Qt::LeftButton) << true;
        QTest::newRow("the right button") << "8.3 middle" << "8.3 middle" << int(Qt::RightButton) << false;
    }
    // clang-format on
    void aClickIsAPressAndAReleaseOnOneDay() {
        QFETCH(QString, pressAt);
        QFETCH(QString, releaseAt);
        QFETCH(int, button);
        QFETCH(bool, told);
        start("First");
        const auto point = [this](const QString &where) {
            const QStringList parts = where.split(' ');
            const QStringList date = parts[0].split('.');
            const QRect cell = grid()->CellRect(Kind::Day, dayCell(date[1].toInt(), date[0].toInt()));
            if (parts[1] == "right") return QPoint(cell.right(), cell.center().y());
            if (parts[1] == "bottom") return QPoint(cell.center().x(), cell.bottom());
            return cell.center();
        };
        QTest::mousePress(grid(), Qt::MouseButton(button), {}, point(pressAt));
        QTest::mouseRelease(grid(), Qt::MouseButton(button), {}, point(releaseAt));
        QCOMPARE(notifier_.messages.isEmpty(), !told);
        if (told) QCOMPARE(notifier_.messages, (QList<QPair<QString, QString>>{{"Праздник!", "Женский день"}}));
    }

    // A press on an empty cell or beside the days tells nothing, and a click
    // leaves the keyboard focus in the year box.
    void aClickBesideTheDaysTellsNothing() {
        start("First");
        QVERIFY(!grid()->IsCellShown(Kind::Day, 0)); // 1 January 2025 is a Wednesday
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->CellRect(Kind::Day, 0).center());
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->CellRect(Kind::Week, 0).center());
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->CellRect(Kind::WeekdayHeading, 0).center());
        clickDay(3, 9); // a plain Sunday
        QVERIFY(notifier_.messages.isEmpty());
        QVERIFY(find<QLineEdit>("Text1")->hasFocus());
    }

    // [once] and [moving] are coloured at start-up, whichever read made the
    // scan, and after a year step; a click tells them.
    void datedSectionsAreColouredAndTold_data() {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("read by the start-up") << false;
        QTest::newRow("read before the window") << true;
    }
    void datedSectionsAreColouredAndTold() {
        QFETCH(bool, readFirst);
        writeMemo(Fixture("First") + "[once]\r\nПриём,10,4,2025,\r\nEnd [once]\r\n[moving]\r\nПасха,Пасха,\r\n"
                                     "End [moving]\r\n");
        start(nullptr, readFirst);
        const QColor national(255, 0, 0), personal(192, 0, 192);
        QCOMPARE(dayColor(4, 20), national); // Easter of 2025
        QCOMPARE(dayColor(4, 10), personal);
        clickDay(4, 20);
        QCOMPARE(notifier_.messages, (QList<QPair<QString, QString>>{{"Праздник!", "Пасха"}}));
        window_->StepYear(-1);
        QCOMPARE(dayColor(5, 5), national); // Easter of 2024
        QVERIFY(dayColor(4, 10) != personal);
    }

    void clickOnADayTellsWhatFallsOnIt() {
        start("First");
        clickDay(3, 8);
        QCOMPARE(notifier_.messages, (QList<QPair<QString, QString>>{{"Праздник!", "Женский день"}}));
        // Messages pile up in the recorder, so it is emptied between clicks; comparing the whole
        // list then shows that a click gave exactly one.
        notifier_.messages.clear();
        clickDay(3, 5);
        QCOMPARE(notifier_.messages, (QList<QPair<QString, QString>>{{"Текущий день", "Сегодняшнее число"}}));
        notifier_.messages.clear();
        clickDay(3, 9); // a plain Sunday
        QVERIFY(notifier_.messages.isEmpty());
    }
};

// Creates the application object the widgets need and runs the private slots as tests. The class
// with Q_OBJECT stands in this source file, so the moc output has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
