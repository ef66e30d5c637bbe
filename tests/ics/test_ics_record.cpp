/*
 * Checks the helpers for calendar record text: cutting a long name, escaping and unescaping
 * values, and reading a number of alarm days. A test with a _data partner runs once per row, with
 * the input and the expected result in that row's columns. Text is compared as UTF-8 bytes, so a
 * cut or an escape that damages a multi-byte letter shows as a difference. No test keeps state for
 * another.
 */
#include "ics/ics_record.h"

#include <QtTest>

#include <string>

using namespace pc;

class TestIcsRecord : public QObject {
    Q_OBJECT

private slots:
    void reportedName_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("reported");
        const QByteArray eighty(80, 'a');
        QTest::newRow("short") << QByteArray("Новый Год") << QByteArray("Новый Год");
        QTest::newRow("80 characters") << eighty << eighty;
        // The "…" comes on top of the 80 characters kept, so a cut name is 81 characters long.
        QTest::newRow("81 characters") << eighty + "b" << eighty + "…";
        // Characters, not bytes: 81 Cyrillic letters are 162 bytes.
        QTest::newRow("81 Cyrillic letters")
            << QString(81, QChar(0x0416)).toUtf8() << QString(80, QChar(0x0416)).toUtf8() + "…";
        // 79 letters and one emoji make 80 characters in 83 bytes, so the first emoji stays whole
        // and the second is cut.
        QTest::newRow("never inside a sequence") << QByteArray(79, 'a') + "😀😀" << QByteArray(79, 'a') + "😀…";
        // Stray bytes count one each, so that no run of them escapes the cut.
        QTest::newRow("invalid UTF-8") << QByteArray(100, '\x80') << QByteArray(80, '\x80') + "…";
        // The two bytes start a four-byte sequence that never ends. They stand after the 80th
        // character, so "…" replaces them.
        QTest::newRow("a cut sequence at the end") << QByteArray(80, 'a') + "\xF0\x9F" << QByteArray(80, 'a') + "…";
    }
    void reportedName() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, reported);
        QCOMPARE(QByteArray::fromStdString(ReportedName(name.toStdString())), reported);
    }

    void text_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("blanks at both ends") << QByteArray("  Имя  ") << QByteArray("  Имя  ");
        QTest::newRow("separators") << QByteArray("a;b,c\\d") << QByteArray("a\\;b\\,c\\\\d");
        QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("a\\nb");
        QTest::newRow("backslash at the end") << QByteArray("a\\") << QByteArray("a\\\\");
    }
    // Each row is checked in both directions, so whatever is escaped must also read back
    // unchanged.
    void text() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, escaped);
        QCOMPARE(QByteArray::fromStdString(EscapeIcsText(plain.toStdString())), escaped);
        QCOMPARE(QByteArray::fromStdString(UnescapeIcsText(escaped.toStdString())), plain);
    }

    // What others write: "\N" for a line feed; escapes RFC 5545 does not
    // define stay as they stand, a lone backslash too.
    void unescapeOfOtherWriters_data() {
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("capital N") << QByteArray("a\\Nb") << QByteArray("a\nb");
        QTest::newRow("undefined escape") << QByteArray("a\\tb\\:c") << QByteArray("a\\tb\\:c");
        QTest::newRow("lone backslash at the end") << QByteArray("a\\") << QByteArray("a\\");
    }
    void unescapeOfOtherWriters() {
        QFETCH(QByteArray, escaped);
        QFETCH(QByteArray, plain);
        QCOMPARE(QByteArray::fromStdString(UnescapeIcsText(escaped.toStdString())), plain);
    }

    void exportedAlarmDays() {
        QCOMPARE(ExportedAlarmDays("7"), std::optional<int>(7));
        // Zero is not returned as it stands: it comes back as kYearAheadDays.
        QCOMPARE(ExportedAlarmDays("0"), std::optional<int>(kYearAheadDays));
        QCOMPARE(ExportedAlarmDays(" 007"), std::optional<int>(7));
        // 100000 is the largest number accepted; one more gives nullopt and is not lowered to the
        // limit.
        QCOMPARE(ExportedAlarmDays("100000"), std::optional<int>(100000));
        QCOMPARE(ExportedAlarmDays("100001"), std::nullopt);
        QCOMPARE(ExportedAlarmDays("-1"), std::nullopt);
        QCOMPARE(ExportedAlarmDays(""), std::nullopt);
        QCOMPARE(ExportedAlarmDays("скоро"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestIcsRecord)
#include "test_ics_record.moc"
