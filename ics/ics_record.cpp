/*
 * Turns record text into iCalendar values and back, and says in Russian why memo.ini could not
 * hold a record. Each function works on its arguments alone and keeps nothing between calls. The
 * two fault checks look at the name first and at the finished line last, so the more exact reason
 * is given where several apply.
 */
#include "ics/ics_record.h"

#include "events/control_characters.h"

#include "calendar/number_text.h"
#include "editor/event_edit.h"

#include <algorithm>

namespace pc {

namespace {

constexpr std::size_t kReportedCharacters = 80;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the character at `at`: a whole UTF-8 sequence, or one byte
// of anything else, so that no run of stray bytes escapes the count.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    // A sequence cut short counts byte by byte: E2 80 at the end of the text promises three bytes,
    // so each of the two is a character of its own.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 1;
    return length;
}

// The first fault found is the one told: "[a,b" is refused for its comma, not its bracket.
std::optional<std::string> NameFault(std::string_view name) {
    if (name.empty()) return "нет названия";
    if (name.find(',') != std::string::npos) return "в названии запятая";
    if (name.starts_with("End") || name.starts_with('\'') || name.starts_with('['))
        return "название начинается с «End», «'» или «[»";
    if (HoldsControlCharacter(name)) return "в названии управляющий знак";
    if (!IsValidUtf8(name)) return "название не в кодировке UTF-8";
    return std::nullopt;
}

const char *const kLineFault = "в названии знаки, которых нет в кодировке файла, или оно слишком длинное";

} // namespace

// "7" gives 7 and "0" gives 365; "-1" and "100001" give nothing. The upper bound also keeps the
// cast to int exact.
std::optional<int> ExportedAlarmDays(std::string_view lead) {
    const std::optional<long long> days = ParseWholeNumber(lead);
    if (!days || *days < 0 || *days > 100000) return std::nullopt;
    return *days == 0 ? kYearAheadDays : static_cast<int>(*days);
}

std::string EscapeIcsText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // The backslash is escaped too; otherwise a backslash followed by "n" in a name would read
        // back as a line feed.
        if (c == '\\' || c == ';' || c == ',') escaped += '\\';
        if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string UnescapeIcsText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // The end is told by position, not by a zero in `next`, as the text itself may hold one. A
        // backslash in last place stays.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
        } else if (next == '\\' || next == ';' || next == ',') {
            plain += next;
            ++i;
        } else if (next == 'n' || next == 'N') {
            plain += '\n';
            ++i;
        } else {
            // Only the backslash is taken here; the character after it comes through on the next
            // round, so an unknown escape keeps both.
            plain += '\\';
        }
    }
    return plain;
}

std::optional<std::string> RecordFault(const EventRecord &record, bool isPersonal, const TextFormat &format) {
    if (auto why = NameFault(record.Name)) return why;
    for (const std::string *field : {&record.Day, &record.Month, &record.Year, &record.Lead})
        if (HoldsControlCharacter(*field)) return "в дате или напоминании управляющий знак";
    if (!CheckedRecordLine(record, isPersonal, format)) return kLineFault;
    return std::nullopt;
}

std::optional<std::string> DatedRecordFault(std::string_view name, const std::string &line, const TextFormat &format) {
    if (auto why = NameFault(name)) return why;
    if (!LineFitsFile(line, format)) return kLineFault;
    return std::nullopt;
}

std::string ReportedName(std::string_view name) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < name.size() && count < kReportedCharacters; ++count)
        at += CharacterLength(name, at);
    // A name of exactly 80 characters ends here unchanged; one of 81 keeps its first 80 and gains
    // the mark.
    if (at == name.size()) return std::string(name);
    return std::string(name.substr(0, at)) + "…";
}

} // namespace pc
