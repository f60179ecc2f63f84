// Writes a history file full for 7 days, so that Velmon's memory with a full
// week can be watched rather than worked out:
//
//   week_history OUT [--end UNIX_SECONDS] [--every SECONDS] [ID:KIND ...]
//
// The twelve board channels are always in it (a machine that lacks one
// leaves it out when loading); each ID:KIND (KIND temp, fan or in) adds a
// sensor beyond them, keyed by its ID. A reading every SECONDS (5) up to
// END (now), values that wander so that every minute's figures differ.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "History.h"
#include "HistoryFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: week_history OUT [--end UNIX_SECONDS] [--every SECONDS] [ID:KIND ...]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::int64_t end = std::time(nullptr);
    std::int64_t every = 5;
    std::vector<velmon::HistoryChannel> channels = velmon::boardHistoryChannels();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--end" || arg == "--every") && i + 1 < argc) {
            (arg == "--end" ? end : every) = std::stoll(argv[++i]);
            continue;
        }
        const auto colon = arg.rfind(':');
        const std::string id = arg.substr(0, colon), kind = colon == std::string::npos ? "" : arg.substr(colon + 1);
        velmon::HistoryChannel h{id, id, "", 1};
        if (kind == "temp") h = {id, id, "°C", velmon::kTempScale};
        else if (kind == "fan") h = {id, id, "RPM", velmon::kFanScale};
        else if (kind == "in") h = {id, id, "V", velmon::kVoltScale};
        else {
            std::fprintf(stderr, "week_history: '%s' is not ID:temp, ID:fan or ID:in\n", arg.c_str());
            return 2;
        }
        channels.push_back(h);
    }
    if (every < 1) every = 1;
    velmon::History history(channels);
    const std::int64_t week = 7 * 24 * 3600;
    for (std::int64_t t = end - week + every; t <= end; t += every) {
        for (int c = 0; c < history.channelCount(); ++c) {
            const double wave = std::sin(static_cast<double>(t) / 600.0 + c) + 0.3 * std::sin(static_cast<double>(t) / 7.0);
            const std::string& unit = history.channel(c).unit;
            const double v = unit == "RPM" ? 900 + 300 * wave : unit == "V" ? 3.3 + 0.1 * wave : 48 + 6 * wave;
            history.add(c, t, static_cast<float>(v));
        }
    }
    const std::string bytes = history.save();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(out.c_str());
        return 1;
    }
    std::printf("%s: %d channels, 7 days to %lld, %zu bytes\n", out.c_str(), history.channelCount(),
                static_cast<long long>(end), bytes.size());
    return 0;
}
