// In-process timings of the core over generated memo.ini files.
// Run through `make bench`; any Google Benchmark flag can be given, e.g.
//   build-bench/bench/core_benchmark --benchmark_filter=RedrawYear
// The files are written to a folder made in the working directory (or in
// $PC_BENCH_DIR), on the same disk as a user's memo.ini would be.

#include "bench/event_generator.h"
#include "calendar/calendar.h"
#include "editor/event_edit.h"
#include "events/store/event_file.h"
#include "events/store/file_ops.h"
#include "events/highlight_events.h"
#include "events/store/file_highlighter.h"
#include "events/store/rewrite.h"
#include "reminders/reminder_choices.h"
#include "reminders/reminder_scan.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pc::bench::GenerateEvents;

constexpr pc::Date kSummerDay{2024, 6, 15};
// Late December: most walks cross into the following year.
constexpr pc::Date kDecemberDay{2024, 12, 20};

// Size 0 stands for the default file the program writes on first start.
constexpr long kDefaultFile = 0;

fs::path DataFolder() {
    static const fs::path folder = [] {
        const char *chosen = std::getenv("PC_BENCH_DIR");
        fs::path path = chosen && *chosen ? fs::path(chosen) : fs::current_path() / "bench-data";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// A purpose beginning with "four" has the events spread over all four sections.
std::vector<std::string> LinesOf(long events, bool four = false) {
    if (events == kDefaultFile) return pc::DefaultEventLines();
    if (four) return pc::bench::GenerateFourSections(static_cast<std::size_t>(events));
    return GenerateEvents(static_cast<std::size_t>(events)).lines;
}

// The same events as a text editor saves them: UTF-8 with a byte-order mark and LF.
constexpr pc::TextFormat kUtf8{pc::TextEncoding::Utf8Bom, pc::LineEnd::Lf};

// memo.ini of that size, written once per run; the rewrite benchmarks get
// their own copy, as they change it.
fs::path MemoFile(long events, const std::string &purpose = "read", const pc::TextFormat &format = {}) {
    static std::map<std::pair<long, std::string>, fs::path> written;
    const std::string kind = format == pc::TextFormat{} ? purpose : purpose + "-utf8";
    auto &path = written[{events, kind}];
    if (path.empty()) {
        const fs::path folder = DataFolder() / (kind + "-" + std::to_string(events));
        fs::create_directories(folder);
        path = folder / pc::kEventFileName;
        if (format == pc::TextFormat{}) {
            pc::bench::WriteMemo(path, LinesOf(events, purpose.starts_with("four")));
        } else {
            const std::string bytes = *pc::EncodeEventLines(LinesOf(events, purpose.starts_with("four")), format);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
    }
    return path;
}

pc::YearGrid NamedGrid() {
    pc::YearGrid grid;
    pc::FillNameTables(grid);
    return grid;
}

void SizeArgs(benchmark::internal::Benchmark *b) {
    b->ArgName("events");
    for (const long events : {kDefaultFile, 10L, 1000L, 10000L, 100000L}) b->Arg(events);
}

// One year laid out, as the redraw does three times.
void BM_LayOutYear(benchmark::State &state) {
    pc::YearGrid grid = NamedGrid();
    grid.weekLimit = 54;
    for (auto _ : state) {
        pc::LayOutYear(grid, 2024);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_LayOutYear);

// The redraw as the window runs it: three layouts, then the file read,
// decoded, split and parsed, and the event days coloured.
void RedrawYearBenchmark(benchmark::State &state, const pc::TextFormat &format) {
    const fs::path memo = MemoFile(state.range(0), "read", format);
    pc::YearGrid grid = NamedGrid();
    const pc::Highlighter highlight = pc::FileHighlighter(memo);
    for (auto _ : state) {
        const auto shown = pc::RedrawYear(grid, "2024", pc::WeekOption::First, kSummerDay, highlight);
        if (!shown) state.SkipWithError("RedrawYear refused the year");
        benchmark::DoNotOptimize(grid);
    }
}
void BM_RedrawYear(benchmark::State &state) { RedrawYearBenchmark(state, {}); }
void BM_RedrawYearUtf8(benchmark::State &state) { RedrawYearBenchmark(state, kUtf8); }
BENCHMARK(BM_RedrawYear)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawYearUtf8)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// The start-up scan: the file read and decoded, then every record's walk.
void ScanBenchmark(benchmark::State &state, const pc::Date &today, const pc::TextFormat &format = {},
                   const std::string &purpose = "read") {
    const fs::path memo = MemoFile(state.range(0), purpose, format);
    pc::YearGrid shown = NamedGrid();
    pc::RedrawYear(shown, std::to_string(today.year), pc::WeekOption::First, today);
    std::size_t found = 0;
    for (auto _ : state) {
        pc::YearGrid grid = shown;
        const pc::EventFile content = pc::ReadEventFile(memo); // as StartUp reads it
        const std::vector<pc::ReminderLine> lines = pc::ScanReminders(grid, content.Lines(), today.year, today);
        found = lines.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["lines"] = static_cast<double>(found);
}
// The window's start-up work on the file: the read, the scan and the
// colouring of the shown year. Undecoded, one walk gathering the colours
// too, as MainWindow::StartUp does it; decoded, with a walk each, as the
// terminal commands do it.
void StartUpBenchmark(benchmark::State &state, bool undecoded, const std::string &purpose = "read") {
    const fs::path memo = MemoFile(state.range(0), purpose);
    const pc::Date today = kSummerDay;
    pc::YearGrid shown = NamedGrid();
    pc::RedrawYear(shown, std::to_string(today.year), pc::WeekOption::First, today);
    for (auto _ : state) {
        pc::YearGrid grid = shown;
        std::vector<pc::ReminderLine> lines;
        pc::Highlighter highlight;
        const pc::EventFile content =
            pc::ReadEventFile(memo, undecoded ? pc::LineText::Undecoded : pc::LineText::Decoded);
        pc::EventColours colours;
        if (undecoded) {
            lines = pc::ScanUndecodedReminders(grid, content.Lines(), content.Format(), today.year, today, colours);
            highlight = [&colours](pc::YearGrid &g) { return colours.Apply(g); };
        } else {
            lines = pc::ScanReminders(grid, content.Lines(), today.year, today);
            highlight = [&content](pc::YearGrid &g) { return pc::HighlightEvents(g, content.Lines()); };
        }
        pc::RedrawYear(grid, std::to_string(today.year), pc::WeekOption::First, today, highlight);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(grid);
    }
}
void BM_StartUpFile(benchmark::State &state) { StartUpBenchmark(state, true); }
void BM_StartUpFileDecoded(benchmark::State &state) { StartUpBenchmark(state, false); }
BENCHMARK(BM_StartUpFile)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpFileDecoded)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// The same work on files whose events are spread over all four sections.
void FourSectionArgs(benchmark::internal::Benchmark *b) {
    b->ArgName("events");
    for (const long events : {10000L, 100000L}) b->Arg(events);
}
void BM_StartUpFileFourSections(benchmark::State &state) { StartUpBenchmark(state, true, "four-read"); }
BENCHMARK(BM_StartUpFileFourSections)->Apply(FourSectionArgs)->Unit(benchmark::kMicrosecond);

void BM_ScanReminders(benchmark::State &state) { ScanBenchmark(state, kSummerDay); }
void BM_ScanRemindersDecember(benchmark::State &state) { ScanBenchmark(state, kDecemberDay); }
void BM_ScanRemindersUtf8(benchmark::State &state) { ScanBenchmark(state, kSummerDay, kUtf8); }
BENCHMARK(BM_ScanReminders)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRemindersUtf8)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRemindersDecember)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
void BM_ScanRemindersFourSections(benchmark::State &state) { ScanBenchmark(state, kSummerDay, {}, "four-read"); }
void BM_ScanRemindersDecemberFourSections(benchmark::State &state) {
    ScanBenchmark(state, kDecemberDay, {}, "four-read");
}
BENCHMARK(BM_ScanRemindersFourSections)->Apply(FourSectionArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRemindersDecemberFourSections)->Apply(FourSectionArgs)->Unit(benchmark::kMicrosecond);

// fsync as a no-op, for timing the rewrite without the flush to disk; the
// program itself always flushes.
class NoFlushFileOps final : public pc::FileOps {
public:
    int Fsync(int) override { return 0; }
};

// A save in the editor: one personal record's lead changed, every other
// line copied; successive iterations alternate between two leads.
void RewriteBenchmark(benchmark::State &state, bool flush, const pc::TextFormat &format = {}, bool four = false) {
    const long events = state.range(0);
    const fs::path memo =
        MemoFile(events, std::string(four ? "four-" : "") + (flush ? "rewrite-flush" : "rewrite"), format);
    // The four sections' file begins with the two sections' file of half the events.
    const long inEventSections = four ? events / 2 : events;
    const auto file = GenerateEvents(static_cast<std::size_t>(events == kDefaultFile ? 2 : inEventSections));
    pc::bench::GeneratedEvent chosen = file.events.back(); // personal for any size of 2 and up
    if (events == kDefaultFile) chosen = {true, "День рождения бабушки", 23, 8, 1941, 15};
    NoFlushFileOps noFlush;
    std::optional<pc::ScopedFileOps> scoped;
    if (!flush) scoped.emplace(noFlush);
    int round = 0;
    for (auto _ : state) {
        chosen.lead = 1 + (round++ % 2);
        const auto error =
            pc::RewriteEventFile(memo, pc::ReplaceEventChange(chosen.name, true, pc::bench::EventLine(chosen)));
        if (error) state.SkipWithError(("rewrite failed: " + error->operation).c_str());
    }
}
void BM_RewriteEventFile(benchmark::State &state) { RewriteBenchmark(state, false); }
void BM_RewriteEventFileFlushed(benchmark::State &state) { RewriteBenchmark(state, true); }
void BM_RewriteEventFileUtf8(benchmark::State &state) { RewriteBenchmark(state, false, kUtf8); }
BENCHMARK(BM_RewriteEventFile)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteEventFileUtf8)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteEventFileFlushed)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
void BM_RewriteEventFileFourSections(benchmark::State &state) { RewriteBenchmark(state, false, {}, true); }
BENCHMARK(BM_RewriteEventFileFourSections)->Apply(FourSectionArgs)->Unit(benchmark::kMicrosecond);

