/*
 * Checks the moving-date rules and the day arithmetic under them. A Python script prints reference
 * dates as lines of fields, E for the two Easters of a year and W for a weekday rule, and
 * datesAgreeWithPython compares each with the calendar's own result. From the same Easters it
 * works out the widest offset a rule may have and tests the parser on both sides of that limit.
 * The other tests cover the rule texts and the conversion between dates and day numbers.
 */
#include "calendar/moving_rule.h"

#include "calendar/calendar.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace pc;

class TestMovingRule : public QObject {
    Q_OBJECT

    // The dates Python's dateutil and calendar give, one line each.
    static QList<QByteArray> PythonDates() {
        QProcess python;
        python.start("/usr/bin/python3", {PC_MOVING_DATES});
        // A failed or slow run, over 60 seconds, only warns here. The test itself fails later,
        // when the counts of E and W lines fall short.
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            qWarning().noquote() << "python3 failed:" << python.readAllStandardError();
        return python.readAllStandardOutput().split('\n');
    }

    static QByteArray Iso(const Date &date) {
        return QString::asprintf("%04d-%02d-%02d", date.year, date.month, date.day).toLatin1();
    }

    // Counts from 1, so 1 January gives 1 and 31 December gives 365 or 366.
    static int DayOfYear(const Date &date) {
        return int(DayNumber(date.year, date.month, date.day) - DayNumber(date.year, 1, 1)) + 1;
    }

private slots:
    void datesAgreeWithPython() {
        const QList<QByteArray> lines = PythonDates();
        int easters = 0;
        int weekdays = 0;
        // The offsets that keep an Easter rule in its year every year, from Python's dates.
        int orthodoxLow = -1000, orthodoxHigh = 1000, westernLow = -1000, westernHigh = 1000;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split(' ');
            // The empty piece after the last line break matches neither letter and is passed over.
            if (f.value(0) == "E") {
                const int year = f[1].toInt();
                QCOMPARE(Iso(OrthodoxEaster(year)), f[2]);
                QCOMPARE(Iso(WesternEaster(year)), f[3]);
                QCOMPARE(Iso(*MovingDate(*ParseMovingRule("Пасха"), year)), f[2]);
                const int days = IsLeapYear(year) ? 366 : 365;
                const int orthodox = DayOfYear(OrthodoxEaster(year));
                const int western = DayOfYear(WesternEaster(year));
                // An Easter on day 100 of a 365-day year allows offsets from -99 to 265. Taking
                // the largest lower bound and the smallest upper bound over the years leaves the
                // range that holds in every one of them.
                orthodoxLow = std::max(orthodoxLow, 1 - orthodox);
                orthodoxHigh = std::min(orthodoxHigh, days - orthodox);
                westernLow = std::max(westernLow, 1 - western);
                westernHigh = std::min(westernHigh, days - western);
                ++easters;
            } else if (f.value(0) == "W") {
                MovingRule rule;
                rule.kind = MovingRule::Kind::Weekday;
                const int year = f[1].toInt();
                rule.month = f[2].toInt();
                rule.weekday = f[3].toInt();
                rule.ordinal = f[4].toInt();
                const std::optional<Date> date = MovingDate(rule, year);
                // A day of 0 means that the month has no such weekday that year, as with a fifth
                // Friday in a month of four; MovingDate must then give no date.
                const int day = f[5].toInt();
                if (day == 0)
                    QVERIFY2(!date, qPrintable(line));
                else
                    QVERIFY2(date && *date == (Date{year, rule.month, day}), qPrintable(line));
                ++weekdays;
            }
        }
        QCOMPARE(easters, 2100 - 1900 + 1);
        // With 201 years this is 101304 lines, so output that was cut short cannot pass unnoticed.
        QCOMPARE(weekdays, easters * 12 * 7 * 6);

