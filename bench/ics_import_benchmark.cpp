// The iCalendar import's cost on long lines and on the worst files within
// its bound (kMaxIcsBytes, kMaxIcsEvents). Run through `make bench-ics`;
// any Google Benchmark flag can be given, e.g.
//   build-bench/bench/ics_import_benchmark --benchmark_filter=LongLine
// BM_IcsLongLine reads one calendar whose one event holds a line of N MiB;
// BM_IcsWorst imports a file of about kMaxIcsBytes into the default
// memo.ini, in a folder made in the working directory (or in $PC_BENCH_DIR).

#include "bench/event_generator.h"
#include "events/store/event_file.h"
#include "ics/ics_import.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;
const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
const std::string kTail = "END:VCALENDAR\r\n";
const std::string kDate = "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=YEARLY\r\n";

// ------------------------------------------------------------ one long line

// Where the line of N bytes stands.
enum class LongLine { Summary, FoldedSummary, Description, XProperty, Categories, OutsideEvents };
const char *const kLongLineNames[] = {"summary",    "folded-summary", "description",
                                      "x-property", "categories",     "outside-events"};

std::string LongLineFile(LongLine kind, std::size_t bytes) {
    std::string text = kHead;
    text.reserve(bytes + bytes / 70 * 3 + 256);
    const std::string event = "BEGIN:VEVENT\r\n";
    switch (kind) {
    case LongLine::Summary: text += event + "SUMMARY:" + std::string(bytes, 'a') + "\r\n" + kDate; break;
    case LongLine::FoldedSummary:
        text += event + "SUMMARY:";
        for (std::size_t i = 0; i < bytes / 74; ++i) text.append(74, 'a').append("\r\n ");
        text += "a\r\n" + kDate;
        break;
    case LongLine::Description:
        text += event + "SUMMARY:a\r\nDESCRIPTION:" + std::string(bytes, 'a') + "\r\n" + kDate;
        break;
    case LongLine::XProperty: text += event + "SUMMARY:a\r\nX-A:" + std::string(bytes, 'a') + "\r\n" + kDate; break;
    case LongLine::Categories:
        text += event + "SUMMARY:a\r\nCATEGORIES:";
        for (std::size_t i = 0; i < bytes / 2; ++i) text += "a,";
        text += "national\r\n" + kDate;
        break;
    case LongLine::OutsideEvents:
        text += "X-A:" + std::string(bytes, 'a') + "\r\n" + event + "SUMMARY:a\r\n" + kDate;
        break;
    }
    return text + "END:VEVENT\r\n" + kTail;
}

void BM_IcsLongLine(benchmark::State &state) {
    const auto kind = static_cast<LongLine>(state.range(0));
    const std::string text = LongLineFile(kind, static_cast<std::size_t>(state.range(1)) * kMiB);
    std::size_t read = 0;
    for (auto _ : state) {
        const pc::IcsReading reading = pc::ReadIcsEvents(text, false);
        read = reading.entries.size() + reading.refused.size();
        benchmark::DoNotOptimize(read);
    }
    if (read != 1) state.SkipWithError("the event was not read");
    state.SetLabel(kLongLineNames[state.range(0)]);
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}
BENCHMARK(BM_IcsLongLine)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 2, 4, 8}})
    ->ArgNames({"kind", "MiB"})
    ->Unit(benchmark::kMillisecond);
// The line of the report that took 399 s: a name of 50 MB.
BENCHMARK(BM_IcsLongLine)->Args({0, 48})->ArgNames({"kind", "MiB"})->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ worst files

// A file of about kMaxIcsBytes made of one part repeated; each repetition
// gets its number, so that events differ.
std::string Repeated(const std::string &head, const std::function<std::string(std::size_t)> &part,
                     const std::string &tail, std::size_t limit = pc::kMaxIcsBytes) {
    std::string text = head;
    text.reserve(limit);
    for (std::size_t i = 0;; ++i) {
        const std::string next = part(i);
        if (text.size() + next.size() + tail.size() > limit) break;
        text += next;
    }
    return text + tail;
}

std::string Event(std::size_t i, const std::string &body) {
    return "BEGIN:VEVENT\r\nSUMMARY:Событие " + std::to_string(i) + "\r\n" + body + "END:VEVENT\r\n";
}

enum class Worst {
    OneLine,        // a name of kMaxIcsBytes: refused as too long
    OneDescription, // one event with a description of kMaxIcsBytes: added
    MostEvents,     // kMaxIcsEvents yearly events with all that libical reads: all added
    OutlookEvents,  // as many, as Outlook writes all-day events, in a time zone it names and no one defines
    TooManyEvents,  // one event more than the bound: the file is refused
    MostAlarms,     // one event of alarms, LF line ends: libical reads each alarm's time
    LongDateLines,  // events whose date, end, rule and alarm lines are as long as libical is given
    DeepNesting,    // components opened and closed 99 levels deep inside an event
    FoldedLines,    // one name folded into lines of two bytes
    NoEnds,         // events that never end, each inside the one before
};
const char *const kWorstNames[] = {"one-line",        "one-description", "most-events", "outlook-events",
                                   "too-many-events", "most-alarms",     "long-dates",  "deep-nesting",
                                   "folded-lines",    "no-ends"};

