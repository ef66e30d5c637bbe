#pragma once

#include "app/main_window.h"
#include "app/year_view.h"
#include "editor/window/editor_window.h"
#include "reminders/window/reminder_window.h"
#include "support/fake_clock.h"
#include "support/file_helpers.h"
#include "support/recording_notifier.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The three windows as a user first meets them: the main window on 5 March
// 2025, the reminder window popped up with a holiday and a personal date due
// soon, and the editor opened by its button.
struct ThreeWindows {
    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0))};
    RecordingNotifier notifier;
    std::unique_ptr<pc::MainWindow> main;

    QString memoPath() const { return dir.filePath("memo.ini"); }

    static QByteArray Memo() {
        return "Заголовок\r\n \r\n[national]\r\nЖенский день,8,3,7\r\nДень весны,1,5,1\r\nEnd [national]\r\n \r\n"
               "[personal]\r\nМама,5,3,1950,3\r\nДень свадьбы,14,3,2001,15\r\nEnd [personal]\r\n \r\n"
               "[week]\r\nFirst\r\nEnd [week]\r\n";
    }

    void open() {
        QVERIFY(pc::test::WriteMemo(memoPath().toStdString(), Memo().toStdString()));
        main = std::make_unique<pc::MainWindow>(clock, notifier, memoPath().toStdString());
        main->StartUp();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->ClockTick();
        QVERIFY(main->CurrentReminderWindow() && main->CurrentReminderWindow()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(main->CurrentReminderWindow()));
        main->findChild<QPushButton *>("Database")->click();
        QVERIFY(main->CurrentEditorWindow());
        QVERIFY(QTest::qWaitForWindowExposed(main->CurrentEditorWindow()));
    }

    QWidget *window(const QString &name) const {
        if (name == "Form1") return main.get();
        if (name == "Reminder") return main->CurrentReminderWindow();
        return main->CurrentEditorWindow();
    }

    // A control by its name, or the window itself for an empty name.
    QWidget *control(const QString &windowName, const QString &name) const {
        QWidget *w = window(windowName);
        if (name.isEmpty()) return w;
        auto *found = w->findChild<QWidget *>(name);
        if (!found) qFatal("no control %s in %s", qPrintable(name), qPrintable(windowName));
        return found;
    }

    pc::YearView *grid() const { return main->View(); }

    // The index of the main window's day cell of a day of the year shown.
    int dayCell(int month, int day) const {
        for (int k = pc::YearGrid::kCellsPerMonth * (month - 1); k < pc::YearGrid::kCellsPerMonth * month; ++k)
            if (grid()->CellText(pc::YearView::Kind::Day, k) == QString::number(day)) return k;
        qFatal("no day %d.%d", day, month);
    }

    // A grid cell's place in the window's client area.
    QRect cellPlace(pc::YearView::Kind kind, int index) const {
        const QRect r = grid()->CellRect(kind, index);
        return {grid()->mapTo(main.get(), r.topLeft()), r.size()};
    }
};
