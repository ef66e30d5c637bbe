#include "reminders/reminder_choices.h"

#include "support/apply_change.h"

#include <QtTest>

using namespace pc;
using pc::test::Replaced;

using Listed = QList<QPair<QString, int>>;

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

QStringList Saved(const Listed &listed, const QStringList &file = kFile) {
    std::vector<ReminderLine> list;
    for (const auto &[text, choice] : listed) list.push_back({text.toStdString(), choice});
    return ApplyChange(file, ReminderChoicesChange(list));
}

} // namespace

class TestReminderChoices : public QObject {
    Q_OBJECT

private slots:
    void save_data() {
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("next day steps the lead down")
            << Listed{{"6 дней до: Рождество.", kNextDay}} << Replaced(kFile, {{3, "Рождество,7,1,5"}});
        QTest::newRow("no reminder empties the lead")
            << Listed{{"6 дней до: Рождество.", kNoReminder}} << Replaced(kFile, {{3, "Рождество,7,1,"}});
        QTest::newRow("every boot rebuilds from the fields")
            << Listed{{"3 дней до: Новый Год.", kEveryBoot}} << Replaced(kFile, {{5, "Новый Год,1,1,7"}});
        QTest::newRow("personal date listed by a today line is kept")
            << Listed{{"Сегодня: Бабушка.", kNoReminder}} << kFile;
        QTest::newRow("personal days-left line leaves the holiday of that name")
            << Listed{{"5 дней до: Общий!", kNextDay}} << Replaced(kFile, {{10, "Общий,9,5,1945,4"}});
        QTest::newRow("two events of one name, each keeps its date")
            << Listed{{"2 дней до: Бабушка!", kNextDay}}
            << Replaced(kFile, {{11, "Бабушка,31,7,1941,1"}, {12, "Бабушка,2,8,1950,1"}});
        QTest::newRow("the last listed line decides")
            << Listed{{"6 дней до: Рождество.", kNextDay}, {"Сегодня: Рождество.", kNoReminder}}
            << Replaced(kFile, {{3, "Рождество,7,1,"}});
        QTest::newRow("an empty listed line ends the list")
            << Listed{{"", kEveryBoot}, {"6 дней до: Рождество.", kNextDay}} << kFile;
        QTest::newRow("nothing listed") << Listed{} << kFile;
    }
    void save() {
        QFETCH(Listed, listed);
        QFETCH(QStringList, expected);
        QCOMPARE(Saved(listed), expected);
    }

    void savingTwiceChangesNothingMore() {
        const Listed listed{{"6 дней до: Рождество.", kNextDay}, {"5 дней до: Общий!", kNoReminder}};
        const QStringList once = Saved(listed);
        QCOMPARE(Saved(listed, once), once);
    }

    // A name may begin with "[": its line is a record of the section, as the
    // readers take it, and the records after it stay in the section too. The
    // [week] header still ends a section that lacks its end line.
    void nameInBracketsStaysInItsSection() {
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
        QTest::newRow("record removed meanwhile")
            << QStringList(kFile).mid(0, 3) + QStringList(kFile).mid(4) << 0 << "Рождество,7,1,7" << false;
        QTest::newRow("only in the other section") << kFile << 1 << "Рождество,7,1,7" << false;
        QTest::newRow("only outside the sections") << kFile << 0 << "Рождество,1,1,1" << false;
        QTest::newRow("only as a remark") << kFile << 0 << "' Рождество,7,1,7" << false;
        QTest::newRow("made by no scan") << QStringList{} << int(kNoSection) << "Рождество,7,1,7" << true;
        QTest::newRow("name beginning with [")
            << QStringList{"[national]", "[Клуб],3,3,5", "End [national]"} << 0 << "[Клуб],3,3,5" << true;
    }
    void appliesOnlyWhileTheListedRecordsStand() {
        QFETCH(QStringList, file);
        QFETCH(int, section);
        QFETCH(QString, eventLine);
        QFETCH(bool, applies);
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
        const QStringList moved = Replaced(kFile, {{10, "Бабушка,2,8,1950,3"}, {12, "Общий,9,5,1945,10"}});
        QVERIFY(ReminderChoicesChange(list).applies(pc::test::Views(moved)));
        QVERIFY(!ReminderChoicesChange(list).applies(pc::test::Views(Replaced(moved, {{12, "Общий,9,5,1945,9"}}))));
    }

    // An event with an empty name must not reach the blank and remark lines.
    void emptyNameTouchesOnlyEventLines() {
        const QStringList file{"", "[national]", "' remark", ",3,3,5", "End [national]", ""};
        QCOMPARE(Saved({{"2 дней до: .", kNextDay}}, file),
                 (QStringList{"", "[national]", "' remark", ",3,3,1", "End [national]", ""}));
    }
};

QTEST_GUILESS_MAIN(TestReminderChoices)
#include "test_reminder_choices.moc"
