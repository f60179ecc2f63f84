// Any bytes as a history file: the loader either takes them whole or leaves
// the history as it was. A file it took saves back to one it takes again
// and that saves to the same bytes. The channels it holds that are not
// watched come back as absent ones, a bounded number, none of them watched,
// and a history made with them takes the file too. The first byte steers:
// when it is odd, the rest gets the right hash at its end, so the fuzzer
// reaches past the hash check.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "History.h"
#include "HistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two channels keep each run short; the others are matched and skipped the same way.
    static const std::vector<velmon::HistoryChannel> channels{
        {"cpu-temp", "CPU Temperature", "°C", velmon::kTempScale},
        {"cpu-fan", "CPU Fan", "RPM", velmon::kFanScale}};
    static velmon::History history(channels);
    static velmon::History again(channels);
    constexpr std::int64_t now = 1797149400;
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 4) {
        bytes.resize(bytes.size() - 4);
        const std::uint32_t h = velmon::historyHash(bytes.data(), bytes.size());
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
    }
    const platform::ByteSpan span(bytes.data(), bytes.size());
    history.clear();
    history.add(0, now, 1200);
    const auto result = history.load(span);
    const auto absent = velmon::History::absentChannels(span, channels, now);
    if (result != velmon::History::Load::Loaded) {
        if (history.lastSecond() != now || !absent.empty()) std::abort();
        return 0;
    }
    const std::string saved = history.save();
    if (again.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())) !=
        velmon::History::Load::Loaded)
        std::abort();
    if (again.save() != saved) std::abort();
    // Readings go on from whatever times the file held, the clock stepped or not.
    history.add(1, static_cast<std::int64_t>(history.lastSecond()) + 1, 45);
    history.clockStepped(static_cast<std::int64_t>(data[0]) * -97);
    history.add(1, now, 3.312F);
    history.endBefore(now);

    if (absent.size() > velmon::History::kAbsentLimit) std::abort();
    std::vector<velmon::HistoryChannel> all = channels;
    for (const velmon::HistoryChannel& h : absent) {
        if (h.absentSince == 0 || h.key.empty() ||
            std::any_of(all.begin(), all.end(), [&h](const velmon::HistoryChannel& c) { return c.key == h.key; }))
            std::abort();
        all.push_back(h);
    }
    if (absent.empty()) return 0;
    velmon::History kept(all);
    if (kept.load(span) != velmon::History::Load::Loaded) std::abort();
    std::string csv;
    velmon::writeHistoryCsv(kept, [&csv](std::string_view s) { csv.append(s.substr(0, 64)); });
    return 0;
}
