// The reminder window's pop-up with a list of N lines: the lines handed over
// (SetLines), the window shown with its first line selected, and Qt's first
// paint of it, timed together on the offscreen platform.
//
//   build-bench/bench/reminder_list_benchmark [--benchmark_filter=...]
//
// Counters per pop-up: rows_painted and rows_measured, the delegate's paint
// and sizeHint calls. A list that made its rows up front would measure every
// line; this one measures its longest line once and paints what is in view.

#include "kit/user_notifier.h"
#include "reminders/window/reminder_list_model.h"
#include "reminders/window/reminder_window.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class SilentNotifier final : public pc::UserNotifier {
public:
    void Tell(const QString &, const QString &, QWidget *) override {}
};

// The window's own delegate, counted.
class CountingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable long painted = 0;
    mutable long measured = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        ++painted;
        inner_.paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        ++measured;
        return inner_.sizeHint(option, index);
    }

private:
    pc::LongestRowDelegate inner_;
};

std::vector<pc::ReminderLine> Lines(long count) {
    std::vector<pc::ReminderLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    lines.emplace_back("Сегодня: Новый Год.", pc::kEveryBoot);
    for (long i = 1; i < count; ++i)
        lines.emplace_back(std::to_string(i % 30 + 1) + " дней до: Событие " + std::to_string(i) + ".", pc::kEveryBoot);
    return lines;
}

void BM_ReminderPopUp(benchmark::State &state) {
    SilentNotifier notifier;
    pc::ReminderWindow window(notifier, "memo.ini");
    auto *list = window.findChild<QListView *>("List1");
    auto *delegate = new CountingDelegate(list);
    list->setItemDelegate(delegate);
    const std::vector<pc::ReminderLine> lines = Lines(state.range(0));
    long popUps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<pc::ReminderLine> scan = lines; // as a scan hands them over
        state.ResumeTiming();
        window.SetLines(std::move(scan));
        window.ClearLineClicked();
        window.ReminderPopUp();
        QApplication::processEvents();
        state.PauseTiming();
        window.hide();
        QApplication::processEvents();
        state.ResumeTiming();
        ++popUps;
    }
    state.counters["rows_painted"] = static_cast<double>(delegate->painted) / static_cast<double>(popUps);
    state.counters["rows_measured"] = static_cast<double>(delegate->measured) / static_cast<double>(popUps);
}
BENCHMARK(BM_ReminderPopUp)
    ->ArgName("lines")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
