// The table of options holds together, and command lines are read against
// it as each way of taking an argument says.

#include "options/option_reader.h"
#include "options/option_table.h"

#include <QtTest>

#include <set>
#include <string>
#include <vector>

using namespace pc;

namespace {

// One option of each way of taking an argument.
constexpr Option kForms[] = {
    {OptionId::Minimized, "--flag", "-f", kWindowStart, Role::Setting, Argument::None, {}, false, {}, {}, {}, {}},
    {OptionId::File, "--either", {}, kWindowStart, Role::Setting, Argument::Either, "X", false, {}, {}, {}, {}},
    {OptionId::Toolkit, "-separate", {}, kToolkit, Role::Setting, Argument::Separate, {}, false, {}, {}, {}, {}},
    {OptionId::Toolkit, "-joined", {}, kToolkit, Role::Setting, Argument::Joined, {}, false, {}, {}, {}, {}},
    {OptionId::Date, "--optional", {}, kTerminal, Role::Setting, Argument::Optional, "X", false, {}, {}, {}, {}},
};

// The reader takes views and QStringList holds UTF-16, so each argument is first turned into UTF-8
// bytes that a string owns. Keep the result in a named variable for as long as views into it are
// read.
std::vector<std::string> Words(const QStringList &args) {
    std::vector<std::string> words;
    for (const QString &arg : args) words.push_back(arg.toStdString());
    return words;
}

// Each view borrows the bytes of a string in words, so words must outlive the result and stay
// unchanged meanwhile. Called on the temporary that Words returns, it would give views that dangle
// once the full expression ends.
std::vector<std::string_view> Views(const std::vector<std::string> &words) {
    return std::vector<std::string_view>(words.begin(), words.end());
}

// What the reader makes of the words, one read a part: the option's own
// name, "=" and its argument, "!" and the trouble; "?" and a word that is
// no option.
QString Reads(const QStringList &args, std::span<const Option> table) {
    const std::vector<std::string> words = Words(args);
    const std::vector<std::string_view> views = Views(words);
    QStringList reads;
    // The loop has no step of its own: Read moves on by one word, or by two when an option takes
    // the next word as its argument. So "-separate x y" takes two turns, giving "-separate=x" and
    // "?y".
    for (OptionReader reader(views, table); !reader.Done();) {
        const ReadWord read = reader.Read();
        // A word that is no option has no table row to take a name from, so it is dealt with
        // before option is dereferenced.
        if (!read.option) {
            reads << "?" + QString::fromStdString(std::string(read.word));
            continue;
        }
        // The row's main name is shown and not the word as typed: "-f" reads "--flag", which
        // proves that both names lead to the same row.
        QString shown = QString::fromStdString(std::string(read.option->name));
        // Tested for presence and not for emptiness: "--either=" has a value with nothing in it
        // and keeps its "=", while "--optional" with no argument has no value and shows none.
        if (read.value) shown += "=" + QString::fromStdString(std::string(*read.value));
        if (read.trouble == ReadWord::Trouble::ValueMissing) shown += "!missing";
        if (read.trouble == ReadWord::Trouble::ValueNotTaken) shown += "!not taken";
        reads << shown;
    }
    return reads.join(" | ");
}

// Looks again from one character past the start of each find, so overlapping finds count too. The
// loop also ends when at + 1 lies past the end of the text, since find then gives npos.
int Count(std::string_view text, std::string_view part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// The reading tests compare whole strings made by Reads. tableHoldsTogether instead checks the
// rows of the real table against each other, so a new option or exit code that does not fit in
// fails there.
class TestOptionReader : public QObject {
    Q_OBJECT

private slots:
    // These rows are read against kForms and not the programs' table, so renaming or adding a real
    // option does not touch them.
    void argumentForms_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reads");
        QTest::newRow("a flag") << QStringList{"--flag"} << "--flag";
        QTest::newRow("a flag by its other name") << QStringList{"-f"} << "--flag";
        QTest::newRow("a flag given a value") << QStringList{"--flag=x"} << "--flag!not taken";
        QTest::newRow("a one-dash name with a value is no option") << QStringList{"-f=x"} << "?-f=x";
        // An argument that must be there is taken unseen, even when it is the name of an option;
        // compare the optional form below, which leaves such a word alone.
        QTest::newRow("the next word, whatever it is") << QStringList{"--either", "--flag"} << "--either=--flag";
        QTest::newRow("after the first =") << QStringList{"--either=a=b"} << "--either=a=b";
        QTest::newRow("empty after =") << QStringList{"--either="} << "--either=";
        // No word is left for --either, yet it is still read as a known option, with the trouble
        // beside it, and not as an unknown word.
        QTest::newRow("the words ended") << QStringList{"--flag", "--either"} << "--flag | --either!missing";
        QTest::newRow("separate") << QStringList{"-separate", "x", "y"} << "-separate=x | ?y";
        QTest::newRow("separate is never written with =") << QStringList{"-separate=x"} << "?-separate=x";
        QTest::newRow("joined") << QStringList{"-joined=x"} << "-joined=x";
        QTest::newRow("joined alone is no option") << QStringList{"-joined", "x"} << "?-joined | ?x";
        QTest::newRow("optional, the next word") << QStringList{"--optional", "x"} << "--optional=x";
        QTest::newRow("optional, given") << QStringList{"--optional=x"} << "--optional=x";
        QTest::newRow("optional, none") << QStringList{"--optional"} << "--optional";
        // The word after an optional argument's option is looked at first. One that begins with
        // "-" is left for the next Read, whether the table knows it (--flag) or not (-x).
        QTest::newRow("optional, never an option")
            << QStringList{"--optional", "--flag", "--optional", "-x"} << "--optional | --flag | --optional | ?-x";
        QTest::newRow("optional, never a word beginning with -")
            << QStringList{"--optional", "-", "--optional", "-1"} << "--optional | ?- | --optional | ?-1";
        QTest::newRow("unknown, and a word") << QStringList{"--other", "word"} << "?--other | ?word";
        QTest::newRow("the prefix of a name") << QStringList{"--eith", "x"} << "?--eith | ?x";
        QTest::newRow("an empty word") << QStringList{""} << "?";
        QTest::newRow("= first") << QStringList{"=x"} << "?=x";
    }
    void argumentForms() {
        QFETCH(QStringList, args);
        QFETCH(QString, reads);
        QCOMPARE(Reads(args, kForms), reads);
    }

    // The programs' own options, as they take their arguments.
    void theTable_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reads");
        QTest::newRow("--help by its other name") << QStringList{"-h"} << "--help";
        // The title takes --year as its text, so 2025 is left without an option and reads as a
        // plain word.
        QTest::newRow("a toolkit option takes a word like ours")
            << QStringList{"-qwindowtitle", "--year", "2025"} << "-qwindowtitle=--year | ?2025";
        QTest::newRow("-style either way") << QStringList{"-style=fusion", "-style", "x"} << "-style=fusion | -style=x";
        QTest::newRow("-platform never with =") << QStringList{"-platform=xcb"} << "?-platform=xcb";
        QTest::newRow("-qmljsdebugger only with =")
            << QStringList{"-qmljsdebugger=port:1", "-qmljsdebugger"} << "-qmljsdebugger=port:1 | ?-qmljsdebugger";
        // Unlike "--flag=x", which is a known option with a value it does not take, a one-dash
        // flag with "=" is not recognised at all.
        QTest::newRow("a toolkit flag with a value") << QStringList{"-reverse=x"} << "?-reverse=x";
        QTest::newRow("--national is a flag") << QStringList{"--national", "x"} << "--national | ?x";
        QTest::newRow("--year without a year")
            << QStringList{"--year", "--date", "2025-01-01"} << "--year | --date=2025-01-01";
        QTest::newRow("--month with and without")
            << QStringList{"--month", "2025-02", "--month", "--file", "m"} << "--month=2025-02 | --month | --file=m";
    }
    void theTable() {
        QFETCH(QStringList, args);
        QFETCH(QString, reads);
        QCOMPARE(Reads(args, Options()), reads);
    }