// The editor's list of a section: the file read, the personal names listed.
void ListBenchmark(benchmark::State &state, const pc::TextFormat &format) {
    const fs::path memo = MemoFile(state.range(0), "read", format);
    for (auto _ : state) {
        const pc::EventFile content = pc::ReadEventFile(memo);
        const pc::SectionListing listing = pc::ListSectionNames(content.Lines(), true, false);
        benchmark::DoNotOptimize(listing.names.data());
    }
}
void BM_ListSectionNames(benchmark::State &state) { ListBenchmark(state, {}); }
void BM_ListSectionNamesUtf8(benchmark::State &state) { ListBenchmark(state, kUtf8); }
BENCHMARK(BM_ListSectionNames)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListSectionNamesUtf8)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

// The worst files within the read bounds (bench/event_generator.h), each
// written once per run; a benchmark that changes its file gets a copy.
constexpr pc::bench::WorstFile kWorst[] = {pc::bench::WorstFile::Reminded, pc::bench::WorstFile::HugeName,
                                           pc::bench::WorstFile::OneName};
const char *const kWorstNames[] = {"reminded", "huge-name", "one-name"};

fs::path WorstFile(long kind, const std::string &purpose = "read") {
    static std::map<std::pair<long, std::string>, fs::path> written;
    auto &path = written[{kind, purpose}];
    if (path.empty()) {
        const fs::path folder = DataFolder() / ("worst-" + purpose + "-" + kWorstNames[kind]);
        fs::create_directories(folder);
        path = folder / pc::kEventFileName;
        pc::bench::WriteMemo(path, pc::bench::WorstFileLines(kWorst[kind]));
    }
    return path;
}

