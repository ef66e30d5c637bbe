/*
 * Runs the export, import and PDF print commands without a window. The argc/argv entry readies the
 * standard streams and calls the overload that parses the words into one Command, settles which
 * event file it concerns and passes both to the function for its kind. Export and print build
 * their whole result in memory and send it through WriteCommandOutput, which refuses the event
 * file and its companions as a destination. When the data itself goes to standard output, the
 * report moves to the error stream. Failures are worded for the user and end in kCommandFailed.
 */
#include "commands/file_commands.h"

#include "calendar/calendar.h"
#include "calendar/number_text.h"
#include "events/control_characters.h"
#include "events/section_walk.h"
#include "events/store/event_store.h"
#include "events/store/file_error_text.h"
#include "events/store/file_lock.h"
#include "events/store/file_ops.h"
#include "events/store/output_file.h"
#include "events/store/rewrite_journal.h"
#include "events/store/terminal_stream.h"
#include "ics/ics_export.h"
#include "ics/ics_import.h"
#include "ics/ics_record.h"
#include "kit/clock.h"
#include "options/option_reader.h"
#include "print/year_print.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pc {

namespace {

enum class Kind { Export, Import, Print };

// One parsed command line. An unset memo leaves the choice of event file to
// EventStore::ForCommand. PrintOnPage dereferences pdf untested, so a print must not get past
// ParseCommand without it.
struct Command {
    Kind kind = Kind::Export;
    std::string target; // the .ics file, or the year to print
    std::optional<std::string> memo;
    std::optional<std::string> pdf;
    bool national = false;
};

// Every complaint of a command begins so, as the terminal's commands do.
std::ostream &Complaint(std::ostream &err) { return err << "perpetual-calendar: "; }

// A path or a name from outside as the terminal may show it.
std::string Shown(const fs::path &path) { return EscapeControls(path.string()); }

// ParseCommand dereferences the result untested, so a new command marked with kFileCommands in the
// option table needs a case here as well.
std::optional<Kind> KindOf(OptionId id) {
    switch (id) {
    case OptionId::ExportIcs: return Kind::Export;
    case OptionId::ImportIcs: return Kind::Import;
    case OptionId::PrintYear: return Kind::Print;
    default: return std::nullopt;
    }
}

// The commands that list `setting`: "--import-ics".
std::string CommandsWith(OptionId setting) {
    std::string names;
    for (const Option &option : Options())
        if ((option.answeredBy & kFileCommands) && option.role == Role::Command && GoesWith(option, setting)) {
            // The separator goes in only from the second name on, so a single command yields its
            // bare name.
            if (!names.empty()) names += ", ";
            names += option.name;
        }
    return names;
}

// "--name value" or "--name=value"; nothing but the problem when the
// arguments do not make one command.
std::optional<Command> ParseCommand(const std::vector<std::string> &args, std::string &problem) {
    Command command;
    const Option *chosen = nullptr;
    std::vector<OptionId> settings;
    // These are views into args; what the Command keeps is copied out of them into its own
    // strings.
    const std::vector<std::string_view> words(args.begin(), args.end());
    for (OptionReader reader(words); !reader.Done();) {
        const ReadWord read = reader.Read();
        const Option *option = read.option;
        // This test comes first because an unknown word has no option, and the checks below
        // dereference it.
        if (!option || !(option->answeredBy & kFileCommands) || read.trouble == ReadWord::Trouble::ValueNotTaken) {
            problem = "непонятный аргумент «" + EscapeControls(read.word) + "»";
            return std::nullopt;
        }
        // Tested before the missing value, so a second command at the end of the line is refused
        // for being a second one, whether or not a value follows it.
        if (option->role == Role::Command && chosen) {
            problem = "за один раз выполняется одна команда";
            return std::nullopt;
        }
        if (read.trouble == ReadWord::Trouble::ValueMissing) {
            problem = "после " + std::string(read.name) + " нужно значение";
            return std::nullopt;
        }
        if (option->role == Role::Command) {
            chosen = option;
            // An empty value is let through here and refused after the loop, where target is
            // tested.
            command.target = std::string(*read.value);
            continue;
        }
        // A setting given twice would leave one of them unheard.
        if (std::find(settings.begin(), settings.end(), option->id) != settings.end() && read.value) {
            problem = "параметр " + std::string(option->name) + " задан дважды";
            return std::nullopt;
        }
        // A setting read without a value may be repeated: the second entry changes nothing, as the
        // list is only searched for presence.
        settings.push_back(option->id);
        switch (option->id) {
        case OptionId::File:
            // Refusing the empty path here means that memo is either unset or a path with some
            // text in it.
            if (read.value->empty()) {
                problem = "после --file нужен путь к файлу";
                return std::nullopt;
            }
            command.memo = std::string(*read.value);
            break;
        case OptionId::Pdf: command.pdf = std::string(*read.value); break;
        case OptionId::National: command.national = true; break;
        default: break;
        }
    }
    // Settings may stand before their command, as in "--national --import-ics a.ics", so whether
    // they fit together can be judged only after the last word.
    if (!chosen) {
        problem = "не указана команда";
        return std::nullopt;
    }
    command.kind = *KindOf(chosen->id);
    if (command.target.empty()) {
        problem = "не указан файл или год";
        return std::nullopt;
    }
    // The settings in the table's order, then what the command needs.
    for (const Option &option : Options()) {
        if (option.role != Role::Setting) continue;
        if (std::find(settings.begin(), settings.end(), option.id) != settings.end() && !GoesWith(*chosen, option.id)) {
            problem = std::string(option.name) + " бывает только у " + CommandsWith(option.id);
            return std::nullopt;
        }
    }
    for (const Companion &companion : chosen->companions) {
        // A companion with an empty `missing` text is optional. A non-empty text marks it as
        // required and also serves as the end of the complaint, after the command's name.
        if (!companion.missing.empty() &&
            std::find(settings.begin(), settings.end(), companion.option) == settings.end()) {
            problem = std::string(chosen->name) + " " + std::string(companion.missing);
            return std::nullopt;
        }
    }
    return command;
}

std::string Reason(int error) { return FileErrorReason(FileError{"read", error}); }

// "-" for a file: standard output for an export or a PDF, standard input for an import.
constexpr std::string_view kStandardStream = "-";

// Where a command's output goes: the file its path leads to, or standard
// output.
struct OutputPlace {
    // Filled in for standard output too, so that GuardedFile can compare it when the shell has
    // redirected the stream into a file.
    OutputTarget target;
    bool standardOutput = false;
};

OutputPlace PlaceOf(const std::string &name) {
    OutputTarget out = StandardOutputTarget();
    if (name == kStandardStream) return {std::move(out), true};
    OutputTarget target = ResolveOutput(name);
    // A path to standard output itself (/dev/stdout, or the file the shell
    // sent it to) is written into, as "-" is.
    if (SameTarget(target, out)) return {std::move(out), true};
    return {std::move(target), false};
}

// Why the output must not go there: it is the event file the command reads,
// or a file its rewrite keeps beside it.
std::optional<std::string> GuardedFile(const OutputTarget &target, const fs::path &memo) {
    // Both sides are resolved before they are compared, so another spelling of the same path is
    // still recognised. Writing here would replace the user's events with the command's output.
    if (SameTarget(target, ResolveOutput(memo))) return "это сам файл событий " + Shown(memo);
    const RewriteCompanions side = RewriteCompanionPaths(memo);
    if (SameTarget(target, ResolveOutput(side.guardedCopy)))
        return "это " + side.guardedCopy.filename().string() + ", где программа держит копию файла событий " +
               Shown(memo) + ", пока его записывает";
    if (SameTarget(target, ResolveOutput(side.journal))) return "это журнал записи файла событий " + Shown(memo);
    return std::nullopt;
}

// Writes a command's output whole, or tells why not. `toStandardOutput`
// says where it went, so that the report does not go there too.
bool WriteCommandOutput(const std::string &name, std::string_view bytes, const fs::path &memo, std::ostream &err,
                        bool &toStandardOutput) {
    const OutputPlace place = PlaceOf(name);
    // Set before the first return, so the caller's flag is valid after a failure as well.
    toStandardOutput = place.standardOutput;
    const std::string shown = place.standardOutput ? "в стандартный вывод" : Shown(name);
    // Tested before a byte is written, which is what lets the message say that the file was left
    // as it was.
    if (const std::optional<std::string> guarded = GuardedFile(place.target, memo)) {
        Complaint(err) << "Не удалось записать " << shown << ": " << *guarded << ". Файл оставлен как был.\n";
        return false;
    }
    const std::optional<FileError> error =
        place.standardOutput ? WriteStandardOutput(bytes) : WriteOutput(place.target, bytes);
    if (error) {
        Complaint(err) << "Не удалось записать " << shown << ": " << FileErrorReason(*error) << ".";
        // This operation stands for a second failure after the first: the write broke off and the
        // former contents could not be put back, so the user must learn that the file is
        // incomplete.
        if (error->operation == kRestoreFailed)
            err << " Прежнее содержимое вернуть тоже не удалось: файл записан не целиком.";
        err << "\n";
        return false;
    }
    return true;
}

// The report supplies the preposition itself, so the wording here has none, unlike the one in
// WriteCommandOutput.
std::string OutputName(const std::string &name, bool toStandardOutput) {
    return toStandardOutput ? "стандартный вывод" : Shown(name);
}

// The text comes from a file, so its control characters are escaped before it can reach a
// terminal. An empty name gets a placeholder instead of a bare pair of quotes.
std::string Quoted(std::string_view text) {
    return text.empty() ? "(без названия)" : "«" + EscapeControls(ReportedName(text)) + "»";
}
// A journal beside the file that is nothing of its own: told, left as it is.
void TellLeftJournal(const EventFile &content, const fs::path &memo, std::ostream &err) {
    if (content.Journal() == JournalFinding::Left) err << "perpetual-calendar: " << LeftJournalText(memo) << "\n";
}

// An imported entry as the report shows it: "[once] «Name» 5.7.2025".
std::string EntryText(const IcsEntry &entry) {
    const EventRecord &record = entry.record;
    std::string text;
    switch (entry.section) {
    case kNationalIcsSection: text = "[national]"; break;
    case kPersonalIcsSection: text = "[personal]"; break;
    case kOnceSection: text = std::string(kOnceHeader); break;
    default: text = std::string(kMovingHeader); break;
    }
    text += " " + Quoted(record.Name) + " ";
    // A moving event is described by its rule, so it leaves before the day, month and year are
    // used.
    if (entry.section == kMovingSection) return text + MovingRuleText(entry.rule);
    text += record.Day + "." + record.Month;
    // A national entry stops after the month, as in "1.5"; personal and once entries go on to the
    // year, as in "5.7.2025".
    if (entry.section != kNationalIcsSection) text += "." + record.Year;
    return text;
}

// The clock is read once and the six fields are taken from that one moment. Separate readings
// around midnight could join the old date to the new time. The stamp is in UTC.
IcsStamp StampOf(const Clock &clock) {
    const QDateTime now = clock.Now().toUTC();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

int ExportCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err,
                  const Clock &clock) {
    // A failed read returns before the output is opened, so an earlier export under the same name
    // survives it.
    const EventFile content = EventStore(memo).ReadTexts();
    if (content.Status() != ReadStatus::Ok) {
        Complaint(err) << "Не удалось прочитать " << Shown(memo) << ": " << ReadStatusReason(content) << ".\n";
        return kCommandFailed;
    }
    TellLeftJournal(content, memo, err);
    const IcsExport exported = ExportIcs(content.Lines(), StampOf(clock), content.Format());
    bool toStandardOutput = false;
    if (!WriteCommandOutput(command.target, exported.text, memo, err, toStandardOutput)) return kCommandFailed;
    std::ostream &report = toStandardOutput ? err : out;
    // Reached only after the output was written, so the counts below never describe an export that
    // failed.
    report << "Выгружено событий: " << exported.events << " из " << Shown(memo) << " в "
           << OutputName(command.target, toStandardOutput) << ".\n";
    if (!exported.leftOut.empty()) {
        // The map puts the reasons in a fixed order, sorted by their text. Three lines left out
        // for two reasons give the total 3, then a count for each reason, such as 2 and 1, then
        // the three lines themselves.
        std::map<std::string, int> byReason;
        for (const LeftOutLine &left : exported.leftOut) ++byReason[left.reason];
        report << "Не выгружено строк: " << exported.leftOut.size() << " (календарь их не показывает):\n";
        for (const auto &[reason, count] : byReason) report << "  " << reason << ": " << count << "\n";
        for (const LeftOutLine &left : exported.leftOut)
            report << "  " << Quoted(left.line) << " — " << left.reason << "\n";
    }
    // An unclosed section is a remark, not a failure: the exit code stays kCommandDone.
    if (!exported.complete) report << "Раздел событий не закрыт строкой End: выгружено то, что стоит до конца файла.\n";
    return kCommandDone;
}

// The whole of standard input, up to the bound.
std::optional<std::string> ReadStandardInput(std::size_t bound, int *error) {
    std::string bytes;
    switch (file_io::ReadAll(STDIN_FILENO, bound, bytes)) {
    case file_io::ReadAllResult::Done: return bytes;
    // Passing the bound is not a system error and has no errno of its own, so EFBIG is supplied
    // for the caller to word like the others.
    case file_io::ReadAllResult::TooLarge: *error = EFBIG; break;
    // errno is taken directly after the read, before another call can change it.
    case file_io::ReadAllResult::Failed: *error = errno; break;
    }
    return std::nullopt;
}

int ImportCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err) {
    // The calendar text is read to its end before the lock wait below begins, so a slow pipe on
    // standard input does not use up that wait. Both sources share the bound kMaxIcsBytes.
    const bool fromStandardInput = command.target == kStandardStream;
    int error = 0;
    std::optional<std::string> text;
    if (fromStandardInput)
        text = ReadStandardInput(kMaxIcsBytes, &error);
    else
        text = file_io::ReadRegularFile(command.target, kMaxIcsBytes, file_io::Links::Follow, &error);
    if (!text) {
        if (fromStandardInput)
            Complaint(err) << "Не удалось прочитать стандартный ввод: "
                           << FileErrorReason({"read standard input", error}) << ".\n";
        else
            Complaint(err) << "Не удалось прочитать " << Shown(command.target) << ": " << Reason(error) << ".\n";
        return kCommandFailed;
    }
    // The import reads the file and then rewrites it: one wait for both, as its message says.
    const LockWaitScope wait;
    // Only the journal finding is wanted from this read, so its status is not tested; an
    // unreadable event file is reported from the result of ImportIcs.
    TellLeftJournal(EventStore(memo).ReadFindings(), memo, err);
    const IcsImport result = ImportIcs(memo, *text, command.national);
    // There is no default: a status added to IcsImport without a case here would run on into the
    // success report below.
    switch (result.status) {
    case IcsImport::Status::Done: break;
    case IcsImport::Status::NotCalendar:
        Complaint(err) << (fromStandardInput ? std::string("Стандартный ввод") : "Файл " + Shown(command.target))
                       << " не в формате iCalendar (нет BEGIN:VCALENDAR … END:VCALENDAR). " << Shown(memo)
                       << " не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::Refused:
        Complaint(err) << (fromStandardInput ? std::string("Стандартный ввод") : "Файл " + Shown(command.target))
                       << " не прочитан: " << result.refusal << ". " << Shown(memo) << " не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::Unreadable:
        Complaint(err) << "Не удалось прочитать " << Shown(memo) << ": " << ReadStatusReason(result.readStatus)
                       << ".\n";
        return kCommandFailed;
    case IcsImport::Status::NoSection:
        Complaint(err) << "В " << Shown(memo) << " нет строки " << result.missingSection
                       << ", после которой ставятся события. Файл не изменён.\n";
        return kCommandFailed;
    case IcsImport::Status::WriteFailed:
        // WriteFailed must come with an error set, as it is dereferenced untested.
        Complaint(err) << RewriteFailureText("добавить события", Shown(memo), *result.error) << "\n";
        return kCommandFailed;
    }
    out << "Добавлено событий в " << Shown(memo) << ": " << result.added.size() << "\n";
    for (const IcsEntry &entry : result.added) {
        out << "  " << EntryText(entry);
        // The lead and the note are appended only when present, so a full line reads "[once]
        // «Name» 5.7.2025, напоминание за 3 дн. (note)".
        if (!entry.record.Lead.empty()) out << ", напоминание за " << entry.record.Lead << " дн.";
        if (!entry.note.empty()) out << " (" << entry.note << ")";
        out << "\n";
    }
    if (!result.present.empty()) {
        out << "Уже были в файле, не добавлены: " << result.present.size() << "\n";
        for (const IcsEntry &entry : result.present) out << "  " << EntryText(entry) << "\n";
    }
    if (!result.refused.empty()) {
        out << "Не добавлено: " << result.refused.size() << "\n";
        for (const IcsRefusal &refusal : result.refused)
            out << "  " << Quoted(refusal.name) << " — " << refusal.reason << "\n";
    }
    // Entries already present or refused do not make the command fail: an import that added none
    // of them still ends with kCommandDone, and the lists above tell what happened.
    return kCommandDone;
}