        // The last offsets that stay in the year are read, the next ones refused.
        const auto reads = [](const QString &text) { return ParseMovingRule(text.toStdString()).has_value(); };
        for (const auto &[word, low, high] : {std::tuple{QStringLiteral("Пасха"), orthodoxLow, orthodoxHigh},
                                              std::tuple{QStringLiteral("Западная Пасха"), westernLow, westernHigh}}) {
            // The low limit is negative and brings its own minus sign, while the high one needs
            // the plus written out.
            QVERIFY(reads(word + QString::number(low)));
            QVERIFY(!reads(word + QString::number(low - 1)));
            QVERIFY(reads(word + "+" + QString::number(high)));
            QVERIFY(!reads(word + "+" + QString::number(high + 1)));
        }
    }

    void ruleTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::newRow("Orthodox Easter") << "Пасха" << "Пасха";
        QTest::newRow("days before") << "Пасха-48" << "Пасха-48";
        QTest::newRow("days after") << "Пасха+49" << "Пасха+49";
        QTest::newRow("zero offset") << "Пасха+0" << "Пасха";
        QTest::newRow("Western Easter") << "Западная Пасха-2" << "Западная Пасха-2";
        QTest::newRow("last Sunday") << "последнее воскресенье ноября" << "последнее воскресенье ноября";
        QTest::newRow("gender mended") << "второй суббота августа" << "вторая суббота августа";
        QTest::newRow("fourth without ё") << "четвертый четверг ноября" << "четвёртый четверг ноября";
        QTest::newRow("fifth") << "пятая пятница марта" << "пятая пятница марта";
        QTest::newRow("lower-case easter") << "пасха" << "";
        QTest::newRow("sign alone") << "Пасха+" << "";
        QTest::newRow("blank before offset") << "Пасха +1" << "";
        // Orthodox Easter comes in April or later, so on day 91 at the earliest, and 300 days more
        // always lands in the next year.
        QTest::newRow("offset past the year") << "Пасха+300" << "";
        QTest::newRow("four digits") << "Пасха+1000" << "";
        QTest::newRow("sixth") << "шестое воскресенье мая" << "";
        QTest::newRow("no month") << "последнее воскресенье" << "";
        QTest::newRow("month in the nominative") << "первый понедельник май" << "";
        QTest::newRow("two blanks") << "первый  понедельник мая" << "";
        QTest::newRow("empty") << "" << "";
    }
    void ruleTexts() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const std::optional<MovingRule> rule = ParseMovingRule(text.toStdString());
        // An empty written column stands for a refusal, so a rule must come back exactly when that
        // column has text.
        QCOMPARE(rule.has_value(), !written.isEmpty());
        if (!rule) return;
        QCOMPARE(QString::fromStdString(MovingRuleText(*rule)), written);
        // The text written for a rule must parse to an equal rule, also where it differs from what
        // was typed, as "Пасха+0" becomes "Пасха".
        QCOMPARE(ParseMovingRule(MovingRuleText(*rule)), rule);
    }

    void dayArithmetic() {
        // Goes through every day from 1899 to 2101, which takes in 1900 and 2100, without a leap
        // day, and 2000, with one. Each number must survive the way to a date and back.
        for (long long n = DayNumber(1899, 1, 1); n <= DayNumber(2101, 12, 31); ++n) {
            const Date date = DateOfDayNumber(n);
            QCOMPARE(DayNumber(date.year, date.month, date.day), n);
            QVERIFY(IsRealDate(date.year, date.month, date.day));
        }
        QCOMPARE(WeekdayOf(DayNumber(2026, 12, 31)), 4); // a Thursday
        QCOMPARE(WeekdayOf(DayNumber(1900, 1, 1)), 1);   // a Monday
        // A century year is a leap year only when 400 divides it, which holds for 2000 but not for
        // 2100.
        QVERIFY(!IsRealDate(2100, 2, 29));
        QVERIFY(IsRealDate(2000, 2, 29));
    }
};

QTEST_GUILESS_MAIN(TestMovingRule)
#include "test_moving_rule.moc"
