// The sensors beyond the twelve in the monitor: the user's changes, stored
// and shown at once.
#include "Monitor.h"

namespace velmon {

void Monitor::extraThresholdChanged(int channel, const ExtraThreshold& threshold) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.setThreshold(channel, threshold, ports_.settings);
}

void Monitor::setExtraWatched(int channel, bool watched) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.setWatched(channel, watched, ports_.settings);
}

void Monitor::renameExtra(int channel, const std::string& name) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.rename(channel, name, ports_.settings);
}

void Monitor::resetExtraThresholds() { extras_.resetThresholds(ports_.settings); }

}  // namespace velmon
