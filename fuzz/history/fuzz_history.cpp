// Any bytes as a history file: the loader either takes them whole or leaves
// the history as it was. A file it took saves back to one it takes again
// and that saves to the same bytes. The first byte steers: when it is odd,
// the rest gets the right hash at its end, so the fuzzer reaches past the
// hash check.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "History.h"
#include "HistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two channels keep each run short; the others are matched and skipped the same way.
    static const std::vector<velmon::HistoryChannel> channels{{"cpu-temp", "CPU Temperature", "°C", 10},
                                                              {"cpu-fan", "CPU Fan", "RPM", 1}};
    static velmon::History history(channels);
    static velmon::History again(channels);
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 4) {
        bytes.resize(bytes.size() - 4);
        const std::uint32_t h = velmon::historyHash(bytes.data(), bytes.size());
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
    }
    history.clear();
    history.add(0, 1797149400, 1200);
    const auto result = history.load(platform::ByteSpan(bytes.data(), bytes.size()));
    if (result != velmon::History::Load::Loaded) {
        if (history.lastSecond() != 1797149400) std::abort();
        return 0;
    }
    const std::string saved = history.save();
    if (again.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())) !=
        velmon::History::Load::Loaded)
        std::abort();
    if (again.save() != saved) std::abort();
    // Readings go on from whatever times the file held.
    history.add(1, static_cast<std::int64_t>(history.lastSecond()) + 1, 45);
    return 0;
}
