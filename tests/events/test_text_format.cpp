/*
 * Checks that an event file's encoding and line end are recognised from its bytes, and that
 * reading and rewriting respect them. The table functions build raw bytes with the expected format
 * and lines, and the test bodies put those bytes into a memo file in a temporary folder. From
 * there the bytes go through detection, the decoded and undecoded reads, and RewriteEventFile, and
 * the file is compared byte for byte afterwards. The later tests run the scan, the section walk
 * and the highlighter on files with a BOM, and then the changes of kWriters on six formats.
 */
#include "events/text_format.h"

#include "calendar/calendar.h"
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "events/highlight_events.h"
#include "events/store/file_highlighter.h"
#include "events/store/rewrite.h"
#include "events/section_walk.h"
#include "reminders/reminder_scan.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"
#include "support/writer_changes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

// QTest keeps table cells by meta-type, so a type must be known to it before addColumn and QFETCH
// can carry it.
Q_DECLARE_METATYPE(pc::TextFormat)
Q_DECLARE_METATYPE(pc::test::Writer)

namespace {

// A std::string, so that the rows can join it with + to literals and to other strings.
const std::string kBom(pc::kUtf8Bom);
// The constants without Lf stand for CR LF. They are also what the rows expect when a file has no
// line end to go by, such as a BOM alone or no bytes at all.
constexpr TextFormat kCp1251{TextEncoding::Cp1251, LineEnd::CrLf};
constexpr TextFormat kCp1251Lf{TextEncoding::Cp1251, LineEnd::Lf};
constexpr TextFormat kUtf8{TextEncoding::Utf8, LineEnd::CrLf};
constexpr TextFormat kUtf8Lf{TextEncoding::Utf8, LineEnd::Lf};
constexpr TextFormat kUtf8WithBom{TextEncoding::Utf8Bom, LineEnd::CrLf};
constexpr TextFormat kUtf8WithBomLf{TextEncoding::Utf8Bom, LineEnd::Lf};

// The text must fit Windows-1251, because the result of the encoding is dereferenced without a
// check.
std::string Cp1251(const std::string &utf8) { return *EncodeCp1251(utf8); }

QByteArray Bytes(const std::string &bytes) { return QByteArray::fromStdString(bytes); }

struct Folder {
    // Must stay before memo, whose initializer reads the path of dir. The folder and what the test
    // left in it go away with the object.
    QTemporaryDir dir;
    fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
};

// The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass as
// less than 0x80. Empty text counts as ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Searches just the cells of the one month, from kCellsPerMonth * (month - 1) on, so January
// starts at cell 0. Cells not visible are skipped even if their text matches. The result is -1
// when no visible cell shows the day.
int CellOf(const YearGrid &grid, int month, int day) {
    for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
        if (grid.days[k].visible && grid.days[k].text == std::to_string(day)) return k;
    return -1;
}

} // namespace

