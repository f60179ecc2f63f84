// The open History window's plot each second: painted whole, against
// scrolled by a column with only the newest painted (as the window does).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "HistoryPlot.h"

namespace {

// A fixed start keeps the timestamps the same on every run.
constexpr std::int64_t kStart = 1797149400;
constexpr int kCpuTemp = 3;

velmon::History fullHour() {
    velmon::History history(velmon::boardHistoryChannels());
    // One reading a second for an hour, for one channel only. s % 17 gives values from 45 to 61,
    // for example 45 at s = 0 and 61 at s = 16.
    for (int s = 0; s < 3600; ++s) history.add(kCpuTemp, kStart + s, static_cast<float>(45 + s % 17));
    return history;
}

// The view plots that one channel against a threshold of 80, with warns marking readings of 60 or
// more, in a plot 300 high.
velmon::window::HistoryPlotCache::View cpuView(velmon::window::HistoryRange range) {
    velmon::window::HistoryPlotCache::View view;
    view.channels = {kCpuTemp};
    view.range = range;
    view.thresholds = {80};
    view.warns = [](float v) { return v >= 60; };
    view.height = 300;
    return view;
}

void BM_PlotWhole(benchmark::State& state) {
    const velmon::History history = fullHour();
    // Argument 0 or 1 is cast straight to HistoryRange.
    const auto view = cpuView(static_cast<velmon::window::HistoryRange>(state.range(0)));
    for (auto _ : state) {
        // A new cache on each iteration means nothing is kept from the last one, so every update
        // paints the whole plot.
        velmon::window::HistoryPlotCache fresh;
        // kStart + 3599 is the last second that fullHour filled.
        benchmark::DoNotOptimize(fresh.update(history, view, kStart + 3599).bits());
    }
}
BENCHMARK(BM_PlotWhole)->Arg(0)->Arg(1)->ArgName("range");

void BM_PlotNewestColumn(benchmark::State& state) {
    velmon::History history = fullHour();
    const auto view = cpuView(static_cast<velmon::window::HistoryRange>(state.range(0)));
    velmon::window::HistoryPlotCache open;
    std::int64_t t = kStart + 3599;
    // This untimed update paints the whole plot. Each timed step then adds one second and updates
    // the same cache.
    open.update(history, view, t);
    int painted = 0;
    for (auto _ : state) {
        ++t;
        history.add(kCpuTemp, t, static_cast<float>(45 + t % 17));
        benchmark::DoNotOptimize(open.update(history, view, t).bits());
        // This keeps the largest number of columns any single update painted, for the counter
        // below.
        painted = std::max(painted, open.painted());
    }
    state.counters["columns_painted_at_most"] = painted;
}
BENCHMARK(BM_PlotNewestColumn)->Arg(0)->Arg(1)->ArgName("range");

}  // namespace

int main(int argc, char** argv) {
    // This must be set before QGuiApplication is built, since Qt picks its platform then. With it,
    // the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
