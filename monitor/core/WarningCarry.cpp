// A warning that stands while one watch hands over to another is one warning
// in the log, not two: the new watch takes up what the old one left open.
#include "WarningLog.h"

#include "AlarmNotice.h"

#include <limits>
#include <string_view>

namespace velmon {

void WarningRecorder::carryOver(const std::vector<std::string>& recentNewestFirst) {
    std::array<bool, kChannelCount> decided{};
    for (const std::string& entry : recentNewestFirst) {
        // "TIME KIND NAME: READING, threshold …"
        const std::size_t space = entry.find(' ');
        if (space == std::string::npos) continue;
        const std::string_view rest = std::string_view(entry).substr(space + 1);
        for (int c = 0; c < kChannelCount; ++c) {
            if (decided[slot(c)]) continue;
            const std::string name = std::string(channelName(static_cast<SensorChannel>(c))) + ": ";
            for (const std::string_view kind : {"warning ", "normal ", "ended "}) {
                if (rest.substr(0, kind.size()) != kind || rest.substr(kind.size(), name.size()) != name) continue;
                decided[slot(c)] = true;
                if (kind != "warning " || open_[slot(c)].active) break;
                std::string_view reading = rest.substr(kind.size() + name.size());
                reading = reading.substr(0, reading.find(", threshold"));
                // Any reading here is worse than none: the first one sets the peak.
                open_[slot(c)] = begin(-std::numeric_limits<double>::infinity(), std::string(reading));
                open_[slot(c)].carried = true;
                break;
            }
        }
    }
}

}  // namespace velmon
