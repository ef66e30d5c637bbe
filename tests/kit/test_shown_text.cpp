/*
 * Checks where ShownText() cuts a long UTF-8 line. The rows stand just below, at and above the
 * limit, with characters of one, two and four bytes, and the expected text is built separately by
 * cutting a list of code points.
 */
#include "kit/shown_text.h"

#include <QTest>

using namespace pc;

namespace {

QByteArray Repeated(const QByteArray &unit, int times) {
    QByteArray text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

} // namespace

class TestShownText : public QObject {
    Q_OBJECT

private slots:
    // A line of kShownCharacters characters or fewer is shown whole, a longer
    // one as its first kShownCharacters and "…", whatever the bytes of its
    // characters, the last one's among them.
    void cutsAfterTheLimit_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("characters");
        // These take 1, 2 and 4 bytes in UTF-8, and the last also takes two QChars, so counting
        // bytes or QChars would cut in the wrong place.
        const QByteArray x = "x", be = "Б", smile = "\xF0\x9F\x98\x80";
        QTest::newRow("1000 ASCII") << Repeated(x, 1000) << 1000;
        QTest::newRow("1001 ASCII") << Repeated(x, 1001) << 1001;
        QTest::newRow("1002 ASCII") << Repeated(x, 1002) << 1002;
        QTest::newRow("999 ASCII, one Cyrillic") << Repeated(x, 999) + be << 1000;
        QTest::newRow("1000 ASCII, one Cyrillic") << Repeated(x, 1000) + be << 1001;
        QTest::newRow("1000 Cyrillic") << Repeated(be, 1000) << 1000;
        QTest::newRow("1000 Cyrillic, one ASCII") << Repeated(be, 1000) + x << 1001;
        QTest::newRow("1001 Cyrillic") << Repeated(be, 1001) << 1001;
        // 1000 characters, but 2002 bytes and 1001 QChars: it must still be shown whole.
        QTest::newRow("999 Cyrillic, four bytes") << Repeated(be, 999) + smile << 1000;
        QTest::newRow("1000 Cyrillic, four bytes") << Repeated(be, 1000) + smile << 1001;
    }
    void cutsAfterTheLimit() {
        QFETCH(QByteArray, utf8);
        QFETCH(int, characters);
        const QList<uint> whole = QString::fromUtf8(utf8).toUcs4();
        // Checks the row itself: its stated count decides below whether a cut is expected.
        QCOMPARE(whole.size(), qsizetype(characters));
        // fromUcs4() takes char32_t, while toUcs4() gives uint values of the same size.
        const auto *ucs4 = reinterpret_cast<const char32_t *>(whole.constData());
        const QString expected = characters <= kShownCharacters
                                     ? QString::fromUcs4(ucs4, whole.size())
                                     : QString::fromUcs4(ucs4, kShownCharacters) + QChar(0x2026);
        QCOMPARE(ShownText(std::string_view(utf8.constData(), std::size_t(utf8.size()))), expected);
    }
};

QTEST_GUILESS_MAIN(TestShownText)
#include "test_shown_text.moc"