// Needs a live QGuiApplication and a year already checked against the calendar's range;
// PrintCommand sees to both.
int PrintOnPage(const Command &command, int year, const fs::path &memo, std::ostream &out, std::ostream &err) {
    // Decoded: the page lists the names.
    const EventFile content = EventStore(memo).ReadTexts();
    if (content.Status() != ReadStatus::Ok) {
        Complaint(err) << "Не удалось прочитать " << Shown(memo) << ": " << ReadStatusReason(content) << ".\n";
        return kCommandFailed;
    }
    TellLeftJournal(content, memo, err);
    // A file that states no week option is laid out with WeekOption::First.
    const WeekOption option = ReadWeekOption(content.Lines()).value_or(WeekOption::First);
    const QByteArray pdf = YearPdf(LayOutPrintedYear(year, option, content.Lines()));
    // An empty result means that the pages were not built. Stopping here keeps an existing PDF
    // from being replaced by an empty file.
    if (pdf.isEmpty()) {
        Complaint(err) << "Не удалось построить страницы PDF.\n";
        return kCommandFailed;
    }
    bool toStandardOutput = false;
    // The length is passed explicitly because PDF data may contain zero bytes, at which a plain C
    // string would end.
    if (!WriteCommandOutput(*command.pdf, std::string_view(pdf.constData(), std::size_t(pdf.size())), memo, err,
                            toStandardOutput))
        return kCommandFailed;
    (toStandardOutput ? err : out) << "Календарь на " << year << " год записан в "
                                   << OutputName(*command.pdf, toStandardOutput) << ".\n";
    return kCommandDone;
}

