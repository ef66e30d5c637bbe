// --help and the manual page against the table of options: every option
// and every exit code it declares is told, and the page names no option the
// table does not know.

#include "options/option_table.h"
#include "options/option_texts.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <set>

using namespace pc;

namespace {

// The size is passed along because a view need not end in a null byte.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The page as the build writes it, in its sections by name.
QMap<QString, QStringList> Sections() {
    // PC_MAN_PAGE is a string literal set by the build. When the file does not open, the empty map
    // makes initTestCase fail.
    QFile file(QStringLiteral(PC_MAN_PAGE));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QMap<QString, QStringList> sections;
    QString section;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // The heading gives the key and is not kept as a line. Lines before the first heading go
        // under an empty name, and two sections of one name would run together.
        if (line.startsWith(".SH "))
            section = line.mid(4);
        else
            sections[section] << line;
    }
    return sections;
}

// A roff line as read: minus signs as hyphens, no font changes.
QString Plain(QString line) {
    // The argument is a copy, so the caller's line keeps its roff marks. Without this step
    // "\-\-year" would not be found as "--year".
    line.replace("\\-", "-").replace("\\%", "");
    static const QRegularExpression fonts(R"(\\f[RPIB])");
    return line.remove(fonts);
}

// The options a text names: words that begin with one dash or two.
std::set<QString> OptionsNamed(const QString &text) {
    // The lookbehind refuses a dash inside a word: "perpetual-calendar" names no "-calendar", and
    // "--year" is not found again as "-year". A letter must follow the dashes, so "-1" is no
    // option, and "-style=fusion" gives "-style".
    static const QRegularExpression option(R"((?<![A-Za-z0-9_-])--?[a-z][a-z0-9-]*)");
    std::set<QString> names;
    for (auto match = option.globalMatch(text); match.hasNext();) names.insert(match.next().captured());
    return names;
}

// Equality and not a bit test: an option that another program answers as well is looked for among
// the window's items.
bool OnlyTerminal(const Option &option) { return option.answeredBy == kTerminal; }

} // namespace

// The page is read once into page_ and then only looked at, so the tests can run in any order. The
// help text and the page template are checked apart from it.
class TestOptionTexts : public QObject {
    Q_OBJECT

    QMap<QString, QStringList> page_;

private slots:
    // Qt Test runs this slot before the others and skips them when it fails, so no test works on
    // an empty page.
    void initTestCase() {
        page_ = Sections();
        QVERIFY2(!page_.isEmpty(), PC_MAN_PAGE);
    }

    // Each option of the table is on the page, and each it names is one.
    void manualPageNamesTheTablesOptions() {
        // The map gives the sections in the order of their names and not of the page, which does
        // no harm here, as only a set of names is drawn from the text.
        QString all;
        for (const QStringList &lines : std::as_const(page_)) all += Plain(lines.join('\n')) + '\n';
        const std::set<QString> named = OptionsNamed(all);
        std::set<QString> known{"-v"}; // the page's example of a refused option
        for (const Option &option : Options()) {
            for (const std::string_view name : {option.name, option.alias}) {
                if (name.empty()) continue;
                known.insert(Text(name));
                QVERIFY2(named.count(Text(name)), name.data());
            }
        }
        // The other direction: a name on the page that no row has, such as one left behind after
        // an option was renamed.
        for (const QString &name : named) QVERIFY2(known.count(name), qPrintable(name));
    }

    // Each option with a paragraph of its own has its item, in its section;
    // the toolkit's named ones share one.
    void manualPageItems() {
        const auto tags = [this](const QString &section) {
            QStringList tags;
            const QStringList lines = page_.value(section);
            // In the man macros the line after .TP is the item's tag. Stopping one short of the
            // end keeps lines[i + 1] inside the list.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                if (lines[i] == ".TP") tags << Plain(lines[i + 1]);
            return tags;
        };
        const QStringList terminal = tags("КОМАНДЫ ДЛЯ ТЕРМИНАЛА");
        const QStringList window = tags("ЗАПУСК ОКНА");
        for (const Option &option : Options()) {
            const bool named = option.helpEntry == HelpEntry::Named;
            if (option.manual.empty() && !named) continue;
            // An item begins with the short name where there is one, so that is the name to look
            // for.
            const QString name = Text(option.alias.empty() ? option.name : option.alias);
            const QStringList &items = OnlyTerminal(option) ? terminal : window;
            QVERIFY2(std::any_of(items.begin(), items.end(),
                                 [&](const QString &tag) {
                                     if (named) return OptionsNamed(tag).count(name) > 0;
                                     const QString start = ".B " + name;
                                     // The name must end the tag or be followed by a space or a
                                     // comma, so that "--month" is not satisfied by an item for a
                                     // longer name beginning the same way.
                                     return tag == start || tag.startsWith(start + ' ') || tag.startsWith(start + ',');
                                 }),
                     option.name.data());
        }
    }

