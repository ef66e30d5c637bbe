/*
 * Checks how the choices made for listed reminder lines are written back into the event file. A
 * ReminderChoicesChange built from ReminderLine values is run over a file given as a list of
 * lines, and the whole result is compared, so a line changed by mistake fails the test as surely
 * as one left unchanged. Lines made from text alone test the match by name and end mark, while
 * lines with a section and a record test the exact match and the check, made through applies, that
 * the listed records still stand. Expected files are built from kFile and kDated by index, so a
 * line inserted there shifts the numbers used in the rows.
 */
#include "reminders/reminder_choices.h"

#include "events/dated_sections.h"
#include "support/apply_change.h"

#include <QtTest>

using namespace pc;
using pc::test::Removed;
using pc::test::Replaced;

using Listed = QList<QPair<QString, int>>;
// Makes ReminderLine usable as a test data column, since addColumn and QFETCH need its meta type.
// The macro has to stand at global scope, outside the namespaces, and ahead of the first use of
// the type in a column.
Q_DECLARE_METATYPE(pc::ReminderLine)

namespace {

// Names that also stand outside the event sections, in a remark, and in both sections.
const QStringList kFile = {
    "Рождество,1,1,1",
    " ",
    "[national]",
    "Рождество,7,1,7",
    "' Рождество,7,1,7",
    "Новый Год,1,1,7,лишнее",
    "Общий,9,5,7",
    "End [national]",
    " ",
    "[personal]",
    "Общий,9,5,1945,10",
    "Бабушка,31,7,1941,15",
    "Бабушка,2,8,1950,3",
    "Рождество,7,1,2000,3",
    "End [personal]",
    " ",
    "[week]",
    "Рождество",
    "First",
    "End [week]",
};

// kFile with [once] and [moving] after it. A "[personal]" line in [once]
// opens no personal section: the [once] record after it, equal to a personal
// one, is [once]'s alone. Two [once] records share a name.
// clang-format off
const QStringList kDated = kFile + QStringList{
    " ",                                // 20
    "[once]",                           // 21
    "[personal]",                       // 22
    "Бабушка,2,8,1950,3",               // 23
    "'Рождество,7,1,2025,6",            // 24
    "Рождество,7,1,2025,6",             // 25
    "Рождество,7,1,2026,6",             // 26
    "End [once]",                       // 27
    " ",                                // 28
    "[moving]",                         // 29
    "Рождество,Пасха,6",                // 30
    "Общий,четвертый четверг ноября,5", // 31
    "Общий,Пасха-48",                   // 32
    "End [moving]",                     // 33
};
// clang-format on

QStringList Saved(const Listed &listed, const QStringList &file = kFile) {
    // The lines get a text and a choice but no section or record, so the change has nothing but
    // the wording to find its records by: the name, and the full stop or exclamation mark at the
    // end.
    std::vector<ReminderLine> list;
    for (const auto &[text, choice] : listed) list.push_back({text.toStdString(), choice});
    return ApplyChange(file, ReminderChoicesChange(list));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot named without that ending, which then runs once for each row.
class TestReminderChoices : public QObject {
    Q_OBJECT

private slots:
    void save_data() {
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QStringList>("expected");
        // The new lead is the number of days in the text less one: 6 days gives 5. Tomorrow the
        // event is 5 days away, so a lead of 5 lists it again then. The remark at index 4 and the
        // records of the same name elsewhere keep their text.
        QTest::newRow("next day steps the lead down")
            << Listed{{"6 дней до: Рождество.", kNextDay}} << Replaced(kFile, {{3, "Рождество,7,1,5"}});
        QTest::newRow("no reminder empties the lead")
            << Listed{{"6 дней до: Рождество.", kNoReminder}} << Replaced(kFile, {{3, "Рождество,7,1,"}});
        // The lead of 7 stays although the text says 3 days, because this choice does not derive a
        // lead. The record is still written anew from its fields, which drops the extra fifth one.
        QTest::newRow("every boot rebuilds from the fields")
            << Listed{{"3 дней до: Новый Год.", kEveryBoot}} << Replaced(kFile, {{5, "Новый Год,1,1,7"}});
        // A today line ends in a full stop for a personal event too, so the text alone points to
        // the first section. No record there is called "Бабушка", and the file stays as it was.
        QTest::newRow("personal date listed by a today line is kept")
            << Listed{{"Сегодня: Бабушка.", kNoReminder}} << kFile;
        // The exclamation mark leads to the second section: the personal record goes from 10 to 5
        // - 1 = 4, and the holiday at index 6 keeps its 7.
        QTest::newRow("personal days-left line leaves the holiday of that name")
            << Listed{{"5 дней до: Общий!", kNextDay}} << Replaced(kFile, {{10, "Общий,9,5,1945,4"}});
        // A name that stands twice in the section is matched twice. Both records get the lead 2 -
        // 1 = 1, and their days, months and years stay apart.
        QTest::newRow("two events of one name, each keeps its date")
            << Listed{{"2 дней до: Бабушка!", kNextDay}}
            << Replaced(kFile, {{11, "Бабушка,31,7,1941,1"}, {12, "Бабушка,2,8,1950,1"}});
        // Both lines name the same national record. The first would give a lead of 5, but the
        // later choice empties the field.
        QTest::newRow("the last listed line decides")
            << Listed{{"6 дней до: Рождество.", kNextDay}, {"Сегодня: Рождество.", kNoReminder}}
            << Replaced(kFile, {{3, "Рождество,7,1,"}});
        // The second line would change index 3 to a lead of 5 if it were read. The empty text
        // before it stops the list, so nothing is written.
        QTest::newRow("an empty listed line ends the list")
            << Listed{{"", kEveryBoot}, {"6 дней до: Рождество.", kNextDay}} << kFile;
        QTest::newRow("nothing listed") << Listed{} << kFile;
    }
    void save() {
        QFETCH(Listed, listed);
        QFETCH(QStringList, expected);
        QCOMPARE(Saved(listed), expected);
    }

    // Lines of [once] and [moving] records change their record alone, the one
    // whose line they were made from; the lines of the first two sections
    // never reach into them.
    void saveOfDatedRecords_data() {
        QTest::addColumn<ReminderLine>("listed");
        QTest::addColumn<QStringList>("expected");
        // These lines carry their section and the text of their record, as lines from a scan do.
        // With both at hand, the change can pick one record among several of the same name.
        const auto once = [](const char *text, int choice, const char *line) {
            return ReminderLine(text, choice, kOnceSection, line);
        };
        const auto moving = [](const char *text, int choice, const char *line) {
            return ReminderLine(text, choice, kMovingSection, line);
        };
        // Section 1 is the personal one. Here the record's text does not narrow the match: both
        // personal records named "Бабушка" get a lead of 1, while the identical text at index 23,
        // in [once], is left alone.
        QTest::newRow("personal line, a [once] record equal to it")
            << ReminderLine("2 дней до: Бабушка!", kNextDay, 1, "Бабушка,2,8,1950,3")
            << Replaced(kDated, {{11, "Бабушка,31,7,1941,1"}, {12, "Бабушка,2,8,1950,1"}});
        QTest::newRow("national line, records of its name in both")
            << ReminderLine("6 дней до: Рождество.", kNoReminder, 0, "Рождество,7,1,7")
            << Replaced(kDated, {{3, "Рождество,7,1,"}});
        // The mirror of the first row: the same record text, now with the [once] section, changes
        // index 23 to 3 - 1 = 2 and leaves index 12 as it is.
        QTest::newRow("[once] line, the personal record equal to it")
            << once("3 дней до: Бабушка!", kNextDay, "Бабушка,2,8,1950,3")
            << Replaced(kDated, {{23, "Бабушка,2,8,1950,2"}});
        // Indexes 25 and 26 differ in the year alone, so a match by name would change both. The
        // remark at index 24 holds the same text behind its apostrophe and must stay too.
        QTest::newRow("[once] line, the other date of its name kept")
            << once("5 дней до: Рождество!", kNextDay, "Рождество,7,1,2025,6")
            << Replaced(kDated, {{25, "Рождество,7,1,2025,4"}});
        QTest::newRow("[once] no reminder") << once("5 дней до: Рождество!", kNoReminder, "Рождество,7,1,2026,6")
                                            << Replaced(kDated, {{26, "Рождество,7,1,2026,"}});
        QTest::newRow("[once] every boot")
            << once("5 дней до: Рождество!", kEveryBoot, "Рождество,7,1,2025,6") << kDated;
        // A today line has no count of days to step down from, so the lead of 6 is kept.
        QTest::newRow("[once] today line, next day")
            << once("Сегодня: Рождество!", kNextDay, "Рождество,7,1,2025,6") << kDated;
        // Stepping down would give 400 - 1 = 399, which is above 365, so the record keeps its lead
        // of 6.
        QTest::newRow("[once] lead past 365 kept")
            << once("400 дней до: Рождество!", kNextDay, "Рождество,7,1,2025,6") << kDated;
        // The listed record ends in 9 and the file's in 6. The texts differ, so nothing matches,
        // though name and date agree.
        QTest::newRow("[once] record no longer there")
            << once("5 дней до: Рождество!", kNextDay, "Рождество,7,1,2025,9") << kDated;
        // The rule in the second field comes back letter for letter, and the lead alone goes from
        // 5 to 4 - 1 = 3. The other record of this name, at index 32, stays.
        QTest::newRow("[moving] next day, the rule as written")
            << moving("4 дней до: Общий.", kNextDay, "Общий,четвертый четверг ноября,5")
            << Replaced(kDated, {{31, "Общий,четвертый четверг ноября,3"}});
        QTest::newRow("[moving] today line, no reminder")
            << moving("Сегодня: Рождество.", kNoReminder, "Рождество,Пасха,6")
            << Replaced(kDated, {{30, "Рождество,Пасха,"}});
        // A record may end after its rule. The save then adds the field, here with 3 - 1 = 2.
        QTest::newRow("[moving] record without a lead field")
            << moving("3 дней до: Общий.", kNextDay, "Общий,Пасха-48") << Replaced(kDated, {{32, "Общий,Пасха-48,2"}});
        // The text matches index 25, but that stands in [once]. A match needs the section as well
        // as the text.
        QTest::newRow("[moving] line of a [once] record")
            << moving("5 дней до: Рождество.", kNextDay, "Рождество,7,1,2025,6") << kDated;
    }
    void saveOfDatedRecords() {
        QFETCH(ReminderLine, listed);
        QFETCH(QStringList, expected);
        QCOMPARE(ApplyChange(kDated, ReminderChoicesChange({listed})), expected);
        // A [once] record keeps the text BuildOnceLine gives its fields.
        for (const std::string &line : pc::test::StdLines(expected.mid(21, 6)))
            if (const auto record = ParseDatedRecord(line, kOnceSection))
                QCOMPARE(BuildOnceLine(record->name, record->date, record->lead), line);
    }

    // The window follows its own save to the records it changed, in every
    // section, so that the next save is not refused.
    void followsItsOwnWriteToDatedRecords() {
        std::vector<ReminderLine> list{
            {"5 дней до: Рождество!", kNextDay, kOnceSection, "Рождество,7,1,2025,6"},
            {"4 дней до: Общий.", kNoReminder, kMovingSection, "Общий,четвертый четверг ноября,5"}};
        const QStringList saved = ApplyChange(kDated, ReminderChoicesChange(list));
        QCOMPARE(saved, Replaced(kDated, {{25, "Рождество,7,1,2025,4"}, {31, "Общий,четвертый четверг ноября,"}}));
        // The list still holds the hashes of the records as they were before the save, so against
        // the saved file it no longer applies. This is the state FollowOwnWrite has to repair.
        QVERIFY(!ReminderChoicesChange(list).applies(pc::test::Views(saved)));
        // Each entry gives a section, the hash of the old line and the hash of the new one.
        // Without a new hash the line loses its tie to a record: its section becomes kNoSection,
        // and it is no longer checked.
        FollowOwnWrite(list,
                       {{kOnceSection, EventLineHash("Рождество,7,1,2025,6"), EventLineHash("Рождество,7,1,2025,4")},
                        {kMovingSection, EventLineHash("Общий,четвертый четверг ноября,5"), std::nullopt}});
        QCOMPARE(list[0].eventLineHash, EventLineHash("Рождество,7,1,2025,4"));
        QCOMPARE(list[1].section, kNoSection);
        QVERIFY(ReminderChoicesChange(list).applies(pc::test::Views(saved)));
    }

    void savingTwiceChangesNothingMore() {
        // The new lead comes from the days in the listed text, not from the lead in the file. A
        // second save therefore writes 6 - 1 = 5 again instead of stepping down to 4.
        const Listed listed{{"6 дней до: Рождество.", kNextDay}, {"5 дней до: Общий!", kNoReminder}};
        const QStringList once = Saved(listed);
        QCOMPARE(Saved(listed, once), once);
    }

    // A name may begin with "[": its line is a record of the section, as the
    // readers take it, and the records after it stay in the section too. The
    // [week] header still ends a section that lacks its end line.
    void nameInBracketsStaysInItsSection() {
        // The national section has no end line here. The record "Сбор,4,3,5" stands both before
        // and after [week], and the one after it must keep its lead.
        const QStringList file{"[national]", "[Клуб] сбор,3,3,5", "Сбор,4,3,5", "[week]", "Сбор,4,3,5", "First"};
        QCOMPARE(Saved({{"2 дней до: [Клуб] сбор.", kNextDay}, {"3 дней до: Сбор.", kNoReminder}}, file),
                 (QStringList{"[national]", "[Клуб] сбор,3,3,1", "Сбор,4,3,", "[week]", "Сбор,4,3,5", "First"}));
    }

    // The save is refused when a record that a scan listed no longer stands in
    // its section as the scan read it; lines no scan made are not checked.
    void appliesOnlyWhileTheListedRecordsStand_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("eventLine");
        QTest::addColumn<bool>("applies");
        QTest::newRow("national record stands") << kFile << 0 << "Рождество,7,1,7" << true;
        QTest::newRow("personal record stands") << kFile << 1 << "Рождество,7,1,2000,3" << true;
        QTest::newRow("lead changed meanwhile")
            << Replaced(kFile, {{3, "Рождество,7,1,9"}}) << 0 << "Рождество,7,1,7" << false;
        // Index 3 is cut out. The remark that followed it still holds the same text, but does not
        // count as the record.
        QTest::newRow("record removed meanwhile")
            << QStringList(kFile).mid(0, 3) + QStringList(kFile).mid(4) << 0 << "Рождество,7,1,7" << false;
        QTest::newRow("only in the other section") << kFile << 1 << "Рождество,7,1,7" << false;
        QTest::newRow("only outside the sections") << kFile << 0 << "Рождество,1,1,1" << false;
        QTest::newRow("only as a remark") << kFile << 0 << "' Рождество,7,1,7" << false;
        // With kNoSection there is no record to look for, so even an empty file passes.
        QTest::newRow("made by no scan") << QStringList{} << int(kNoSection) << "Рождество,7,1,7" << true;
        QTest::newRow("name beginning with [")
            << QStringList{"[national]", "[Клуб],3,3,5", "End [national]"} << 0 << "[Клуб],3,3,5" << true;
        QTest::newRow("[once] record stands") << kDated << kOnceSection << "Рождество,7,1,2025,6" << true;
        QTest::newRow("[once] record changed meanwhile")
            << Replaced(kDated, {{25, "Рождество,7,1,2025,5"}}) << kOnceSection << "Рождество,7,1,2025,6" << false;
        // Removing index 25 leaves the remark at index 24, which holds the same record text behind
        // an apostrophe.
        QTest::newRow("[once] record only as a remark")
            << Removed(kDated, {25}) << kOnceSection << "Рождество,7,1,2025,6" << false;
        QTest::newRow("[once] record only in [personal]") << kDated << kOnceSection << "Рождество,7,1,2000,3" << false;
        QTest::newRow("personal record only in [once]") << kDated << 1 << "Рождество,7,1,2025,6" << false;
        QTest::newRow("[moving] record stands") << kDated << kMovingSection << "Общий,Пасха-48" << true;
        QTest::newRow("[moving] record only in [once]") << kDated << kMovingSection << "Рождество,7,1,2025,6" << false;
    }
    void appliesOnlyWhileTheListedRecordsStand() {
        QFETCH(QStringList, file);
        QFETCH(int, section);
        QFETCH(QString, eventLine);
        QFETCH(bool, applies);
        // The first line has no record and so cannot cause a refusal. The result rests on the
        // second, and there on its section and record: its text stays the same in rows for other
        // sections and names.
        const std::vector<ReminderLine> list{{"Сегодня: Рождество.", kEveryBoot},
                                             {"6 дней до: Рождество.", kNoReminder, section, eventLine.toStdString()}};
        QCOMPARE(ReminderChoicesChange(list).applies(pc::test::Views(file)), applies);
        // A line past the empty one that ends the list is not saved, so not checked either.
        const std::vector<ReminderLine> ended{{"", kEveryBoot}, list[1]};
        QVERIFY(ReminderChoicesChange(ended).applies(pc::test::Views(file)));
    }

    // Records moved within their sections meanwhile still stand: the list,
    // in the scan's order, is found in the file in another one.
    void appliesToRecordsInAnotherOrder() {
        const std::vector<ReminderLine> list{{"6 дней до: Рождество.", kNextDay, 0, "Рождество,7,1,7"},
                                             {"Сегодня: Общий!", kNoReminder, 1, "Общий,9,5,1945,10"},
                                             {"5 дней до: Бабушка!", kNextDay, 1, "Бабушка,2,8,1950,3"}};
        QVERIFY(ReminderChoicesChange(list).applies(pc::test::Views(kFile)));
        // Indexes 10 and 12 change places, so the list's order no longer matches the file's. A
        // search that only moved forward through the file would miss one of them.
        const QStringList moved = Replaced(kFile, {{10, "Бабушка,2,8,1950,3"}, {12, "Общий,9,5,1945,10"}});
        QVERIFY(ReminderChoicesChange(list).applies(pc::test::Views(moved)));
        QVERIFY(!ReminderChoicesChange(list).applies(pc::test::Views(Replaced(moved, {{12, "Общий,9,5,1945,9"}}))));
    }

    // An event with an empty name must not reach the blank and remark lines.
    void emptyNameTouchesOnlyEventLines() {
        // The text "2 дней до: ." holds an empty name. A blank line and a remark could be taken
        // for records without a name, but the change must reach just ",3,3,5", whose lead becomes
        // 2 - 1 = 1.
        const QStringList file{"", "[national]", "' remark", ",3,3,5", "End [national]", ""};
        QCOMPARE(Saved({{"2 дней до: .", kNextDay}}, file),
                 (QStringList{"", "[national]", "' remark", ",3,3,1", "End [national]", ""}));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and its meta-object code has to be
// compiled along with it.
QTEST_GUILESS_MAIN(TestReminderChoices)
#include "test_reminder_choices.moc"
