#include "commands/file_commands.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/event_file.h"
#include "events/file_error_text.h"
#include "events/file_ops.h"
#include "events/memo_location.h"
#include "events/section_walk.h"
#include "events/terminal_stream.h"
#include "ics/ics_export.h"
#include "ics/ics_import.h"
#include "ics/ics_record.h"
#include "kit/clock.h"
#include "print/year_print.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pc {

namespace {

enum class Kind { Export, Import, Print };

struct Command {
    Kind kind = Kind::Export;
    std::string target; // the .ics file, or the year to print
    std::optional<std::string> memo;
    std::optional<std::string> pdf;
    bool national = false;
};

const char *const kUsage = "Команды:\n"
                           "  perpetual-calendar --export-ics ФАЙЛ.ics [--file memo.ini]\n"
                           "  perpetual-calendar --import-ics ФАЙЛ.ics [--national] [--file memo.ini]\n"
                           "  perpetual-calendar --print-year ГОД --pdf ФАЙЛ.pdf [--file memo.ini]\n";

std::optional<Kind> KindOf(std::string_view arg) {
    if (arg == "--export-ics") return Kind::Export;
    if (arg == "--import-ics") return Kind::Import;
    if (arg == "--print-year") return Kind::Print;
    return std::nullopt;
}

// "--name value" or "--name=value"; nothing but the problem when the
// arguments do not make one command.
std::optional<Command> ParseCommand(const std::vector<std::string> &args, std::string &problem) {
    Command command;
    bool haveKind = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < args.size()) return args[++i];
            problem = "после " + name + " нужно значение";
            return std::nullopt;
        };
        if (const auto kind = KindOf(name)) {
            if (haveKind) {
                problem = "за один раз выполняется одна команда";
                return std::nullopt;
            }
            haveKind = true;
            command.kind = *kind;
            const auto target = takeValue();
            if (!target) return std::nullopt;
            command.target = *target;
        } else if (name == "--file" || name == "--pdf") {
            const auto given = takeValue();
            if (!given) return std::nullopt;
            (name == "--file" ? command.memo : command.pdf) = *given;
        } else if (name == "--national" && !value) {
            command.national = true;
        } else {
            problem = "непонятный аргумент " + args[i];
            return std::nullopt;
        }
    }
    if (!haveKind) {
        problem = "не указана команда";
        return std::nullopt;
    }
    if (command.target.empty()) {
        problem = "не указан файл или год";
        return std::nullopt;
    }
    if (command.national && command.kind != Kind::Import) {
        problem = "--national бывает только у --import-ics";
        return std::nullopt;
    }
    if (command.kind == Kind::Print && !command.pdf) {
        problem = "--print-year печатает в файл PDF: нужен --pdf ФАЙЛ.pdf";
        return std::nullopt;
    }
    if (command.pdf && command.kind != Kind::Print) {
        problem = "--pdf бывает только у --print-year";
        return std::nullopt;
    }
    return command;
}

std::string ReadProblem(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return "файла нет";
    case ReadStatus::NotAFile: return "это не обычный файл";
    case ReadStatus::Unreadable: return "файл не читается";
    case ReadStatus::TooLarge:
    case ReadStatus::TooManyLines: return "файл слишком велик для календаря";
    case ReadStatus::UntrustedLink: return "это символическая ссылка другого пользователя в общей папке";
    }
    return "непредвиденная ошибка";
}

std::string Reason(int error) { return FileErrorReason(FileError{"read", error}); }

std::string Quoted(std::string_view text) { return text.empty() ? "(без названия)" : "«" + ReportedName(text) + "»"; }

std::string SectionName(bool isPersonal) { return isPersonal ? "personal" : "national"; }

std::string DateText(const EventRecord &record, bool isPersonal) {
    std::string date = record.Day + "." + record.Month;
    if (isPersonal) date += "." + record.Year;
    return date;
}

IcsStamp StampOf(const Clock &clock) {
    const QDateTime now = clock.now().toUTC();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

int ExportCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err,
                  const Clock &clock) {
    const EventFile content = ReadEventFile(memo);
    if (content.status() != ReadStatus::Ok) {
        err << "Не удалось прочитать " << memo.string() << ": " << ReadProblem(content.status()) << ".\n";
        return kCommandFailed;
    }
    const IcsExport exported = ExportIcs(content.lines(), StampOf(clock), content.format());
    if (!file_io::ReplaceFile(command.target, exported.text, 0666)) {
        const int error = errno;
        err << "Не удалось записать " << command.target << ": " << Reason(error) << ".\n";
        return kCommandFailed;
    }
    out << "Выгружено событий: " << exported.events << " из " << memo.string() << " в " << command.target << ".\n";
    if (!exported.leftOut.empty()) {
        std::map<std::string, int> byReason;
        for (const LeftOutLine &left : exported.leftOut) ++byReason[left.reason];
        out << "Не выгружено строк: " << exported.leftOut.size() << " (календарь их не показывает):\n";
        for (const auto &[reason, count] : byReason) out << "  " << reason << ": " << count << "\n";
        for (const LeftOutLine &left : exported.leftOut)
            out << "  " << Quoted(left.line) << " — " << left.reason << "\n";
    }
    if (!exported.complete) out << "Раздел событий не закрыт строкой End: выгружено то, что стоит до конца файла.\n";
    return kCommandDone;
}

int ImportCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err) {
    int error = 0;
    const auto text = file_io::ReadRegularFile(command.target, kMaxIcsBytes, file_io::Links::Follow, &error);
    if (!text) {
        err << "Не удалось прочитать " << command.target << ": " << Reason(error) << ".\n";
        return kCommandFailed;
    }
    const IcsImport result = ImportIcs(memo, *text, command.national);
    switch (result.status) {
    case IcsImport::Status::Done: break;
    case IcsImport::Status::NotCalendar:
        err << "Файл " << command.target << " не в формате iCalendar (нет BEGIN:VCALENDAR … END:VCALENDAR). "
            << memo.string() << " не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::Refused:
        err << "Файл " << command.target << " не прочитан: " << result.refusal << ". " << memo.string()
            << " не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::Unreadable:
        err << "Не удалось прочитать " << memo.string() << ": " << ReadProblem(result.readStatus) << ".\n";
        return kCommandFailed;
    case IcsImport::Status::NoSection:
        err << "В " << memo.string() << " нет строки " << result.missingSection
            << ", после которой ставятся события. Файл не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::WriteFailed:
        err << RewriteFailureText("добавить события", memo.string(), *result.error) << "\n";
        return kCommandFailed;
    }
    out << "Добавлено событий в " << memo.string() << ": " << result.added.size() << "\n";
    for (const IcsEntry &entry : result.added) {
        out << "  [" << SectionName(entry.isPersonal) << "] " << Quoted(entry.record.Name) << " "
            << DateText(entry.record, entry.isPersonal);
        if (!entry.record.Lead.empty()) out << ", напоминание за " << entry.record.Lead << " дн.";
        if (!entry.note.empty()) out << " (" << entry.note << ")";
        out << "\n";
    }
    if (!result.present.empty()) {
        out << "Уже были в файле, не добавлены: " << result.present.size() << "\n";
        for (const IcsEntry &entry : result.present)
            out << "  [" << SectionName(entry.isPersonal) << "] " << Quoted(entry.record.Name) << " "
                << DateText(entry.record, entry.isPersonal) << "\n";
    }
    if (!result.refused.empty()) {
        out << "Не добавлено: " << result.refused.size() << "\n";
        for (const IcsRefusal &refusal : result.refused)
            out << "  " << Quoted(refusal.name) << " — " << refusal.reason << "\n";
    }
    return kCommandDone;
}

int PrintOnPage(const Command &command, int year, const fs::path &memo, std::ostream &out, std::ostream &err) {
    const EventFile content = ReadEventFile(memo, LineText::Undecoded);
    if (content.status() != ReadStatus::Ok) {
        err << "Не удалось прочитать " << memo.string() << ": " << ReadProblem(content.status()) << ".\n";
        return kCommandFailed;
    }
    const WeekOption option = ReadWeekOption(content.lines()).value_or(WeekOption::First);
    const PrintedYear printed = LayOutPrintedYear(year, option, content.lines());
    if (!WriteYearPdf(QString::fromStdString(*command.pdf), printed)) {
        err << "Не удалось записать " << *command.pdf << ".\n";
        return kCommandFailed;
    }
    out << "Календарь на " << year << " год записан в " << *command.pdf << ".\n";
    return kCommandDone;
}

int PrintCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err) {
    const std::optional<long long> year = ParseWholeNumber(command.target);
    if (!year || *year < kFirstYear || *year > kLastYear) {
        err << "Год " << command.target << " не из 1900–2099.\n";
        return kCommandFailed;
    }
    if (qGuiApp) return PrintOnPage(command, static_cast<int>(*year), memo, out, err);
    if (QCoreApplication::instance()) {
        err << "Печать требует графического приложения Qt.\n";
        return kCommandFailed;
    }
    // Painting text needs an application object; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "perpetual-calendar";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return PrintOnPage(command, static_cast<int>(*year), memo, out, err);
}

} // namespace

bool IsFileCommand(const std::vector<std::string> &args) {
    for (const std::string &arg : args)
        if (KindOf(std::string_view(arg).substr(0, arg.find('=')))) return true;
    return false;
}

fs::path CommandMemoPath() {
    // Without HOME the read of memo.ini here says what is missing.
    return DefaultMemoPath().value_or(kEventFileName);
}

int RunFileCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, const Clock &clock) {
    std::string problem;
    const std::optional<Command> command = ParseCommand(args, problem);
    if (!command) {
        err << "Ошибка в командной строке: " << problem << ".\n" << kUsage;
        return kCommandFailed;
    }
    const fs::path memo = command->memo ? fs::path(*command->memo) : CommandMemoPath();
    switch (command->kind) {
    case Kind::Export: return ExportCommand(*command, memo, out, err, clock);
    case Kind::Import: return ImportCommand(*command, memo, out, err);
    case Kind::Print: return PrintCommand(*command, memo, out, err);
    }
    return kCommandFailed;
}

std::optional<int> RunFileCommand(int argc, char *argv[]) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (!IsFileCommand(args)) return std::nullopt;
    const SystemClock clock;
    TerminalStream out(stdout);
    TerminalStream err(stderr);
    return RunFileCommand(args, out, err, clock);
}

} // namespace pc
