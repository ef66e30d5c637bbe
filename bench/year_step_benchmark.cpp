// One step of the year with the Up or Down key in the year box, as the user
// holding the key sees it: the key press (the year text, ShowYear with its
// read of memo.ini, the cells handed to the painted grid) and the repaint
// that Qt then does of what changed. The window is shown on the offscreen platform,
// so the repaint is the same raster painting as on a desktop, without the
// copy to the screen.
//
//   build-bench/bench/year_step_benchmark [--benchmark_filter=...]
//
// Counters per step: painted = paint events delivered (widgets repainted);
// layout_requests = LayoutRequest events (none since the grid is one painted
// widget; a label per cell posted one per month frame).

#include "app/main_window.h"
#include "bench/event_generator.h"
#include "events/store/event_file.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_notifier.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// Counts what the step makes Qt do.
class EventCounter final : public QObject {
public:
    long paints = 0;
    long layoutRequests = 0;
    long updateRequests = 0;

    void reset() { paints = layoutRequests = updateRequests = 0; }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Paint: ++paints; break;
        case QEvent::LayoutRequest: ++layoutRequests; break;
        case QEvent::UpdateRequest: ++updateRequests; break;
        default: break;
        }
        return false;
    }
};

// The calendar's window on memo.ini of that many events (0: the default
// file), started up and shown, with its timers stopped so that no clock tick
// or reminder falls into a step.
struct ShownWindow {
    QTemporaryDir folder;
    FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(12, 0))}; // every run lays out the same years
    RecordingNotifier notifier;
    std::unique_ptr<pc::MainWindow> window;
    QLineEdit *year = nullptr;

    explicit ShownWindow(long events) {
        const std::filesystem::path memo = folder.filePath(QString::fromLatin1(pc::kEventFileName)).toStdString();
        if (events > 0) pc::bench::WriteMemo(memo, pc::bench::GenerateEvents(static_cast<std::size_t>(events)).lines);
        window = std::make_unique<pc::MainWindow>(clock, notifier, memo);
        window->StartUp();
        for (QTimer *timer : window->findChildren<QTimer *>()) timer->stop();
        window->show();
        year = window->findChild<QLineEdit *>("Text1");
        if (!year) throw std::runtime_error("no Text1");
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
};

// Presses Up, or Down once the top of the range is reached, and lets Qt
// deliver what the press posted, the repaint included.
void Step(ShownWindow &shown, int &direction, EventCounter &counter) {
    const int year = shown.year->text().toInt();
    if (year >= 2099) direction = -1;
    if (year <= 1900) direction = +1;
    QKeyEvent press(QEvent::KeyPress, direction > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(shown.year, &press);
    const long before = counter.updateRequests;
    for (int i = 0; i < 100 && counter.updateRequests == before; ++i) QApplication::processEvents();
}

void BM_YearStep(benchmark::State &state) {
    ShownWindow shown(state.range(0));
    EventCounter counter;
    qApp->installEventFilter(&counter);
    int direction = +1;
    Step(shown, direction, counter); // the first repaint of a year fills caches
    counter.reset();
    long steps = 0;
    for (auto _ : state) {
        Step(shown, direction, counter);
        ++steps;
    }
    qApp->removeEventFilter(&counter);
    state.counters["painted"] = static_cast<double>(counter.paints) / static_cast<double>(steps);
    state.counters["layout_requests"] = static_cast<double>(counter.layoutRequests) / static_cast<double>(steps);
}
BENCHMARK(BM_YearStep)->ArgName("events")->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