    void manualPageSynopsis() {
        const QString synopsis = Plain(page_.value("ОБЗОР").join('\n'));
        for (const Option &option : Options())
            if (option.role == Role::Command)
                QVERIFY2(synopsis.contains(".B perpetual-calendar " + Text(option.name) + "\n"), option.name.data());
    }

    // The exit codes the page lists are the table's, case by case and in order.
    void manualPageExitCodes() {
        QList<QList<int>> listed;
        QStringList titles;
        for (const QString &line : page_.value("КОД ВОЗВРАТА")) {
            // A block opens at the section's first line and at each .PP. Both lists grow together,
            // so listed[i] and titles[i] belong to the same block. Lines before a block's first
            // code form its title; those after it explain codes and are passed over.
            if (listed.isEmpty() || line == ".PP") {
                listed << QList<int>();
                titles << QString();
            }
            static const QRegularExpression code(R"(^\.B (\d+)$)");
            if (const auto match = code.match(line); match.hasMatch())
                listed.last() << match.captured(1).toInt();
            else if (listed.last().isEmpty() && line != ".PP" && line != ".TP")
                titles.last() += Plain(line) + ' ';
        }
        // Runs on across the groups, since the page has one sequence of blocks for them all.
        qsizetype i = 0;
        for (const ExitCodeGroup &group : ExitCodeGroups()) {
            for (const ExitCase &exitCase : group.cases) {
                QVERIFY(i < listed.size());
                QList<int> codes;
                for (const ExitCode &code : exitCase.codes) codes << code.code;
                QCOMPARE(listed[i], codes);
                for (const std::string_view start : exitCase.starts)
                    QVERIFY2(titles[i].contains(Text(start)), qPrintable(titles[i]));
                ++i;
            }
        }
        // Blocks after the last case may hold plain text, but no codes.
        for (; i < listed.size(); ++i) QVERIFY2(listed[i].isEmpty(), "codes the table does not tell");
    }

    void helpNamesTheTablesOptions() {
        const QString help = QString::fromStdString(HelpText());
        for (const Option &option : Options()) {
            if (option.id == OptionId::Toolkit && option.helpEntry != HelpEntry::Named) continue;
            QVERIFY2(OptionsNamed(help).count(Text(option.name)), option.name.data());
        }
        // QString counts UTF-16 units, so a Cyrillic letter counts as one, as it does on an
        // 80-column terminal; its UTF-8 bytes would count double.
        for (const QString &line : help.split('\n')) QVERIFY2(line.size() < 80, qPrintable(line));
    }

    void manualPageTemplate_data() {
        QTest::addColumn<QString>("pageTemplate");
        QTest::addColumn<QString>("problem"); // empty: made
        // The exit codes' mark is kept apart so that a row can leave it out or give it twice.
        const QString parts = ".\\\" table: synopsis\n.\\\" table: terminal commands\n.\\\" table: window start\n";
        const QString codes = ".\\\" table: exit codes\n";
        QTest::newRow("every part") << ".TH X 1 \"@PROJECT_VERSION@\"\n" + parts + codes << "";
        QTest::newRow("a part missing") << parts << "нет строки .\\\" table: exit codes";
        QTest::newRow("a part twice") << parts + codes + codes << "часть указана дважды";
        QTest::newRow("an unknown part") << parts + codes + ".\\\" table: examples\n"
                                         << "неизвестная часть";
    }
    void manualPageTemplate() {
        QFETCH(QString, pageTemplate);
        QFETCH(QString, problem);
        std::string told;
        const std::optional<std::string> page = ManualPage(pageTemplate.toStdString(), "9.8.7", told);
        QCOMPARE(QString::fromStdString(told).contains(problem), true);
        // A page and a problem exclude each other: a refused template gives no page, not a partly
        // filled one.
        QCOMPARE(page.has_value(), problem.isEmpty());
        if (!page) return;
        // Shows two replacements at once: the version in the title line, and the synopsis standing
        // directly where its mark was.
        QVERIFY(page->starts_with(".TH X 1 \"9.8.7\"\n.B perpetual-calendar\n"));
        QVERIFY(page->find(".\\\" table:") == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestOptionTexts)
#include "test_option_texts.moc"
