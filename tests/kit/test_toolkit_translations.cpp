#include "app/main_window.h"
#include "kit/toolkit_translations.h"
#include "kit/user_notifier.h"
#include "support/fake_clock.h"
#include "support/recording_notifier.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace pc;

// The toolkit's standard dialogs and buttons in Russian, its translations
// read at the first standard dialog and not at start.
class TestToolkitTranslations : public QObject {
    Q_OBJECT

private slots:
    void notReadAtStart() {
        QTemporaryDir dir;
        FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
        RecordingNotifier notifier;
        MainWindow window(clock, notifier, dir.filePath("memo.ini").toStdString());
        window.StartUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!ToolkitTranslationsLoaded());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // The first message box reads them; its own button and every standard
    // one after it speak Russian.
    void readAtTheFirstMessageBox() {
        MessageBoxNotifier notifier;
        QString shownButton;
        QTimer::singleShot(0, [&shownButton] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            shownButton = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        notifier.Tell("Текст", "Заголовок", nullptr);
        QVERIFY(ToolkitTranslationsLoaded());
        QCOMPARE(shownButton, QStringLiteral("OK")); // the same word in Russian

        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
        LoadToolkitTranslations(); // again: one translator, not two
        QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);
    }
};

QTEST_MAIN(TestToolkitTranslations)
#include "test_toolkit_translations.moc"