void WorstArgs(benchmark::internal::Benchmark *b) {
    b->ArgName("worst")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
    b->ReportAggregatesOnly(true);
}

void Label(benchmark::State &state) { state.SetLabel(kWorstNames[state.range(0)]); }

void BM_WorstRedrawYear(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0));
    pc::YearGrid grid = NamedGrid();
    const pc::Highlighter highlight = pc::FileHighlighter(memo);
    for (auto _ : state) {
        pc::RedrawYear(grid, "2024", pc::WeekOption::First, kSummerDay, highlight);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_WorstRedrawYear)->Apply(WorstArgs);

std::vector<pc::ReminderLine> WorstScan(const fs::path &memo) {
    pc::YearGrid grid = NamedGrid();
    pc::RedrawYear(grid, "2024", pc::WeekOption::First, kSummerDay);
    const pc::EventFile content = pc::ReadEventFile(memo);
    return pc::ScanReminders(grid, content.Lines(), kSummerDay.year, kSummerDay);
}

void BM_WorstScanReminders(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0));
    std::size_t found = 0;
    for (auto _ : state) found = WorstScan(memo).size();
    state.counters["lines"] = static_cast<double>(found);
}
BENCHMARK(BM_WorstScanReminders)->Apply(WorstArgs);

// The reminder window's Save of every listed line with "next day" (each
// iteration steps the leads down by one more), flushes a no-op.
void BM_WorstReminderSave(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0), "reminder-save");
    auto list = std::make_shared<std::vector<pc::ReminderLine>>(WorstScan(memo));
    for (pc::ReminderLine &line : *list) line.choice = pc::kEveryBoot;
    NoFlushFileOps noFlush;
    const pc::ScopedFileOps scoped(noFlush);
    for (auto _ : state) {
        if (const auto error = pc::RewriteEventFile(memo, pc::SharedReminderChoicesChange(list)))
            state.SkipWithError(("rewrite failed: " + error->operation).c_str());
    }
    state.counters["lines"] = static_cast<double>(list->size());
}
BENCHMARK(BM_WorstReminderSave)->Apply(WorstArgs);

