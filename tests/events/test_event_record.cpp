/*
 * Checks how one line of an event file is split into fields and how text is converted between
 * Windows-1251 bytes and UTF-8. Qt Test runs a slot ending in _data first, then calls the slot of
 * the same name once per row, with QFETCH reading that row's columns. The parser rows fix which
 * position feeds which field, and the conversion slots test whole-range round trips, single known
 * characters and input that must be refused.
 */
#include "events/cp1251.h"
#include "events/event_record.h"

#include <QtTest>

using namespace pc;

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

} // namespace

class TestEventRecord : public QObject {
    Q_OBJECT

private slots:
    // One row of cases a line, as the table reads.
    // clang-format off
    void parsesFieldsByPosition_data() {
        // QFETCH looks columns up by name and type, so a change here has to be repeated in the
        // slot below.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QStringList>("fields"); // Name, Day, Month, Year, Lead

        // With personal false the fourth field is the lead, so 7 lands in Lead and Year stays
        // empty.
        QTest::newRow("national holiday") << "Новый Год,1,1,7" << false
                                          << QStringList{"Новый Год", "1", "1", "", "7"};
        // An empty field keeps its place: Day is empty and the 1 still goes to Month instead of
        // moving up.
        QTest::newRow("two commas in a row") << "Рождество,,1,7" << false << QStringList{"Рождество", "", "1", "", "7"};
        QTest::newRow("no comma") << "Просто текст" << false << QStringList{"Просто текст", "", "", "", ""};
        QTest::newRow("national with five fields ignores the fifth")
            << "Праздник,1,5,10,99" << false << QStringList{"Праздник", "1", "5", "", "10"};
        QTest::newRow("personal with five fields")
            << "День рождения бабушки,23,8,1941,15" << true
            << QStringList{"День рождения бабушки", "23", "8", "1941", "15"};
        // The same four-field shape as a national line, but with personal true the fourth field is
        // the year, so it is Lead that stays empty.
        QTest::newRow("personal with four fields has a year, no lead")
            << "Свадьба,12,6,1975" << true << QStringList{"Свадьба", "12", "6", "1975", ""};
        QTest::newRow("personal ignores a sixth field")
            << "Свадьба,12,6,1975,3,лишнее" << true << QStringList{"Свадьба", "12", "6", "1975", "3"};
        QTest::newRow("trailing comma gives an empty lead")
            << "Похмелье после Нового Года,2,1," << false << QStringList{"Похмелье после Нового Года", "2", "1", "", ""};
        QTest::newRow("record ending after the month")
            << "Отходняк после Дня солидарности трудящихся,2,5" << false
            << QStringList{"Отходняк после Дня солидарности трудящихся", "2", "5", "", ""};
        QTest::newRow("comment line gives nothing") << "'Новый Год,1,1,7" << false << QStringList{"", "", "", "", ""};
        QTest::newRow("comment line in personal") << "'Свадьба,12,6,1975,3" << true << QStringList{"", "", "", "", ""};
        QTest::newRow("apostrophe later in the line is text")
            << "Д'Артаньян,1,2" << false << QStringList{"Д'Артаньян", "1", "2", "", ""};
        QTest::newRow("blanks are kept") << " Имя , 7 ,1 " << false << QStringList{" Имя ", " 7 ", "1 ", "", ""};
        QTest::newRow("empty line") << "" << true << QStringList{"", "", "", "", ""};
        QTest::newRow("only commas") << ",,,," << true << QStringList{"", "", "", "", ""};
    }
    // clang-format on

    void parsesFieldsByPosition() {
        QFETCH(QString, line);
        QFETCH(bool, personal);
        QFETCH(QStringList, fields);
        const EventRecord r = ParseEventLine(line.toStdString(), personal);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into more macro arguments.
        QCOMPARE((QStringList{Q(r.Name), Q(r.Day), Q(r.Month), Q(r.Year), Q(r.Lead)}), fields);
    }

    void everyByteRoundTrips() {
        std::string bytes;
        // The counter is an int because an 8-bit one could never reach 256 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
        const std::string text = DecodeCp1251(bytes);
        // The decoded text is valid UTF-8 with one character per byte.
        QCOMPARE(QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4().size(), qsizetype(256));
        // The count alone would miss bad UTF-8, since Qt replaces it with U+FFFD, which also
        // counts as a character. Encoding that again gives other bytes, so this comparison fails.
        QCOMPARE(QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8().toStdString(), text);
        const std::optional<std::string> back = EncodeCp1251(text);
        QVERIFY(back);
        QCOMPARE(*back, bytes);
    }

    // A round trip would also pass with two characters swapped in both directions; these rows tie
    // bytes to their real code points.
    void knownCharacters_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<uint>("codePoint");
        QTest::newRow("A") << 0x41 << 0x41u;
        QTest::newRow("Ђ first of the upper half") << 0x80 << 0x0402u;
        QTest::newRow("euro sign") << 0x88 << 0x20ACu;
        // Windows-1251 has no character here, so the byte maps to the control code of the same
        // number and can still be restored.
        QTest::newRow("unassigned 0x98") << 0x98 << 0x0098u;
        QTest::newRow("trade mark") << 0x99 << 0x2122u;
        QTest::newRow("no-break space") << 0xA0 << 0x00A0u;
        QTest::newRow("Ё") << 0xA8 << 0x0401u;
        QTest::newRow("guillemet") << 0xAB << 0x00ABu;
        QTest::newRow("ё") << 0xB8 << 0x0451u;
        QTest::newRow("numero sign") << 0xB9 << 0x2116u;
        QTest::newRow("ї last of the table") << 0xBF << 0x0457u;
        // From here to 0xFF the letters run without gaps: 0x0410 + (0xFF - 0xC0) = 0x044F, the
        // next row.
        QTest::newRow("А") << 0xC0 << 0x0410u;
        QTest::newRow("я") << 0xFF << 0x044Fu;
    }

    void knownCharacters() {
        QFETCH(int, byte);
        QFETCH(uint, codePoint);
        const std::string text = DecodeCp1251(std::string(1, static_cast<char>(byte)));
        const QList<uint> ucs4 = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
        QCOMPARE(ucs4, QList<uint>{codePoint});
        QCOMPARE(EncodeCp1251(text), std::optional<std::string>(std::string(1, static_cast<char>(byte))));
    }

    void encodeRefusesWhatCannotBeStored_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("CJK character") << QByteArray("Праздник 春");
        QTest::newRow("emoji") << QByteArray("Торт 🎂");
        // Valid UTF-8, but é is U+00E9, while byte 0xE9 stands for й; copying the number across
        // would store another letter.
        QTest::newRow("latin e with acute") << QByteArray("café");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z");
        QTest::newRow("truncated sequence at the end") << QByteArray("Дата\xD0");
        QTest::newRow("overlong NUL") << QByteArray("\xC0\x80");
        QTest::newRow("overlong slash") << QByteArray("\xE0\x80\xAF");
        // These bytes work out to 0xD800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("cp1251 bytes taken for UTF-8") << QByteArray("\xC4\xE0\xF2\xE0");
    }

    void encodeRefusesWhatCannotBeStored() {
        QFETCH(QByteArray, utf8);
        // One bad character refuses the whole text; no partly encoded result comes back.
        QVERIFY(!EncodeCp1251(utf8.toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestEventRecord)
#include "test_event_record.moc"
