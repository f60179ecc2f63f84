// frmStart's load and unload: the first full reading with the stored
// thresholds, and saving them; also a channel's thresholds alone, for a
// channel that comes or goes while Velmon runs.
#include "Monitor.h"

#include "Texts.h"
#include "ThresholdLimits.h"

namespace velmon {
namespace {

// The settings keys, as the catalogue names them.
const char* instKey(int fan) { return channelInfo(fanChannel(fan)).installedKey; }
// A fan's threshold is stored under its lower key and a temperature's under its upper key; a
// voltage input has both keys, and they are always read and written as a pair.
const char* fanKey(int fan) { return channelInfo(fanChannel(fan)).lowerKey; }
const char* tempKey(int gauge) { return channelInfo(tempChannel(gauge)).upperKey; }
const char* volUpKey(int input) { return channelInfo(voltChannel(input)).upperKey; }
const char* volDnKey(int input) { return channelInfo(voltChannel(input)).lowerKey; }

// Given to machine_.setPrefix when the sensor source is simulated; a real source gets the empty
// prefix, so the two keep separate stored values.
constexpr const char* kSimulatedKeys = "Simulated.";

}  // namespace

// Reads todays_, so loadAlarmTiming must run first, as load() and sensorsChanged() order it. Only
// a source that is neither today's machine nor simulated stores every value at unload.
void Monitor::chooseMachine() {
    simulated_ = ports_.sensor.simulated();
    machine_.setPrefix(simulated_ ? kSimulatedKeys : "");
    // The board keeps the system's rule: every value stored at unload.
    stored_.storeEverything(!todays_ && !simulated_);
}

// Marks each bound the channel has as chosen; a null key is skipped.
void Monitor::thresholdsChosen(SensorChannel channel) {
    const ChannelInfo& info = channelInfo(channel);
    for (const char* key : {info.lowerKey, info.upperKey})
        if (key != nullptr) stored_.chosen(key);
}

// ---- Load and unload ---------------------------------------------------------

void Monitor::load() {
    // The warning timer stays off while load reads. The monitor timer is only enabled at the very
    // end, once every channel has been read and judged.
    ports_.tmrWarn.setEnabled(false);
    MainView& v = ports_.view;
    const WarningThresholds& defaults = defaults_.thresholds;
    loadAlarmTiming();
    chooseMachine();
    // Every stored threshold read happens between this and endLoad; the temperature thresholds are
    // read before the temperatures themselves for that reason.
    stored_.beginLoad(todays_ && !simulated_);
    // The first reading only raises: every flag is still clear.
    auto raiseOnWarning = [this](SensorChannel c) { judgeFirst(c); };

    for (int f = 0; f < kFanCount; ++f) {
        if (!watch_.fan(f)) continue;
        const std::int16_t speed = ports_.sensor.read(fanChannel(f));
        readings_.fan[slot(f)] = speed;
        // A failed fan records no sample and keeps its old drive and stopped state. Its threshold
        // is still read, and judgeFirst then skips it, since that function returns early for a
        // failed channel.
        const bool failed = noteRead(fanChannel(f), ports_.sensor.readFailures());
        thresholds_.installed[slot(f)] = stored_.installed(instKey(f));
        if (failed) record(fanChannel(f), std::nullopt);
        if (!failed) {
            // The drive must be read before fanStopped below, which judges the stop against
            // drive_.
            drive_[slot(f)] = ports_.sensor.fanDrive(f);
            takeSample(fanChannel(f));
            record(fanChannel(f), speed);
            stoppedShown_[slot(f)] = fanStopped(f);
            showFanState(f, speed, true);
            v.setChannelText(fanChannel(f), Place::Reading, fanShownText(f));
            v.setChannelText(fanChannel(f), Place::Summary, fanShownText(f));
        }
        const std::int16_t threshold = stored_.whole(fanKey(f), fanThresholdRange(), defaults.fan[slot(f)], "RPM");
        thresholds_.fan[slot(f)] = threshold;
        v.setChannelText(fanChannel(f), Place::Lower, fanText(threshold));
        // This is the first judgement; it can only raise a warning, because judgeFirst steps the
        // delay with the flag clear and the band already cleared.
        raiseOnWarning(fanChannel(f));
        shown_.fan[slot(f)] = speed;
        drawDial(f, threshold, speed);
    }

    // Fills the readings and health of all voltage inputs; only the watched, unfailed ones get
    // their summary text here.
    readVoltages();
    for (int i = 0; i < kVoltCount; ++i) {
        if (!watch_.volt(i)) continue;
        if (!health_.failed(voltChannel(i))) v.setChannelText(voltChannel(i), Place::Summary, voltText(readings_.rounded[slot(i)]));
        shown_.rounded[slot(i)] = readings_.rounded[slot(i)];
    }
    // Thresholds are read for every input, watched or not, but only watched inputs are judged
    // below.
    for (int i = 0; i < kVoltCount; ++i) {
        thresholds_.volUp[slot(i)] =
            stored_.volts(volUpKey(i), voltageThresholdRange(kVoltageScaleBase[slot(i)]), defaults.volUp[slot(i)]);
    }
    for (int i = 0; i < kVoltCount; ++i) {
        thresholds_.volDn[slot(i)] =
            stored_.volts(volDnKey(i), voltageThresholdRange(kVoltageScaleBase[slot(i)]), defaults.volDn[slot(i)]);
    }
    for (int i = 0; i < kVoltCount; ++i) {
        if (watch_.volt(i)) raiseOnWarning(voltChannel(i));
    }
    for (int i = 0; i < kVoltCount; ++i) {
        if (!watch_.volt(i)) continue;
        drawBar(i);
        // The bar's drawing writes the reading's label.
        if (health_.failed(voltChannel(i))) showNoReading(voltChannel(i));
    }

    // Each gauge's threshold range comes from its own scale base and span, so the same stored
    // value can be taken on one gauge and refused on another.
    for (int g = 0; g < kTempCount; ++g) {
        thresholds_.temp[slot(g)] =
            stored_.whole(tempKey(g), temperatureThresholdRange(defaults_.gaugeBase[slot(g)], defaults_.gaugeSpan(g)),
                          defaults.temp[slot(g)], "°C");
    }
    stored_.endLoad();
    for (int g = 0; g < kTempCount; ++g) {
        if (watch_.temp(g)) readings_.temp[slot(g)] = ports_.sensor.read(tempChannel(g));
    }
    // One failure count is taken after both temperature reads and given to each gauge's noteRead.
    const std::int32_t tempFailures = ports_.sensor.readFailures();
    for (int g = 0; g < kTempCount; ++g) {
        if (!watch_.temp(g)) continue;
        if (noteRead(tempChannel(g), tempFailures)) {
            record(tempChannel(g), std::nullopt);
            continue;
        }
        takeSample(tempChannel(g));
        record(tempChannel(g), readings_.temp[slot(g)]);
    }
    // Gauge 0's picture is hidden for a reading of 0 or below, unless the read failed. showChannel
    // shows the picture again only when the reading is above 0.
    if (watch_.temp(0) && readings_.temp[0] <= 0 && !health_.failed(tempChannel(0)))
        v.setPictureShown(tempChannel(0), false);
    for (int g = 0; g < kTempCount; ++g) {
        if (watch_.temp(g) && !health_.failed(tempChannel(g))) showTempSummary(g);
    }
    // Copies every gauge, watched or not, so later comparisons start from what was just read.
    for (int g = 0; g < kTempCount; ++g) shown_.temp[slot(g)] = readings_.temp[slot(g)];
    for (int g = 0; g < kTempCount; ++g) {
        if (!watch_.temp(g)) continue;
        drawGauge(g);
        if (health_.failed(tempChannel(g))) showNoReading(tempChannel(g));
    }
    for (int g = 0; g < kTempCount; ++g) {
        if (watch_.temp(g)) raiseOnWarning(tempChannel(g));
    }

    loadExtras();
    // Poll counters start from zero at load, so the first interval is counted from now.
    counters_ = {};
    loaded_ = true;
    // Forced on so the tray tip and image are set even when nothing was lost during load.
    unwatchedPending_ = true;
    flushUnwatched();
    refreshTrayDigits();
    ports_.tmrMonitor.setEnabled(true);
}

void Monitor::unload() {
    // Before load, the thresholds hold nothing read, so nothing is written over the stored values.
    if (!loaded_) return;
    for (int f = 0; f < kFanCount; ++f) {
        if (!watch_.fan(f)) continue;
        stored_.put(instKey(f), boolText(thresholds_.installed[slot(f)]));
        stored_.put(fanKey(f), std::to_string(thresholds_.fan[slot(f)]));
    }
    // The thresholds of a channel the machine lacks stay in the file as the
    // user left them, for a machine or a library that has it.
    for (int g = 0; g < kTempCount; ++g) {
        if (watch_.temp(g)) stored_.put(tempKey(g), std::to_string(thresholds_.temp[slot(g)]));
    }
    for (int i = 0; i < kVoltCount; ++i) {
        if (watch_.volt(i)) stored_.put(volUpKey(i), singleText(thresholds_.volUp[slot(i)]));
    }
    for (int i = 0; i < kVoltCount; ++i) {
        if (watch_.volt(i)) stored_.put(volDnKey(i), singleText(thresholds_.volDn[slot(i)]));
    }
    // Runs after every put, once all the user's values are in place.
    stored_.dropBoardDefaults();
}

void Monitor::storeThresholds(SensorChannel channel) {
    const int c = static_cast<int>(channel);
    // For a fan, the channel's number serves directly as the fan index, as in clearOfBand.
    if (kindOf(channel) == ChannelKind::Fan) {
        stored_.put(instKey(c), boolText(thresholds_.installed[slot(c)]));
        stored_.put(fanKey(c), std::to_string(thresholds_.fan[slot(c)]));
    } else if (kindOf(channel) == ChannelKind::Temperature) {
        stored_.put(tempKey(indexOf(channel)), std::to_string(thresholds_.temp[slot(indexOf(channel))]));
    } else {
        const int i = indexOf(channel);
        stored_.put(volUpKey(i), singleText(thresholds_.volUp[slot(i)]));
        stored_.put(volDnKey(i), singleText(thresholds_.volDn[slot(i)]));
    }
}

// Uses the same ranges and defaults as load(), so a channel that comes later gets what it would
// have had at load. sensorsChanged brackets these calls with beginLoad and endLoad.
void Monitor::loadThresholds(SensorChannel channel) {
    const int c = static_cast<int>(channel);
    const WarningThresholds& d = defaults_.thresholds;
    if (kindOf(channel) == ChannelKind::Fan) {
        thresholds_.installed[slot(c)] = stored_.installed(instKey(c));
        thresholds_.fan[slot(c)] = stored_.whole(fanKey(c), fanThresholdRange(), d.fan[slot(c)], "RPM");
    } else if (kindOf(channel) == ChannelKind::Temperature) {
        const int g = indexOf(channel);
        thresholds_.temp[slot(g)] = stored_.whole(
            tempKey(g), temperatureThresholdRange(defaults_.gaugeBase[slot(g)], defaults_.gaugeSpan(g)), d.temp[slot(g)],
            "°C");
    } else {
        const int i = indexOf(channel);
        // One range serves both bounds of an input; it comes from the input's scale base.
        const ThresholdRange range = voltageThresholdRange(kVoltageScaleBase[slot(i)]);
        thresholds_.volUp[slot(i)] = stored_.volts(volUpKey(i), range, d.volUp[slot(i)]);
        thresholds_.volDn[slot(i)] = stored_.volts(volDnKey(i), range, d.volDn[slot(i)]);
    }
}

}  // namespace velmon
