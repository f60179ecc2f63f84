// The threshold drags of the Temperature and Voltage pages, in values: the
// page turns its pointer rows into thresholds (ThresholdDrag.h). Polling goes
// on while an end is held: the value the drag last set is the threshold in
// force, so a reading meanwhile is judged and drawn against it, as the drag's
// own redraw draws it.
#include "Monitor.h"

#include <cmath>

#include "Texts.h"

namespace velmon {
namespace {

bool validChannel(SensorChannel c) { return static_cast<int>(c) >= 0 && static_cast<int>(c) < kChannelCount; }
bool isEnd(Place end) { return end == Place::Upper || end == Place::Lower; }
// A value the page's arithmetic can give: a gauge's whole degrees fit a
// stored threshold, a band's volts are finite.
bool fitsDegrees(float v) { return std::isfinite(v) && v >= -32768.0F && v <= 32767.0F; }

}  // namespace

ThresholdScale Monitor::thresholdScale(SensorChannel channel) const {
    ThresholdScale s;
    if (!validChannel(channel)) return s;
    // Whether it is watched and its ends, as the channel's state has them.
    const ChannelState now = state(channel);
    s.watched = now.watched;
    if (kindOf(channel) == ChannelKind::Fan) return s;  // its spin control sets it
    s.upper = now.upper;
    s.lower = now.lower;
    const std::size_t i = slot(indexOf(channel));
    if (kindOf(channel) == ChannelKind::Temperature) {
        s.draggingUpper = tempDrag_.dragging[i];
        s.base = defaults_.gaugeBase[i];
        s.degreesPerStep = defaults_.gaugeStep[i];
    } else {
        s.draggingUpper = voltDrag_.upDragging[i];
        s.draggingLower = voltDrag_.dnDragging[i];
        s.base = kVoltageScaleBase[i];
    }
    return s;
}

void Monitor::thresholdDragStarted(SensorChannel channel, Place end) {
    if (!validChannel(channel) || !isEnd(end) || !watch_.watched(channel)) return;
    const int i = indexOf(channel);
    switch (kindOf(channel)) {
    case ChannelKind::Temperature:
        if (end != Place::Upper) return;
        ports_.view.setThresholdMovable(channel, Place::Upper, false);
        tempDrag_.dragging[slot(i)] = true;
        break;
    case ChannelKind::Voltage:
        ports_.view.setThresholdMovable(channel, end, false);
        (end == Place::Upper ? voltDrag_.upDragging : voltDrag_.dnDragging)[slot(i)] = true;
        voltDrag_.dragIndex = static_cast<std::int16_t>(i);
        break;
    case ChannelKind::Fan: break;
    }
}

void Monitor::thresholdDragged(SensorChannel channel, Place end, float value) {
    if (!validChannel(channel) || !isEnd(end)) return;
    const int i = indexOf(channel);
    MainView& v = ports_.view;
    switch (kindOf(channel)) {
    case ChannelKind::Temperature: {
        if (end != Place::Upper || !tempDrag_.dragging[slot(i)] || !fitsDegrees(value)) return;
        v.setPictureTip(channel, "");
        const int threshold = static_cast<int>(std::lround(value));
        thresholds_.temp[slot(i)] = static_cast<std::int16_t>(threshold);
        v.setChannelText(channel, Place::Upper, temperaturePair(threshold));
        evaluate(channel);
        drawGauge(i);
        break;
    }
    case ChannelKind::Voltage: {
        const bool upper = end == Place::Upper;
        if (!watch_.watched(channel) || !(upper ? voltDrag_.upDragging : voltDrag_.dnDragging)[slot(i)]) return;
        if (!std::isfinite(value)) return;
        (upper ? thresholds_.volUp : thresholds_.volDn)[slot(i)] = value;
        v.setChannelText(channel, end, voltText(value));
        drawBar(i);
        evaluate(channel);
        break;
    }
    case ChannelKind::Fan: break;
    }
}

void Monitor::thresholdBarPassed(SensorChannel channel) {
    if (validChannel(channel)) evaluate(channel);
}

void Monitor::endTemperatureDrag(int gauge) {
    tempDrag_.dragging[slot(gauge)] = false;
    ports_.view.setThresholdMovable(tempChannel(gauge), Place::Upper, true);
    ports_.view.setPictureTip(tempChannel(gauge), channelInfo(tempChannel(gauge)).pictureTip);
}

void Monitor::temperatureGaugeReleased(int gauge) {
    if (gauge < 0 || gauge >= kTempCount) return;
    endTemperatureDrag(gauge);
}

void Monitor::temperaturePageReleased() {
    endTemperatureDrag(0);
    endTemperatureDrag(1);
}

void Monitor::voltageBarReleased() {
    const int i = voltDrag_.dragIndex;
    voltDrag_.upDragging[slot(i)] = false;
    voltDrag_.dnDragging[slot(i)] = false;
    ports_.view.setThresholdMovable(voltChannel(i), Place::Upper, true);
    ports_.view.setThresholdMovable(voltChannel(i), Place::Lower, true);
}

void Monitor::voltageMarkerReleased(bool overUpper) {
    const int i = voltDrag_.dragIndex;
    if (overUpper) {
        voltDrag_.dnDragging[slot(i)] = false;
        ports_.view.setThresholdMovable(voltChannel(i), Place::Lower, true);
    } else {
        voltDrag_.upDragging[slot(i)] = false;
        ports_.view.setThresholdMovable(voltChannel(i), Place::Upper, true);
    }
}

void Monitor::voltagePageReleased() { voltageBarReleased(); }

void Monitor::backgroundReleased() {
    endTemperatureDrag(0);
    endTemperatureDrag(1);
    voltageBarReleased();
}

}  // namespace velmon
