/*
 * These benchmarks time the monitor's tick over the null ports, so the measurements leave out the
 * cost of any real device or drawing. Each benchmark first loads the monitor and runs one untimed
 * tick, then times further ticks. After the run it checks that the timed work stayed on the
 * intended path: no redraw, no warning, or a catalogue that actually loaded.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "NullPorts.h"

namespace {

// One polling tick with every group due and nothing changed.
void BM_PollingTickAllDueNoChange(benchmark::State& state) {
    velmon::bench::Bench b;
    b.monitor.load();
    b.monitor.intervals() = {1, 1, 1};
    // The untimed first tick takes the first readings and does any drawing they need. After it,
    // the readings never change, so the timed ticks find nothing new.
    b.monitor.tmrMonitorTick();
    for (auto _ : state) {
        b.monitor.tmrMonitorTick();
        benchmark::ClobberMemory();
    }
    // draws is cumulative, so a timed tick that drew anything would push the count past the 12
    // this check expects.
    if (b.view.draws != 12) state.SkipWithError("a tick without changes redrew");
}
BENCHMARK(BM_PollingTickAllDueNoChange);

// The same tick on a machine of today with 50 sensors watched: the twelve and
// 38 beyond them (26 temperatures, 8 fans, 4 voltages), nothing changed.
void BM_PollingTickAllDueFiftySensors(benchmark::State& state) {
    velmon::bench::Bench b;
    int index = 0;
    // Each call appends one tab-separated catalogue line with the next index and pushes its value.
    // For example, the first call writes sensor 0 and fills extraValues[0].
    const auto add = [&](const char* kind, const std::string& feature, const char* def, std::int32_t value) {
        b.sensor.catalog += "sensor\t" + std::to_string(index) + "\tchip-pci-0" + std::to_string(100 + index) + "/" +
                            feature + "\t" + kind + "\tboard\tSensor " + std::to_string(index) + "\t" + feature +
                            "\t-\t-\t" + def + "\twatch\tbench\n";
        b.sensor.extraValues.push_back(value);
        ++index;
    };
    for (int i = 0; i < 26; ++i) add("temp", "temp1", "95", 45000);
    for (int i = 0; i < 8; ++i) add("fan", "fan1", "300", 1200000);
    for (int i = 0; i < 4; ++i) add("in", "in0", "0.90..1.30", 1100);
    b.monitor.load();
    b.monitor.intervals() = {1, 1, 1};
    b.monitor.tmrMonitorTick();
    // 26 + 8 + 4 = 38, so this catches a catalogue that the first tick did not take up.
    if (b.monitor.extras().size() != 38) state.SkipWithError("the catalogue did not load");
    for (auto _ : state) {
        b.monitor.tmrMonitorTick();
        benchmark::ClobberMemory();
    }
    if (b.monitor.inWarning()) state.SkipWithError("a sensor warned");
}
BENCHMARK(BM_PollingTickAllDueFiftySensors);

// The alert tick with one channel in warning.
void BM_WarnTickOneChannel(benchmark::State& state) {
    velmon::bench::Bench b;
    // This is set before load so that the monitor starts with the channel in warning. The loop
    // then times only the alert tick.
    b.sensor.values[0] = 1000;
    b.monitor.load();
    for (auto _ : state) {
        b.monitor.tmrWarnTick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WarnTickOneChannel);

}  // namespace

BENCHMARK_MAIN();
