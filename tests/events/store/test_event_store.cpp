#include "events/store/event_store.h"

#include "events/store/file_names.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using pc::test::WriteBytes;
namespace fs = std::filesystem;

class TestEventStore : public QObject {
    Q_OBJECT

private slots:
    // Each read gives its caller what it asked for of one Windows-1251 file:
    // the names decoded, left as the file's bytes, or no lines at all.
    void eachReadGivesWhatItsCallerNeeds_data() {
        QTest::addColumn<int>("need");
        QTest::addColumn<QByteArray>("line"); // the second line; empty for no lines
        QTest::newRow("texts, decoded") << 0 << QByteArray("1.1 Новый год");
        QTest::newRow("fields, the file's bytes") << 1 << QByteArray("1.1 \xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4");
        QTest::newRow("findings, no lines") << 2 << QByteArray();
    }
    void eachReadGivesWhatItsCallerNeeds() {
        QFETCH(int, need);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const EventStore store(fs::path(dir.path().toStdString()) / kEventFileName);
        QVERIFY(WriteBytes(store.Path(), "[National]\r\n1.1 \xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4\r\nEnd\r\n"));
        const EventFile read = need == 0 ? store.ReadTexts() : need == 1 ? store.ReadFields() : store.ReadFindings();
        QCOMPARE(read.Status(), ReadStatus::Ok);
        if (line.isEmpty()) {
            QVERIFY(read.Lines().empty());
        } else {
            QCOMPARE(read.Lines().size(), std::size_t(3));
            QCOMPARE(QByteArray(read.Lines()[1].data(), qsizetype(read.Lines()[1].size())), line);
        }
    }

    // A window without --file works on memo.ini where it was started; a
    // named file is the one for a window and a command alike.
    void aNamedFileIsTheOneWorkedOn() {
        QCOMPARE(EventStore::ForWindow(std::nullopt).Path(), fs::path(kEventFileName));
        QCOMPARE(EventStore::ForWindow(std::string("other.ini")).Path(), fs::path("other.ini"));
        const std::optional<EventStore> command = EventStore::ForCommand(std::string("/x/other.ini"));
        QVERIFY(command);
        QCOMPARE(command->Path(), fs::path("/x/other.ini"));
    }

    // Nothing is written over what stands in the default file's place.
    void theDefaultFileIsMadeOnlyWhereNothingIs() {
        QTemporaryDir dir;
        const EventStore store(fs::path(dir.path().toStdString()) / kEventFileName);
        QCOMPARE(store.EnsureDefault(), EnsureResult::Created);
        QCOMPARE(store.ReadTexts().Status(), ReadStatus::Ok);
        QVERIFY(WriteBytes(store.Path(), "[National]\r\nEnd\r\n"));
        QCOMPARE(store.EnsureDefault(), EnsureResult::Existed);
        QCOMPARE(store.ReadTexts().Lines().size(), std::size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestEventStore)
#include "test_event_store.moc"
