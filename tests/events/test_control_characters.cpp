/*
 * Runs one table of byte strings through two functions: EscapeControls, which spells control
 * characters out as visible text, and HoldsControlCharacter, which decides whether a text is
 * refused. The two differ on purpose: a tab is refused yet left as it is, while a stray byte that
 * is not valid UTF-8 is escaped yet not refused. The escaped text is then scanned byte by byte and
 * given to HoldsControlCharacter again.
 */
#include "events/control_characters.h"

#include <QtTest>

#include <string>

using namespace pc;

class TestControlCharacters : public QObject {
    Q_OBJECT

private slots:
    // What a terminal or a notification gets of a name, and whether the
    // editor's rule refuses the name.
    void escapedAndRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << QByteArray("День") << QByteArray("День") << false;
        QTest::newRow("backslash kept") << QByteArray("a\\x1Bb") << QByteArray("a\\x1Bb") << false;
        QTest::newRow("tab shown, refused") << QByteArray("a\tb") << QByteArray("a\tb") << true;
        QTest::newRow("clear screen") << QByteArray("\x1b[2JДень") << QByteArray("\\x1B[2JДень") << true;
        QTest::newRow("clipboard write, OSC 52")
            << QByteArray("\x1b]52;c;cm0gLXJm\x07") << QByteArray("\\x1B]52;c;cm0gLXJm\\x07") << true;
        QTest::newRow("title, OSC 0 with ST") << QByteArray("\x1b]0;x\x1b\\") << QByteArray("\\x1B]0;x\\x1B\\") << true;
        QTest::newRow("bell") << QByteArray("a\x07") << QByteArray("a\\x07") << true;
        // The explicit length 3 keeps the NUL and the "b"; without it the array would end at "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\x00b") << true;
        QTest::newRow("CR and LF") << QByteArray("a\r\nb") << QByteArray("a\\x0D\\x0Ab") << true;
        QTest::newRow("DEL") << QByteArray("a\x7f") << QByteArray("a\\x7F") << true;
        // The literal is split because a hex escape swallows every hex digit after it, so the "2"
        // would join \x9b. Two bytes, C2 9B, come out as one \x9B, the code point.
        QTest::newRow("C1 CSI, U+009B") << QByteArray("\xc2\x9b"
                                                      "2J")
                                        << QByteArray("\\x9B2J") << true;
        QTest::newRow("C1 U+0080") << QByteArray("\xc2\x80") << QByteArray("\\x80") << true;
        QTest::newRow("C1 U+009F") << QByteArray("\xc2\x9f") << QByteArray("\\x9F") << true;
        QTest::newRow("U+00A0 is no control") << QByteArray("\xc2\xa0") << QByteArray("\xc2\xa0") << false;
        QTest::newRow("lone CSI byte") << QByteArray("a\x9b"
                                                     "2J")
                                       << QByteArray("a\\x9B2J") << false;
        QTest::newRow("cut sequence, then a control") << QByteArray("\xd0\x1b") << QByteArray("\\xD0\\x1B") << true;
        // Decoded loosely, C0 9B would give 0x1B, but UTF-8 forbids the longer form, so both bytes
        // are escaped singly.
        QTest::newRow("overlong ESC") << QByteArray("\xc0\x9b") << QByteArray("\\xC0\\x9B") << false;
        // The bytes 9F, 98 and 80 lie in the C1 range but are continuation bytes here, so they
        // must pass untouched.
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80") << false;
    }
    void escapedAndRefused() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        QFETCH(bool, refused);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        const std::string escaped = EscapeControls(view);
        QCOMPARE(QByteArray::fromStdString(escaped), shown);
        QCOMPARE(HoldsControlCharacter(view), refused);
        // Nothing a terminal acts on is left: no C0 but tab, no DEL, no C1
        // byte, whether alone or within UTF-8.
        for (const char c : escaped) {
            // Where char is signed, bytes from 0x80 up are negative and would fail the 0x20 test
            // without this cast.
            const auto byte = static_cast<unsigned char>(c);
            QVERIFY2((byte >= 0x20 || byte == '\t') && byte != 0x7F, qPrintable(QString::number(byte)));
        }
        QVERIFY(!HoldsControlCharacter(escaped) || escaped.find('\t') != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestControlCharacters)
#include "test_control_characters.moc"
