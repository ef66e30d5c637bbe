#include "cli/terminal_commands.h"

#include "calendar/calendar.h"
#include "cli/agenda_printout.h"
#include "cli/terminal_texts.h"
#include "cli/year_printout.h"
#include "events/control_characters.h"
#include "events/dated_sections.h"
#include "events/highlight_events.h"
#include "events/named_dates.h"
#include "events/section_walk.h"
#include "events/store/event_store.h"
#include "events/store/file_error_text.h"
#include "options/option_texts.h"
#include "reminders/reminder_scan.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace pc {

namespace {

using EventLines = std::vector<std::string_view>;

Date SystemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Why the file was not read, in the words the windows use for a failed write.
std::string ReadProblemText(const std::filesystem::path &path, const EventFile &content) {
    return "не удалось прочитать файл событий " + EscapeControls(path.string()) + ": " + ReadErrorReason(content);
}

// The record lines of [once] and [moving] that cannot be read: each is
// skipped alone, and the user should know which.
void ComplainOfUnreadRecords(const EventLines &lines) {
    for (const UnreadDatedLine &unread : ReadDatedRecords(lines).unread)
        Complain("строка " + std::to_string(unread.lineIndex + 1) + " в разделе " +
                 std::string(unread.section == kOnceSection ? kOnceHeader : kMovingHeader) +
                 " не прочитана и пропущена: «" + EscapeControls(unread.line) + "»");
}

// The one read of a command: the event file as the window's start-up reads
// it, handed to the command; a file that cannot be read ends the command.
int WithEventLines(const TerminalRequest &request, const std::function<int(const EventLines &)> &command) {
    const std::optional<EventStore> store = EventStore::ForCommand(request.file);
    if (!store) {
        Complain("нет memo.ini в текущей папке, а HOME не задан: укажите файл через --file");
        return kExitTrouble;
    }
    const std::filesystem::path &path = store->Path();
    const EventFile content = store->ReadTexts();
    if (content.Status() != ReadStatus::Ok) {
        Complain(ReadProblemText(path, content));
        return kExitTrouble;
    }
    if (content.Journal() == JournalFinding::Left) Complain(LeftJournalText(path));
    ComplainOfUnreadRecords(content.Lines());
    return command(content.Lines());
}

bool Print(const std::string &text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    Complain("не удалось вывести результат");
    return false;
}

// The grid as the window's start-up leaves it for its scan: the names, then
// the year shown with the file's week option and no event colours.
int PrintReminders(const Date &today, const EventLines &lines) {
    YearGrid grid;
    FillNameTables(grid);
    const WeekOption option = ReadWeekOption(lines).value_or(WeekOption::First);
    // The window scans the year its box shows after the clamp.
    const std::string shown = *RedrawYear(grid, std::to_string(today.year), option, today);
    std::string out;
    bool any = false;
    // The names come from the file: a control character in one must not act on the terminal.
    for (const ReminderLine &line : ScanReminders(grid, lines, std::stoi(shown), today)) {
        out += EscapeControls(line.text);
        out += '\n';
        any = true;
    }
    if (!Print(out)) return kExitTrouble;
    return any ? kExitListed : kExitNoneListed;
}

// Colours only for a terminal that shows them; NO_COLOR (no-color.org) turns them off.
bool WantColours() {
    if (!isatty(STDOUT_FILENO)) return false;
    const char *noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour) return false;
    const char *term = std::getenv("TERM");
    return !term || std::string_view(term) != "dumb";
}

// The year or the month of --year and --month: the grid as the window
// shows the year, today's (or --date's) when none is asked.
int PrintYearOrMonth(const TerminalRequest &request, const Date &today, const EventLines &lines) {
    YearGrid grid;
    FillNameTables(grid);
    const WeekOption option = request.weeks ? *request.weeks : ReadWeekOption(lines).value_or(WeekOption::First);
    const auto highlight = [&lines](YearGrid &g) { return HighlightEvents(g, lines); };
    const int year = request.year ? request.year : today.year;
    const std::string shown = *RedrawYear(grid, std::to_string(year), option, today, highlight);
    const std::string out = request.action == TerminalAction::Month
                                ? MonthPrintout(grid, request.month ? request.month : today.month, shown, WantColours())
                                : YearPrintout(grid, shown, WantColours());
    return Print(out) ? kExitListed : kExitTrouble;
}

int PrintAgenda(const Date &first, int days, const EventLines &lines) {
    days = AgendaDays(first, days);
    const std::vector<NamedDate> named = NamedDatesBetween(lines, first, days);
    if (!Print(AgendaPrintout(named, first, days, WantColours()))) return kExitTrouble;
    return named.empty() ? kExitNoneListed : kExitListed;
}

} // namespace

void Complain(const std::string &message) {
    const std::string line = "perpetual-calendar: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int RunTerminalCommand(const TerminalRequest &request) {
    switch (request.action) {
    case TerminalAction::Help: return Print(HelpText()) ? kExitListed : kExitTrouble;
    case TerminalAction::Version: return Print(VersionText()) ? kExitListed : kExitTrouble;
    case TerminalAction::Reminders: {
        const Date today = request.date.value_or(SystemToday());
        return WithEventLines(request, [&today](const EventLines &lines) { return PrintReminders(today, lines); });
    }
    case TerminalAction::Agenda: {
        const Date first = request.date.value_or(SystemToday());
        return WithEventLines(request,
                              [&](const EventLines &lines) { return PrintAgenda(first, request.days, lines); });
    }
    case TerminalAction::Year:
    case TerminalAction::Month: {
        const Date today = request.date.value_or(SystemToday());
        return WithEventLines(request,
                              [&](const EventLines &lines) { return PrintYearOrMonth(request, today, lines); });
    }
    }
    return kExitTrouble;
}

} // namespace pc
