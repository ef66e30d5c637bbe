#include "editor/window/name_list_model.h"

#include "kit/shown_text.h"

#include <QTest>

using namespace pc;

namespace {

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
        QTest::newRow("middle") << 1 << 2 << true << QStringList{"Рождество", "End"};
        QTest::newRow("last") << 3 << 1 << true << QStringList{"Рождество", "", "Бабушка"};
        QTest::newRow("all, as the combo box's clear") << 0 << 4 << true << QStringList{};
        QTest::newRow("none") << 2 << 0 << true << QStringList{"Рождество", "", "Бабушка", "End"};
        QTest::newRow("past the end") << 3 << 2 << false << QStringList{"Рождество", "", "Бабушка", "End"};
    }
    void removesRows() {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, removed);
        QFETCH(QStringList, expected);
        NameListModel model;
        model.SetNames(std::vector<std::string>{"Рождество", "", "Бабушка", "End"});
        QCOMPARE(model.removeRows(row, count), removed);
        QCOMPARE(Rows(model), expected);
        model.SetNames(std::vector<std::string>{"Новое"});
        QCOMPARE(Rows(model), QStringList{"Новое"});
    }

    // Texts are decoded into a QString of the length counted beforehand:
    // characters of one to four bytes (a four-byte one takes two units), and
    // text that is not UTF-8, must all come out as fromUtf8 makes them.
    void makesTextsAtTheirSize_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ASCII") << QByteArray("End,1,1");
        QTest::newRow("Cyrillic") << QByteArray("Рождество Христово");
        QTest::newRow("three and four bytes") << QByteArray("\xE2\x80\xA6 \xF0\x9F\x98\x80 ё\xF0\x9F\x8E\x84");
        QTest::newRow("not UTF-8") << QByteArray("\xC0\xE1\x80 \xF0\x9F");
    }
    void makesTextsAtTheirSize() {
        QFETCH(QByteArray, utf8);
        const QString expected = QString::fromUtf8(utf8);
        QCOMPARE(Utf8AtSize(utf8.toStdString()), expected);
        NameListModel model;
        model.SetNames(std::vector<std::string>{"", utf8.toStdString()});
        QCOMPARE(Rows(model), (QStringList{QString(), expected}));
    }
};

QTEST_GUILESS_MAIN(TestNameListModel)
#include "test_name_list_model.moc"