int PrintCommand(const Command &command, const fs::path &memo, std::ostream &out, std::ostream &err) {
    const std::optional<long long> year = ParseWholeNumber(command.target);
    // The range is checked on the long long, before the cast to int. Cast first, 4294969321 would
    // wrap to 2025 on the usual 32-bit int and pass for a valid year.
    if (!year || *year < kFirstYear || *year > kLastYear) {
        Complaint(err) << "Год " << Shown(command.target) << " не из 1900–2099.\n";
        return kCommandFailed;
    }
    if (qGuiApp) return PrintOnPage(command, static_cast<int>(*year), memo, out, err);
    // A process can hold just one application object, so beside an existing one without GUI
    // support no QGuiApplication can be made, and the print is refused.
    if (QCoreApplication::instance()) {
        Complaint(err) << "Печать требует графического приложения Qt.\n";
        return kCommandFailed;
    }
    // Painting text needs an application object; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv for its whole life. They are declared
    // before it and so are destroyed after it. The name is an array because argv needs writable
    // characters.
    int argc = 1;
    char name[] = "perpetual-calendar";
    char *argv[] = {name, nullptr};
    // The platform plugin is chosen while this object is constructed, so the environment variable
    // has to be set before this line.
    QGuiApplication app(argc, argv);
    return PrintOnPage(command, static_cast<int>(*year), memo, out, err);
}

} // namespace

