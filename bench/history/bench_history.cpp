// History: its memory per channel, and what a poll of 50 channels costs it
// (goals: at most 64 KB a channel for the hour and the 7 days, a few
// microseconds a poll).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "History.h"

namespace {

constexpr std::int64_t kStart = 1797149400;

std::vector<velmon::HistoryChannel> channels(int count) {
    std::vector<velmon::HistoryChannel> list = velmon::boardHistoryChannels();
    for (int c = static_cast<int>(list.size()); c < count; ++c)
        list.push_back({"extra" + std::to_string(c), "Extra " + std::to_string(c), "°C", velmon::kTempScale});
    list.resize(static_cast<std::size_t>(count));
    return list;
}

// One poll: a reading for each of 50 channels, the clock a step on.
void BM_Poll50Channels(benchmark::State& state) {
    velmon::History history(channels(50));
    const auto step = state.range(0);
    std::int64_t t = kStart;
    for (auto _ : state) {
        t += step;
        for (int c = 0; c < 50; ++c) history.add(c, t, static_cast<float>(40 + (t + c) % 20));
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_channel"] = static_cast<double>(velmon::History::bytesPerChannel());
}
BENCHMARK(BM_Poll50Channels)->Arg(1)->Arg(5)->ArgName("seconds");

// A poll in which every read failed: gaps only.
void BM_Poll50ChannelsAllFailed(benchmark::State& state) {
    velmon::History history(channels(50));
    std::int64_t t = kStart;
    for (auto _ : state) {
        ++t;
        for (int c = 0; c < 50; ++c) history.gap(c, t);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Poll50ChannelsAllFailed);

velmon::History fullDay() {
    velmon::History history(velmon::boardHistoryChannels());
    for (std::int64_t t = 0; t < 86400; t += 5)
        for (int c = 0; c < history.channelCount(); ++c) history.add(c, kStart + t, static_cast<float>(t % 50));
    return history;
}

// The file of the twelve, written every few minutes and at exit.
void BM_SaveTwelveChannels(benchmark::State& state) {
    const velmon::History history = fullDay();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = history.save();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveTwelveChannels)->Unit(benchmark::kMillisecond);

void BM_LoadTwelveChannels(benchmark::State& state) {
    const std::string file = fullDay().save();
    velmon::History history(velmon::boardHistoryChannels());
    for (auto _ : state) {
        const auto result =
            history.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        if (result != velmon::History::Load::Loaded) state.SkipWithError("not loaded");
    }
}
BENCHMARK(BM_LoadTwelveChannels)->Unit(benchmark::kMillisecond);

// The CSV of a full hour and day of the twelve, as --export-history writes it.
void BM_ExportCsvTwelveChannels(benchmark::State& state) {
    const velmon::History history = fullDay();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        velmon::writeHistoryCsv(history, [&bytes](std::string_view s) { bytes += s.size(); });
    }
    state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportCsvTwelveChannels)->Unit(benchmark::kMillisecond);

// The process's resident anonymous memory in KiB (RssAnon of /proc/self/status).
long residentKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// What 50 channels hold resident as their history grows, read every 5 s.
void printResident() {
    const long before = residentKib();
    if (before < 0) return;
    velmon::History history(channels(50));
    std::int64_t t = kStart;
    const auto grow = [&](std::int64_t seconds) {
        for (const std::int64_t end = t + seconds; t < end; t += 5)
            for (int c = 0; c < 50; ++c) history.add(c, t, static_cast<float>(40 + (t + c) % 20));
    };
    std::printf("history of 50 channels resident: fresh %ld KiB", residentKib() - before);
    grow(3600);
    std::printf(", after an hour %ld KiB", residentKib() - before);
    grow(23 * 3600);
    std::printf(", a day %ld KiB", residentKib() - before);
    grow(6 * 86400);
    std::printf(", 7 days %ld KiB", residentKib() - before);
    history.clear();
    std::printf(", cleared %ld KiB\n", residentKib() - before);
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("history memory per channel: %zu bytes (%.1f KiB; goal at most 64 KiB)\n",
                velmon::History::bytesPerChannel(), static_cast<double>(velmon::History::bytesPerChannel()) / 1024.0);
    std::printf("history memory for 12 channels: %.0f KiB, for 50: %.0f KiB\n",
                12.0 * static_cast<double>(velmon::History::bytesPerChannel()) / 1024.0,
                50.0 * static_cast<double>(velmon::History::bytesPerChannel()) / 1024.0);
    printResident();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