    // The column by is a mask of the programs asked about. A row is true when some word, read as
    // an option and not as another option's argument, is a command which that program answers.
    void namesCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<unsigned>("by");
        QTest::addColumn<bool>("names");
        QTest::newRow("a command") << QStringList{"--file", "m.ini", "--reminders"} << kTerminal << true;
        QTest::newRow("--help") << QStringList{"-h"} << kTerminal << true;
        // A value the command does not take is no reason to overlook it: the words still name the
        // command.
        QTest::newRow("a command given a value") << QStringList{"--reminders=x"} << kTerminal << true;
        QTest::newRow("in one word") << QStringList{"--import-ics=a.ics"} << kFileCommands << true;
        QTest::newRow("a command of the other") << QStringList{"--export-ics", "a.ics"} << kTerminal << false;
        QTest::newRow("a setting alone") << QStringList{"--date", "2025-01-01"} << kTerminal << false;
        QTest::newRow("the argument of --file") << QStringList{"--file", "--reminders"} << kTerminal << false;
        QTest::newRow("the argument of a toolkit option")
            << QStringList{"-qwindowtitle", "--export-ics"} << kFileCommands << false;
        // --print-year stands where the argument of --autostart is expected, so it is used up
        // there and names no command.
        QTest::newRow("the argument of --autostart")
            << QStringList{"--autostart", "--print-year"} << kFileCommands << false;
        QTest::newRow("nothing") << QStringList{} << kTerminal << false;
    }
    void namesCommand() {
        QFETCH(QStringList, args);
        QFETCH(unsigned, by);
        QFETCH(bool, names);
        const std::vector<std::string> words = Words(args);
        QCOMPARE(NamesCommandOf(Views(words), by), names);
    }

    // Plain means no arguments at all or nothing but --minimized without a value, however often it
    // is repeated.
    void plainWindowStart_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("plain");
        QTest::newRow("no arguments") << QStringList{} << true;
        QTest::newRow("--minimized") << QStringList{"--minimized"} << true;
        QTest::newRow("--minimized twice") << QStringList{"--minimized", "--minimized"} << true;
        QTest::newRow("--minimized with a value") << QStringList{"--minimized=x"} << false;
        QTest::newRow("--file") << QStringList{"--file", "x"} << false;
        QTest::newRow("a toolkit flag") << QStringList{"-reverse"} << false;
        QTest::newRow("a word") << QStringList{"--minimized", "foo"} << false;
    }
    void plainWindowStart() {
        QFETCH(QStringList, args);
        QFETCH(bool, plain);
        std::vector<std::string> words = Words(args);
        // IsPlainWindowStart takes its words as main does, with the program's name first. The name
        // must go in before the pointers below are taken, because inserting moves the strings and
        // would leave earlier c_str() pointers stale.
        words.insert(words.begin(), "perpetual-calendar-window");
        std::vector<const char *> argv;
        for (const std::string &word : words) argv.push_back(word.c_str());
        // This argv has no null pointer at its end as main's has, so the count is the only bound.
        QCOMPARE(IsPlainWindowStart(int(argv.size()), argv.data()), plain);
    }

    void choices() {
        const Option &autostart = OptionOf(OptionId::Autostart);
        QCOMPARE(QString::fromStdString(ChoiceList(autostart)), QStringLiteral("on, off или status"));
        QCOMPARE(QString::fromStdString(ChoiceList(OptionOf(OptionId::Weeks))), QStringLiteral("first или full"));
        for (const char *word : {"on", "off", "status"}) QVERIFY2(IsChoiceOf(autostart, word), word);
        // Near misses: cut short, in another case, two choices with the table's own separator
        // between them, and a trailing space. Only a whole word, exactly as listed, is a choice.
        for (const char *word : {"", "o", "of", "statu", "On", "on|off", "status "})
            QVERIFY2(!IsChoiceOf(autostart, word), word);
        QVERIFY(!IsChoiceOf(OptionOf(OptionId::Year), "ГОД"));
    }

    // What the table says must fit together: each name once, each setting of
    // a command answered by the command's program, each command's exit codes
    // told, and --help telling the codes the manual page lists.
    void tableHoldsTogether() {
        // Names and aliases go into one set, so an alias that equals another option's main name is
        // caught as well.
        std::set<std::string_view> names;
        for (const Option &option : Options()) {
            // Ours are long, the toolkit's have one dash; another name is short.
            const bool toolkit = option.answeredBy == kToolkit;
            // The != between two booleans asks that exactly one holds: "--" at the start, or being
            // the toolkit's. "--year" of ours gives true != false and passes; a toolkit name with
            // two dashes gives true != true and fails.
            QVERIFY2(option.name.starts_with("--") != toolkit && option.name.starts_with("-"), option.name.data());
            QVERIFY2(option.alias.empty() || (option.alias.starts_with("-") && !option.alias.starts_with("--")),
                     option.alias.data());
            for (const std::string_view name : {option.name, option.alias})
                if (!name.empty()) QVERIFY2(names.insert(name).second, name.data());
            // Compared by address: if two rows had the same id, OptionOf could return just one of
            // them and the other would fail. The toolkit's rows share one id and are left out.
            if (option.id != OptionId::Toolkit) QCOMPARE(&OptionOf(option.id), &option);
            QVERIFY2(option.answeredBy != 0, option.name.data());
            if (option.id != OptionId::Toolkit) QCOMPARE(option.valueName.empty(), option.argument == Argument::None);
            QVERIFY2(!option.choice || option.valueName.find('|') != std::string_view::npos, option.name.data());
            // A help text is there exactly when the option has an entry of its own; one with no
            // entry, or one merely named among others, must have none.
            QCOMPARE(option.help.empty(), option.helpEntry == HelpEntry::None || option.helpEntry == HelpEntry::Named);
            QVERIFY2(option.role == Role::Command || option.companions.empty(), option.name.data());
            for (const Companion &companion : option.companions) {
                const Option &setting = OptionOf(companion.option);
                // The & asks for at least one program in common. A setting that the command's
                // program does not answer could never be used with it.
                QVERIFY2(setting.role == Role::Setting && (setting.answeredBy & option.answeredBy),
                         setting.name.data());
            }
        }
        for (const Companion &companion : WindowStartCompanions()) {
            const Option &setting = OptionOf(companion.option);
            QVERIFY2(setting.role == Role::Setting && (setting.answeredBy & (kWindowStart | kToolkit)),
                     setting.name.data());
        }

        std::set<std::string_view> told;
        for (const ExitCodeGroup &group : ExitCodeGroups()) {
            // Made anew for each group, because each group's passage tells its own codes; the
            // names in told are gathered over all the groups.
            std::set<int> codes;
            for (const ExitCase &exitCase : group.cases) {
                QVERIFY(!exitCase.codes.empty());
                QVERIFY(!exitCase.starts.empty() || !exitCase.manualTitle.empty());
                for (const std::string_view start : exitCase.starts) {
                    // A start is a command's name, or the name, a space and one of its choices.
                    // "--autostart status" splits into "--autostart" and "status"; without a
                    // space, substr takes the whole start.
                    const std::size_t space = start.find(' ');
                    const std::string_view name = start.substr(0, space);
                    const auto row = std::find_if(Options().begin(), Options().end(),
                                                  [name](const Option &option) { return option.name == name; });
                    QVERIFY2(row != Options().end() && row->role == Role::Command, start.data());
                    // The test for npos must come first: npos + 1 wraps to 0, and the whole start
                    // would be looked up as a choice.
                    QVERIFY2(space == std::string_view::npos || IsChoiceOf(*row, start.substr(space + 1)),
                             start.data());
                    told.insert(name);
                }
                for (const ExitCode &code : exitCase.codes) codes.insert(code.code);
            }
            // Each code in the passage as "N — ", and no other.
            int shown = 0;
            // The codes the table lacks are tried as well, so that a passage telling a code no
            // case declares fails too.
            for (int code = 0; code < 256; ++code) {
                const std::string mark = std::to_string(code) + " — ";
                // The space or line break before the number keeps "1 — " from being found inside
                // "11 — ". A code at the very start of the passage has neither and would not be
                // counted.
                const int count = Count(group.help, " " + mark) + Count(group.help, "\n" + mark);
                QVERIFY2((count > 0) == (codes.count(code) > 0), group.help.data());
                shown += count > 0;
            }
            // Catches a declared code outside 0 to 255, which the loop above never looks for.
            QCOMPARE(shown, int(codes.size()));
        }
        for (const Option &option : Options())
            if (option.role == Role::Command) QVERIFY2(told.count(option.name), option.name.data());
    }
};

// Makes a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestOptionReader)
#include "test_option_reader.moc"