class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    // Every reader gets the same lines, and a rewrite without change writes
    // them back in the detected format.
    // One row of cases a line, as the table reads.
    // clang-format off
    void readInTheFilesFormat_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextFormat>("format");
        QTest::addColumn<QStringList>("lines");
        // What a rewrite without change leaves on disk. It differs from the bytes read where line
        // ends are mixed or the last line has none, since the lines are then joined anew in the
        // one detected format.
        QTest::addColumn<QByteArray>("written");
        const std::string utf8 = "[national]\r\nНовый Год,1,1,7\r\nEnd [national]\r\n";
        const QStringList lines{"[national]", "Новый Год,1,1,7", "End [national]"};
        const std::string lf = "[national]\nНовый Год,1,1,7\nEnd [national]\n";
        QTest::newRow("UTF-8") << Bytes(utf8) << kUtf8 << lines << Bytes(utf8);
        QTest::newRow("UTF-8, LF") << Bytes(lf) << kUtf8Lf << lines << Bytes(lf);
        QTest::newRow("UTF-8 with BOM") << Bytes(kBom + utf8) << kUtf8WithBom << lines << Bytes(kBom + utf8);
        QTest::newRow("UTF-8 with BOM, LF") << Bytes(kBom + lf) << kUtf8WithBomLf << lines << Bytes(kBom + lf);
        // With no line end to detect, CR LF is taken, and the rewrite closes the only line with
        // it.
        QTest::newRow("UTF-8 with BOM, no line end")
            << Bytes(kBom + "[national]") << kUtf8WithBom << QStringList{"[national]"}
            << Bytes(kBom + "[national]\r\n");
        // No lines, not one empty line. The mark alone still decides the encoding and is written
        // back.
        QTest::newRow("BOM alone") << Bytes(kBom) << kUtf8WithBom << QStringList{} << Bytes(kBom);
        // Without the mark the same kind of text is taken for Windows-1251, as the pure ASCII rows
        // show.
        QTest::newRow("BOM before ASCII") << Bytes(kBom + "a\nb\n") << kUtf8WithBomLf << QStringList{"a", "b"}
                                          << Bytes(kBom + "a\nb\n");
        QTest::newRow("characters Windows-1251 lacks")
            << Bytes("'漢字 α \U0001F600\n") << kUtf8Lf << QStringList{"'漢字 α \U0001F600"}
            << Bytes("'漢字 α \U0001F600\n");
        // A lone CR ends a line for the reader but is not a format of its own: the rewrite turns
        // it into CR LF.
        QTest::newRow("UTF-8, lone CR") << Bytes("Д\rЕ\r") << kUtf8 << QStringList{"Д", "Е"} << Bytes("Д\r\nЕ\r\n");
        // One CR LF and one bare LF: the file counts as CR LF, the LF after Е is changed to it,
        // and Ж gets the end it lacked.
        QTest::newRow("UTF-8, LF among CR LF")
            << Bytes("Д\r\nЕ\nЖ") << kUtf8 << QStringList{"Д", "Е", "Ж"} << Bytes("Д\r\nЕ\r\nЖ\r\n");

        QTest::newRow("Windows-1251") << Bytes(Cp1251(utf8)) << kCp1251 << lines << Bytes(Cp1251(utf8));
        QTest::newRow("Windows-1251, LF") << Bytes(Cp1251(lf)) << kCp1251Lf << lines << Bytes(Cp1251(lf));
        // ASCII bytes are the same in both encodings, so nothing in the file decides, and the code
        // page is expected.
        QTest::newRow("pure ASCII") << Bytes("a\r\nb\r\n") << kCp1251 << QStringList{"a", "b"} << Bytes("a\r\nb\r\n");
        QTest::newRow("pure ASCII, LF") << Bytes("a\nb") << kCp1251Lf << QStringList{"a", "b"} << Bytes("a\nb\n");
        QTest::newRow("empty") << QByteArray() << kCp1251 << QStringList{} << QByteArray();
        // Invalid UTF-8 is read as the code page, as always: every byte kept.
        const std::string mixed = "Новый Год\r\n" + Cp1251("Рождество") + "\r\n";
        // One invalid line moves the whole file to the code page. The valid UTF-8 line then shows
        // two characters for a letter (Н is D0 9D, read as Рќ), yet encoding them again gives the
        // same bytes.
        QTest::newRow("UTF-8 with a Windows-1251 line")
            << Bytes(mixed) << kCp1251 << QStringList{"РќРѕРІС‹Р№ Р“РѕРґ", "Рождество"} << Bytes(mixed);
        // C0 AF would spell "/" (2F) in two bytes, which UTF-8 forbids. The valid Д after it (D0
        // 94) does not save the file from being read as the code page.
        QTest::newRow("overlong form") << Bytes("\xC0\xAF\xD0\x94") << kCp1251 << QStringList{"АЇР”"}
                                       << Bytes("\xC0\xAF\xD0\x94\r\n");
        // ED A0 80 would be U+D800, a surrogate, which has the shape of a three-byte sequence but
        // is not allowed in UTF-8.
        QTest::newRow("surrogate") << Bytes("\xED\xA0\x80") << kCp1251 << QStringList{"н\u00A0Ђ"}
                                   << Bytes("\xED\xA0\x80\r\n");
        // These four bytes would be U+110000, the first value past the end of Unicode.
        QTest::newRow("past U+10FFFF") << Bytes("\xF4\x90\x80\x80") << kCp1251 << QStringList{"фђЂЂ"}
                                       << Bytes("\xF4\x90\x80\x80\r\n");
        // D0 opens a two-byte sequence and the file ends there, so the check has to notice the
        // missing byte without reading past the end.
        QTest::newRow("sequence cut off at the end") << Bytes("Д\xD0") << kCp1251 << QStringList{"Р”Р"}
                                                     << Bytes("Д\xD0\r\n");
        // After a BOM, an old line in the code page is read as such and
        // written back in UTF-8: the file is whole UTF-8 again.
        QTest::newRow("BOM and a Windows-1251 line")
            << Bytes(kBom + "Новый Год\n" + Cp1251("Рождество") + "\n") << kUtf8WithBomLf
            << QStringList{"Новый Год", "Рождество"} << Bytes(kBom + "Новый Год\nРождество\n");
    }
    // clang-format on

    void readInTheFilesFormat() {
        QFETCH(QByteArray, bytes);
        QFETCH(TextFormat, format);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, written);
        const std::string raw = bytes.toStdString();
        // Detection, decoding and encoding are first checked in memory, so that a failure here is
        // told apart from one in the file access below.
        QCOMPARE(DetectTextFormat(raw), format);
        QCOMPARE(Strings(DecodeEventFile(raw).Lines()), StdLines(lines));
        QCOMPARE(EncodeEventLines(StdLines(lines), format), std::optional<std::string>(written.toStdString()));

        Folder f;
        QVERIFY(WriteBytes(f.memo, raw));
        const EventFile read = ReadEventFile(f.memo, LineText::Undecoded, KeepBytes::Yes);
        QCOMPARE(read.Format(), format);
        QCOMPARE(read.Lines().size(), std::size_t(lines.size()));
        QCOMPARE(Bytes(std::string(read.Bytes())), bytes); // kept as read, mark and all
        const EventFile text = ReadEventFile(f.memo);
        QCOMPARE(text.Format(), format);
        QCOMPARE(Strings(text.Lines()), StdLines(lines));
        // The undecoded lines hold the same ASCII, the BOM left out.
        const EventFile undecoded = ReadEventFile(f.memo, LineText::Undecoded);
        QCOMPARE(undecoded.Lines().size(), text.Lines().size());
        // Lines with other characters are skipped, because undecoded Windows-1251 bytes differ
        // from the same line decoded to UTF-8.
        for (std::size_t i = 0; i < text.Lines().size(); ++i)
            if (IsAscii(text.Lines()[i])) QCOMPARE(undecoded.Lines()[i], text.Lines()[i]);

        // The result is false on success. A change that edits nothing still writes the file, which
        // is how "a\nb" becomes "a\nb\n".
        QVERIFY(!RewriteEventFile(f.memo, LineChange{}));
        QCOMPARE(Bytes(ReadBytes(f.memo)), written);
        QCOMPARE(Strings(ReadEventFile(f.memo).Lines()), StdLines(lines));

        // A file of two names is written in place. While the change runs,
        // temp.ini is then a copy of the bytes as read, mark and undecodable
        // lines included: what a killed rewrite is undone to.
        QVERIFY(WriteBytes(f.memo, raw));
        const fs::path other = f.memo.parent_path() / "other.ini";
        fs::create_hard_link(f.memo, other);
        // Stays empty if atEnd never runs or the file cannot be read, which the check after the
        // rewrite would catch.
        std::optional<std::string> saved;
        LineChange keep;
        keep.atEnd = [&](std::vector<std::string> &) { saved = ReadBytes(f.memo.parent_path() / kTempFileName); };
        QVERIFY(!RewriteEventFile(f.memo, keep));
        QVERIFY(saved);
        QCOMPARE(Bytes(*saved), bytes);
        // The second name shows the new bytes only if the file itself was written. A new file put
        // under the first name would leave the old bytes here.
        QCOMPARE(Bytes(ReadBytes(other)), written);
    }

    // The BOM is not part of the first line for any reader: a section or
    // the week block right after it is found.
    void headerRightAfterTheBom_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const std::string rest = "End [national]\n[personal]\nEnd [personal]\n[week]\nFull\nEnd [week]\n";
        // The search goes on at at + 2, behind the LF just put in. From at + 1 it would find that
        // same LF again and never end. In "a\nb" the LF at 1 becomes CR LF and the next search
        // starts at 3.
        auto crLf = [](std::string text) {
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.replace(at, 1, "\r\n");
            return text;
        };
        QTest::newRow("UTF-8") << Bytes(kBom + crLf("[national]\nНовый Год,1,1,7\n" + rest)) << "Новый Год";
        QTest::newRow("UTF-8, LF") << Bytes(kBom + "[national]\nНовый Год,1,1,7\n" + rest) << "Новый Год";
        QTest::newRow("ASCII") << Bytes(kBom + crLf("[national]\nNew Year,1,1,7\n" + rest)) << "New Year";
    }

    void headerRightAfterTheBom() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        Folder f;
        QVERIFY(WriteBytes(f.memo, bytes.toStdString()));

        // The readers of start-up: the week option and the scan.
        const EventFile text = ReadEventFile(f.memo);
        QCOMPARE(ReadWeekOption(text.Lines()), std::optional<WeekOption>(WeekOption::Full));
        YearGrid grid;
        FillNameTables(grid);
        // The day of the scan is the event's own date, so the text begins with "Сегодня". One
        // result also shows that no header or week line was taken for a reminder.
        const std::vector<ReminderLine> listed = ScanReminders(grid, text.Lines(), 2025, Date{2025, 1, 1});
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(listed[0].text), "Сегодня: " + name + ".");

        // The day information's and the editor's reader.
        std::vector<std::string> names;
        SectionWalk(ReadEventFile(f.memo).Lines(), [&names](const EventRecord &record, bool isPersonal) {
            if (!isPersonal) names.push_back(record.Name);
            return true;
        });
        // Exactly one name: a mark stuck to the header would hide the section, and one stuck to
        // the name would fail the comparison.
        QCOMPARE(names, std::vector<std::string>{name.toStdString()});

        // The redraw's reader, on the undecoded bytes.
        const EventFile undecoded = ReadEventFile(f.memo, LineText::Undecoded);
        QCOMPARE(ReadWeekOption(undecoded.Lines()), std::optional<WeekOption>(WeekOption::Full));
        // Laid out before the highlighting, and for the same year that CellOf is asked about
        // below, as it finds a cell by the day shown in it.
        LayOutYear(grid, 2025);
        QVERIFY(FileHighlighter(f.memo)(grid));
        QCOMPARE(grid.days[CellOf(grid, 1, 1)].color, ColorRole::National);
    }

    // Each writer's change goes back in the file's own format: no line in
    // another encoding, every line kept, the BOM and LF kept.
    // One row of cases a line, as the table reads.
    // clang-format off
    void writersKeepTheFormat_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<TextFormat>("format");
        // Six formats, so each writer gets six rows, named after both, for example with "UTF-8,
        // LF" at the end.
        const std::pair<const char *, TextFormat> formats[] = {
            {"UTF-8", kUtf8},     {"UTF-8, LF", kUtf8Lf},           {"UTF-8 with BOM", kUtf8WithBom},
            {"UTF-8 with BOM, LF", kUtf8WithBomLf}, {"Windows-1251", kCp1251}, {"Windows-1251, LF", kCp1251Lf}};
        for (const Writer writer : kWriters)
            for (const auto &[name, format] : formats)
                QTest::addRow("%s, %s", WriterName(writer), name) << writer << format;
    }
    // clang-format on

    void writersKeepTheFormat() {
        QFETCH(Writer, writer);
        QFETCH(TextFormat, format);
        std::vector<std::string> lines = WriterFixture();
        // A remark only UTF-8 holds: a write in the code page could not keep it.
        if (format.encoding != TextEncoding::Cp1251) lines.insert(lines.begin() + 1, "'漢字 α");
        // Has no value if a line does not fit the encoding, so it is checked before it is
        // dereferenced.
        const std::optional<std::string> before = EncodeEventLines(lines, format);
        QVERIFY(before);
        Folder f;
        QVERIFY(WriteBytes(f.memo, *before));
        QCOMPARE(ReadEventFile(f.memo).Format(), format);

        QVERIFY(!RewriteEventFile(f.memo, WriterChange(writer)));
        // The same change applied to the lines in memory, with no file involved, gives the result
        // to expect. The views point into lines, which therefore must stay unchanged during the
        // call.
        const std::vector<std::string> expected = ApplyLineChange(LineViews(lines), WriterChange(writer));
        // Without this a writer that changes nothing would pass the comparisons below.
        QVERIFY(expected != lines);
        const std::string after = ReadBytes(f.memo);
        QCOMPARE(Bytes(after), Bytes(*EncodeEventLines(expected, format)));
        QCOMPARE(after.starts_with(pc::kUtf8Bom), format.encoding == TextEncoding::Utf8Bom);
        if (format.encoding != TextEncoding::Cp1251) QVERIFY(IsValidUtf8(after));
        // No CR at all is expected in the LF formats. A stray bare LF in a CR LF file is caught by
        // the byte comparison above instead.
        QCOMPARE(after.find('\r') == std::string::npos, format.lineEnd == LineEnd::Lf);
        const EventFile content = ReadEventFile(f.memo);
        QCOMPARE(content.Format(), format);
        QCOMPARE(Strings(content.Lines()), expected);
    }
};

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_text_format.moc"
