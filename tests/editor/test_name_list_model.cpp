/*
 * Checks row removal in a list model of names: each data row fills a fresh model with the same
 * four names, removes a range, and compares both the returned flag and the rows left.
 */
#include "editor/name_list_model.h"

#include <QTest>

using namespace pc;

namespace {

// Reads through index() and data() with the default display role, as a view would, so a wrong row
// count or wrong text both show up in the comparison.
QStringList Rows(const NameListModel &model) {
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) rows << model.index(i).data().toString();
    return rows;
}

} // namespace

class TestNameListModel : public QObject {
    Q_OBJECT

private slots:
    // Rows are cut out of the one buffer: the names after them must still
    // come out whole, empty and Cyrillic ones among them.
    void removesRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << 0 << 1 << true << QStringList{"", "Бабушка", "End"};
        // Rows 1 and 2 go, the empty name and "Бабушка", so old row 3 becomes row 1.
        QTest::newRow("middle") << 1 << 2 << true << QStringList{"Рождество", "End"};
        QTest::newRow("last") << 3 << 1 << true << QStringList{"Рождество", "", "Бабушка"};
        QTest::newRow("all, as the combo box's clear") << 0 << 4 << true << QStringList{};
        // An empty range counts as success and changes nothing.
        QTest::newRow("none") << 2 << 0 << true << QStringList{"Рождество", "", "Бабушка", "End"};
        // 3 + 2 exceeds the four rows, so the whole call is refused and even the existing row 3
        // stays.
        QTest::newRow("past the end") << 3 << 2 << false << QStringList{"Рождество", "", "Бабушка", "End"};
    }
    void removesRows() {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, removed);
        QFETCH(QStringList, expected);
        NameListModel model;
        model.setNames(std::vector<std::string>{"Рождество", "", "Бабушка", "End"});
        QCOMPARE(model.removeRows(row, count), removed);
        QCOMPARE(Rows(model), expected);
        // Refilling after a removal, or a refused one, must replace the old names entirely.
        model.setNames(std::vector<std::string>{"Новое"});
        QCOMPARE(Rows(model), QStringList{"Новое"});
    }
};

QTEST_GUILESS_MAIN(TestNameListModel)
#include "test_name_list_model.moc"
