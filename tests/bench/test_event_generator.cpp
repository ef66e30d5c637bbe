/*
 * Checks that generated event files read back through the program's own readers as the records
 * they were made from. One test walks the lines of GenerateEvents with SectionWalk, compares each
 * record with the generator's own list, then looks at the week option, at a second generation and
 * at an encode and decode round trip. The other counts what ReadDatedRecords and SectionWalk each
 * find in the output of GenerateFourSections. Both also require that the same count gives the same
 * lines again.
 */
#include "bench/event_generator.h"

#include "events/store/event_file.h"
#include "events/dated_sections.h"
#include "events/section_walk.h"

#include <QtTest>

using namespace pc;
using namespace pc::bench;

// The benchmarks and the comparison with other programs print the records in
// other formats and trust them to be what the program reads from the lines.
class TestEventGenerator : public QObject {
    Q_OBJECT

private slots:
    void linesReadBackAsTheRecords_data() {
        QTest::addColumn<int>("count");
        for (const int count : {0, 1, 2, 11, 1000, 10000}) QTest::newRow(qPrintable(QString::number(count))) << count;
    }

    void linesReadBackAsTheRecords() {
        QFETCH(int, count);
        const GeneratedFile file = GenerateEvents(static_cast<std::size_t>(count));
        QCOMPARE(file.events.size(), std::size_t(count));

        std::vector<std::pair<EventRecord, bool>> read;
        const WalkEnd end = SectionWalk(LineViews(file.lines), [&read](const EventRecord &record, bool isPersonal) {
            read.emplace_back(record, isPersonal);
            return true;
        });
        QCOMPARE(end, WalkEnd::Complete);
        // The sizes must match before the loop, which indexes file.events with positions from
        // read; a failed QCOMPARE leaves the test here.
        QCOMPARE(read.size(), file.events.size());
        // February has 28 days whatever the year, so a generated 29 February fails even in a leap
        // year.
        static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (std::size_t i = 0; i < read.size(); ++i) {
            const GeneratedEvent &event = file.events[i];
            const auto &[record, personal] = read[i];
            QCOMPARE(personal, event.personal);
            // The halving rounds down: of 11 events, 0 to 4 are national and 5 to 10 personal, and
            // a single event is personal.
            QCOMPARE(personal, i >= std::size_t(count / 2)); // national first, half and half
            QCOMPARE(record.Name, event.name);
            QCOMPARE(record.Day, std::to_string(event.day));
            QCOMPARE(record.Month, std::to_string(event.month));
            QCOMPARE(record.Year, personal ? std::to_string(event.year) : std::string());
            // A lead of 0 must be read back as an empty field, not as "0".
            QCOMPARE(record.Lead, event.lead ? std::to_string(event.lead) : std::string());
            QVERIFY(event.month >= 1 && event.month <= 12);
            QVERIFY(event.day >= 1 && event.day <= kLength[event.month - 1]);
            QVERIFY(event.lead >= 0 && event.lead <= 30);
            QVERIFY(!personal || (event.year >= 1900 && event.year <= 2099));
        }
        QCOMPARE(ReadWeekOption(LineViews(file.lines)), std::optional<WeekOption>(WeekOption::First));

        // The same file every time, stored as the program stores it.
        const GeneratedFile again = GenerateEvents(static_cast<std::size_t>(count));
        QCOMPARE(again.lines, file.lines);
        const EventFile decoded = DecodeEventFile(EncodeMemo(file.lines));
        QCOMPARE(std::vector<std::string>(decoded.Lines().begin(), decoded.Lines().end()), file.lines);
    }

    // Every record of the four sections is one the program reads.
    void fourSectionsReadBack() {
        const std::vector<std::string> lines = GenerateFourSections(10000);
        const DatedRecords dated = ReadDatedRecords(LineViews(lines));
        QVERIFY(dated.unread.empty());
        // These 5000 and the 5000 of the walk below add up to the 10000 asked for.
        QCOMPARE(dated.records.size(), std::size_t(5000));
        QCOMPARE(std::count_if(dated.records.begin(), dated.records.end(),
                               [](const DatedRecord &r) { return r.section == kOnceSection; }),
                 2500);
        std::size_t walked = 0;
        // The value returned is at least 1, so it counts as true and the walk goes on to the end.
        QCOMPARE(SectionWalk(LineViews(lines), [&walked](const EventRecord &, bool) { return ++walked; }),
                 WalkEnd::Complete);
        QCOMPARE(walked, std::size_t(5000));
        QCOMPARE(ReadWeekOption(LineViews(lines)), std::optional<WeekOption>(WeekOption::First));
        QCOMPARE(GenerateFourSections(10000), lines);
    }
};

QTEST_GUILESS_MAIN(TestEventGenerator)
#include "test_event_generator.moc"