bool IsFileCommand(const std::vector<std::string> &args) {
    const std::vector<std::string_view> words(args.begin(), args.end());
    return NamesCommandOf(words, kFileCommands);
}

// The same choice as RunFileCommand makes without --file. The two must stay alike, or this path
// would not be the one a command works on.
fs::path CommandMemoPath() { return EventStore::ForCommand(std::nullopt).value_or(EventStore(kEventFileName)).Path(); }

int RunFileCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, const Clock &clock) {
    std::string problem;
    const std::optional<Command> command = ParseCommand(args, problem);
    // A command line that does not parse ends here, before an event file is looked for.
    if (!command) {
        Complaint(err) << "ошибка в командной строке: " << problem << "\nПодробнее: perpetual-calendar --help\n";
        return kCommandFailed;
    }
    // Without HOME the read of memo.ini here says what is missing.
    const fs::path memo = EventStore::ForCommand(command->memo).value_or(EventStore(kEventFileName)).Path();
    switch (command->kind) {
    case Kind::Export: return ExportCommand(*command, memo, out, err, clock);
    case Kind::Import: return ImportCommand(*command, memo, out, err);
    case Kind::Print: return PrintCommand(*command, memo, out, err);
    }
    // The three kinds return above; this line is left for a value outside the enumeration.
    return kCommandFailed;
}

