/*
 * Checks how storing the week option alters the lines of an event file. A row holds the lines
 * before, the option and the lines after; the test applies WeekOptionChange to the first and
 * compares the whole list, so lines that must stay are checked too. The rows cover a block with an
 * option line, one without, and no block at all.
 */
#include "events/week_option_change.h"

#include "support/apply_change.h"

#include <QtTest>

using namespace pc;

Q_DECLARE_METATYPE(pc::WeekOption)

class TestWeekOptionChange : public QObject {
    Q_OBJECT

private slots:
    // One row of cases a line, as the table reads.
    // clang-format off
    void storesTheOption_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<WeekOption>("option");
        QTest::addColumn<QStringList>("after");
        // "Full moon" begins like an option but is an event in [national], so it must come through
        // unchanged.
        const QStringList head{"Заголовок", "[national]", "Full moon,1,1,7", "End [national]", " "};
        QTest::newRow("option line replaced")
            << head + QStringList{"[week]", "First", "End [week]"} << WeekOption::Full
            << head + QStringList{"[week]", "Full", "End [week]"};
        // The option line is known by a capital F at its start: "first" is passed over, while
        // "Fxyz" counts and is replaced whole.
        QTest::newRow("lines before the option line kept")
            << QStringList{"[week]", "' remark", "first", "Fxyz", "End [week]"} << WeekOption::First
            << QStringList{"[week]", "' remark", "first", "First", "End [week]"};
        QTest::newRow("only the first option line")
            << QStringList{"[week]", "Full", "Full", "End [week]"} << WeekOption::First
            << QStringList{"[week]", "First", "Full", "End [week]"};
        // Lines beginning with "F" outside [week] are events or free text.
        QTest::newRow("F lines before the block kept")
            << QStringList{"Full", "[national]", "Fest,1,1,7", "End [national]", "[week]", "First", "End [week]"}
            << WeekOption::Full
            << QStringList{"Full", "[national]", "Fest,1,1,7", "End [national]", "[week]", "Full", "End [week]"};
        // The new line goes directly under [week], ahead of the remark, not in front of the end
        // marker.
        QTest::newRow("no option line: put after the header")
            << QStringList{"[week]", "' remark", "End [week]", "tail"} << WeekOption::Full
            << QStringList{"[week]", "Full", "' remark", "End [week]", "tail"};
        // A block without its end marker is still the block, so no second one is added.
        QTest::newRow("no option line and no end marker")
            << QStringList{"x", "[week]", "' remark"} << WeekOption::First
            << QStringList{"x", "[week]", "First", "' remark"};
        // The new block is set off by a line holding one space.
        QTest::newRow("no [week]: a block at the end")
            << QStringList{"[national]", "End [national]"} << WeekOption::Full
            << QStringList{"[national]", "End [national]", " ", "[week]", "Full", "End [week]"};
        // The block goes between the blank line and [once], and brings a blank line of its own to
        // keep the two apart.
        QTest::newRow("no [week]: a block before the sections after it")
            << QStringList{"[national]", "End [national]", "[personal]", "End [personal]", " ", "[once]", "End [once]"}
            << WeekOption::Full
            << QStringList{"[national]", "End [national]", "[personal]", "End [personal]", " ",
                           "[week]", "Full", "End [week]", " ", "[once]", "End [once]"};
        // The search for an option line stops at End [week]. Otherwise "Fred" in [once] would be
        // overwritten and the event lost.
        QTest::newRow("an F record after [week] is not its option")
            << QStringList{"[week]", "End [week]", "[once]", "Fred,1,1,2026,", "End [once]"} << WeekOption::Full
            << QStringList{"[week]", "Full", "End [week]", "[once]", "Fred,1,1,2026,", "End [once]"};
        // Even with nothing before it, the block starts with its separating line, so four lines
        // come out of none.
        QTest::newRow("empty file") << QStringList{} << WeekOption::First
                                    << QStringList{" ", "[week]", "First", "End [week]"};
        // "[Week]" and its "Full" are left alone, and a block with the exact header is added at
        // the end.
        QTest::newRow("header differing in case is not the block")
            << QStringList{"[Week]", "Full", "End [Week]"} << WeekOption::First
            << QStringList{"[Week]", "Full", "End [Week]", " ", "[week]", "First", "End [week]"};
    }
    // clang-format on
    void storesTheOption() {
        QFETCH(QStringList, before);
        QFETCH(WeekOption, option);
        QFETCH(QStringList, after);
        QCOMPARE(ApplyChange(before, WeekOptionChange(option)), after);
    }
};

QTEST_GUILESS_MAIN(TestWeekOptionChange)
#include "test_week_option_change.moc"