// The change alone, on lines in memory: the save's own share of the rewrite.
void BM_WorstReminderChange(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0));
    auto list = std::make_shared<const std::vector<pc::ReminderLine>>(WorstScan(memo));
    const pc::EventFile file = pc::ReadEventFile(memo);
    const std::vector<std::string_view> &lines = file.Lines();
    for (auto _ : state) {
        const pc::LineChange change = pc::SharedReminderChoicesChange(list);
        if (!change.applies(lines)) state.SkipWithError("the listed records do not stand");
        benchmark::DoNotOptimize(pc::ApplyLineChange(lines, change));
    }
}
BENCHMARK(BM_WorstReminderChange)->Apply(WorstArgs);

// The save's check alone, that the listed records still stand: it runs under
// the writers' lock before a line is written.
void BM_WorstReminderCheck(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0));
    auto list = std::make_shared<const std::vector<pc::ReminderLine>>(WorstScan(memo));
    const pc::EventFile file = pc::ReadEventFile(memo);
    const pc::LineChange change = pc::SharedReminderChoicesChange(list);
    for (auto _ : state)
        if (!change.applies(file.Lines())) state.SkipWithError("the listed records do not stand");
}
BENCHMARK(BM_WorstReminderCheck)->Apply(WorstArgs);

// The editor's Save of the first national record with its own line, flushes a no-op.
void BM_WorstEditorSave(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0), "editor-save");
    const pc::EventFile file = pc::ReadEventFile(memo);
    const std::string line(file.Lines()[1]);
    const std::string name(pc::SplitEventLine(line, false).Name);
    NoFlushFileOps noFlush;
    const pc::ScopedFileOps scoped(noFlush);
    for (auto _ : state) {
        if (const auto error = pc::RewriteEventFile(memo, pc::ReplaceEventChange(name, false, line)))
            state.SkipWithError(("rewrite failed: " + error->operation).c_str());
    }
}
BENCHMARK(BM_WorstEditorSave)->Apply(WorstArgs);

void BM_WorstListSectionNames(benchmark::State &state) {
    Label(state);
    const fs::path memo = WorstFile(state.range(0));
    std::size_t names = 0;
    for (auto _ : state) {
        const pc::EventFile content = pc::ReadEventFile(memo);
        names = pc::ListSectionNames(content.Lines(), false, false).names.size();
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_WorstListSectionNames)->Apply(WorstArgs);

} // namespace

BENCHMARK_MAIN();