namespace {

// A standard stream the caller closed is held by /dev/null, opened the wrong
// way round: no file the command opens takes its number (and gets the
// report written into it), and every use of it fails with EBADF.
void HoldClosedStandardStreams() {
    // The order is ascending because open takes the lowest free number: with 0 in place and 1
    // closed, it returns 1 and the descriptor already sits where it belongs. The dup2 below covers
    // the case where it got another number.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // EBADF alone means that the descriptor is closed; an open one is left untouched.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

} // namespace

std::optional<int> RunFileCommand(int argc, char *argv[]) {
    // With argc 0 the range starts and ends at argv and is empty; a fixed argv + 1 would start
    // beyond its end. Otherwise the program's name is skipped.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // Returning here, before the descriptors and the signal handling are changed, leaves a plain
    // window start with the process state it was given.
    if (!IsFileCommand(args)) return std::nullopt;
    HoldClosedStandardStreams();
    // A reader that goes away makes a write fail with EPIPE, told like any
    // other failure, instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    const SystemClock clock;
    TerminalStream out(stdout);
    TerminalStream err(stderr);
    int code = RunFileCommand(args, out, err, clock);
    // Finish is asked after the command has ended, when the whole report has been handed to the
    // stream. A report that could not be written turns the exit code into a failure even if the
    // command's own work succeeded and its file is already in place.
    if (const int error = out.Finish()) {
        err << "perpetual-calendar: не удалось вывести отчёт о команде: "
            << FileErrorReason({"write standard output", error}) << ".\n";
        code = kCommandFailed;
    }
    return code;
}

} // namespace pc