std::string WorstFile(Worst kind) {
    const std::size_t bound = pc::kMaxIcsBytes - 4096;
    switch (kind) {
    case Worst::OneLine:
        return kHead + "BEGIN:VEVENT\r\nSUMMARY:" + std::string(bound, 'a') + "\r\n" + kDate + "END:VEVENT\r\n" + kTail;
    case Worst::OneDescription:
        return kHead + "BEGIN:VEVENT\r\nSUMMARY:a\r\nDESCRIPTION:" + std::string(bound, 'a') + "\r\n" + kDate +
               "END:VEVENT\r\n" + kTail;
    case Worst::MostEvents: {
        // The bound in events, each with every line libical reads, and
        // alarms up to the bound in bytes.
        std::string body = kDate + "DTEND;VALUE=DATE:20200102\r\nDURATION:P1D\r\nUID:" + std::string(40, 'u') +
                           "\r\nCATEGORIES:Праздник,national\r\n";
        for (int alarm = 1; alarm <= 2; ++alarm)
            body += "BEGIN:VALARM\r\nTRIGGER:-P" + std::to_string(alarm) + "D\r\nEND:VALARM\r\n";
        std::string text = kHead;
        for (std::size_t i = 0; i < pc::kMaxIcsEvents; ++i) text += Event(i, body);
        return text + kTail;
    }
    case Worst::OutlookEvents: {
        const std::string zone = "TZID=\"W. Europe Standard Time\"";
        const std::string body = "DTSTART;" + zone + ":20200101T000000\r\nDTEND;" + zone +
                                 ":20200102T000000\r\nRRULE:FREQ=YEARLY\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
                                 "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT18H\r\nEND:VALARM\r\n";
        std::string text = kHead;
        for (std::size_t i = 0; i < pc::kMaxIcsEvents; ++i) text += Event(i, body);
        return text + kTail;
    }
    case Worst::TooManyEvents: {
        std::string text = kHead;
        for (std::size_t i = 0; i <= pc::kMaxIcsEvents; ++i) text += Event(i, kDate);
        return text + kTail;
    }
    case Worst::MostAlarms:
        return Repeated(
            kHead + "BEGIN:VEVENT\r\nSUMMARY:a\r\n" + kDate,
            // LF alone: the most alarms the bound takes.
            [](std::size_t i) { return "BEGIN:VALARM\nTRIGGER:-PT" + std::to_string(i % 100000) + "S\nEND:VALARM\n"; },
            "END:VEVENT\r\n" + kTail);
    case Worst::LongDateLines: {
        // Eight parameters (one of them filling) and a value that fills the line up to the bound libical is given.
        const auto line = [](const std::string &start, const std::string &value) {
            std::string params;
            const auto given = std::count(start.begin(), start.end(), ';');
            for (long p = 0; p < 7 - given; ++p) params += ";X-P" + std::to_string(p) + "=\"a:b;c,d\"";
            std::string text = start + params + ":" + value;
            if (text.size() < 1000) text.insert(start.size(), ";X-FILL=" + std::string(1000 - text.size() - 8, 'f'));
            return text + "\r\n";
        };
        const std::string body = line("DTSTART;VALUE=DATE", "20200101") + line("DTEND;VALUE=DATE", "20200102") +
                                 line("RRULE", "FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1") + "BEGIN:VALARM\r\n" +
                                 line("TRIGGER;RELATED=END", "-P1D") + "END:VALARM\r\n";
        return Repeated(
            kHead, [&body](std::size_t i) { return Event(i, body); }, kTail);
    }
    case Worst::DeepNesting: {
        std::string open, close;
        for (int level = 0; level < 97; ++level) {
            open += "BEGIN:X-L" + std::to_string(level) + "\r\n";
            close = "END:X-L" + std::to_string(level) + "\r\n" + close;
        }
        return Repeated(
            kHead + "BEGIN:VEVENT\r\nSUMMARY:a\r\n" + kDate + open,
            [](std::size_t) { return std::string("BEGIN:X-IN\r\nX-A:b\r\nEND:X-IN\r\n"); },
            close + "END:VEVENT\r\n" + kTail);
    }
    case Worst::FoldedLines:
        return Repeated(
            kHead + "BEGIN:VEVENT\r\n" + kDate + "SUMMARY:a", [](std::size_t) { return std::string("\r\n a"); },
            "\r\nEND:VEVENT\r\n" + kTail);
    case Worst::NoEnds:
        return Repeated(
            kHead, [](std::size_t i) { return "BEGIN:VEVENT\r\nSUMMARY:" + std::to_string(i) + "\r\n" + kDate; }, kTail,
            pc::kMaxIcsBytes);
    }
    return {};
}

fs::path DataFolder() {
    const char *chosen = std::getenv("PC_BENCH_DIR");
    fs::path path = (chosen && *chosen ? fs::path(chosen) : fs::current_path() / "bench-data") / "ics";
    fs::create_directories(path);
    return path;
}

void BM_IcsWorst(benchmark::State &state) {
    const std::string text = WorstFile(static_cast<Worst>(state.range(0)));
    const fs::path memo = DataFolder() / pc::kEventFileName;
    pc::IcsImport result;
    for (auto _ : state) {
        state.PauseTiming();
        pc::bench::WriteMemo(memo, pc::DefaultEventLines());
        state.ResumeTiming();
        result = pc::ImportIcs(memo, text, false);
    }
    if (text.size() > pc::kMaxIcsBytes) state.SkipWithError("the file is beyond the bound");
    state.SetLabel(std::string(kWorstNames[state.range(0)]) + ": " + std::to_string(text.size() / kMiB) +
                   " MiB, added " + std::to_string(result.added.size()) + ", refused " +
                   std::to_string(result.refused.size()) +
                   (result.status == pc::IcsImport::Status::Refused ? ", the file refused" : ""));
}
BENCHMARK(BM_IcsWorst)->DenseRange(0, 9)->ArgName("kind")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
