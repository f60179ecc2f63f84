// The threshold drags of the Temperature and Voltage pages.
#include "Monitor.h"

#include <cmath>

#include "GaugeScales.h"
#include "Geometry.h"
#include "Texts.h"

namespace velmon {
namespace {


// Pointer rows arrive as doubles; the handlers take them rounded as the
// toolkit's integer conversion does (halves to even).
std::int16_t roundRow(double y) {
    const double r = std::nearbyint(y);
    if (!(r >= -32768.0 && r <= 32767.0)) return r < 0 ? std::int16_t{-32768} : std::int16_t{32767};
    return static_cast<std::int16_t>(r);
}

int clampDelta(double d) {
    const double r = std::nearbyint(d);
    if (!(r >= -1e6 && r <= 1e6)) return r < 0 ? -1000000 : 1000000;
    return static_cast<int>(r);
}

bool validGauge(int i) { return i >= 0 && i < kTempCount; }
bool validInput(int i) { return i >= 0 && i < kVoltCount; }

}  // namespace

// ---- Temperature pointers ----------------------------------------------------

void Monitor::temperaturePointerPressed(int gauge, double y) {
    if (!validGauge(gauge) || !watch_.temp(gauge)) return;
    pausePolling();
    ports_.view.setThresholdMovable(tempChannel(gauge), Place::Upper, false);
    tempDrag_.dragging[slot(gauge)] = true;
    tempDrag_.grabY = roundRow(y);
}

void Monitor::temperatureGaugeMoved(int gauge, double y) {
    if (!validGauge(gauge) || !tempDrag_.dragging[slot(gauge)]) return;
    const int delta = clampDelta(y - tempDrag_.grabY);
    const auto drag = geometry::temperatureDrag(delta, defaults_.gaugeBase[slot(gauge)]);
    if (!drag) return;
    MainView& v = ports_.view;
    v.setPictureTip(tempChannel(gauge), "");
    // On a scale of 2 °C steps the pointer's step is two degrees.
    const int threshold = gaugeCelsius(drag->threshold, defaults_.gaugeBase[slot(gauge)], defaults_.gaugeStep[slot(gauge)]);
    thresholds_.temp[slot(gauge)] = static_cast<std::int16_t>(threshold);
    v.setChannelText(tempChannel(gauge), Place::Upper, temperaturePair(threshold));
    evaluate(tempChannel(gauge));
    drawGauge(gauge);
}

void Monitor::endTemperatureDrag(int gauge) {
    tempDrag_.dragging[slot(gauge)] = false;
    ports_.view.setThresholdMovable(tempChannel(gauge), Place::Upper, true);
    ports_.view.setPictureTip(tempChannel(gauge), channelInfo(tempChannel(gauge)).pictureTip);
}

void Monitor::temperatureGaugeReleased(int gauge) {
    if (!validGauge(gauge)) return;
    endTemperatureDrag(gauge);
    resumePolling();
}

void Monitor::temperaturePageReleased() {
    endTemperatureDrag(0);
    endTemperatureDrag(1);
    resumePolling();
}

// ---- Voltage markers --------------------------------------------------------------

void Monitor::voltageMarkerPressed(int input, bool upper, double y) {
    if (!validInput(input) || !watch_.volt(input)) return;
    pausePolling();
    ports_.view.setThresholdMovable(voltChannel(input), upper ? Place::Upper : Place::Lower, false);
    (upper ? voltDrag_.upDragging : voltDrag_.dnDragging)[slot(input)] = true;
    voltDrag_.grabY[slot(input)] = roundRow(y);
    voltDrag_.dragIndex = static_cast<std::int16_t>(input);
}

void Monitor::voltageBarMoved(int input, double y) {
    if (!validInput(input) || !watch_.volt(input)) return;
    const int delta = clampDelta(y - voltDrag_.grabY[slot(input)]);
    const int base = kVoltageScaleBase[slot(input)];
    MainView& v = ports_.view;
    if (voltDrag_.upDragging[slot(input)]) {
        if (const auto d = geometry::voltageUpperDrag(delta, base, thresholds_.volDn[slot(input)])) {
            thresholds_.volUp[slot(input)] = d->threshold;
            v.setChannelText(voltChannel(input), Place::Upper, voltText(d->threshold));
            drawBar(input);
        }
    }
    evaluate(voltChannel(input));
    if (voltDrag_.dnDragging[slot(input)]) {
        if (const auto d = geometry::voltageLowerDrag(delta, base, thresholds_.volUp[slot(input)])) {
            thresholds_.volDn[slot(input)] = d->threshold;
            v.setChannelText(voltChannel(input), Place::Lower, voltText(d->threshold));
            drawBar(input);
        }
        evaluate(voltChannel(input));
    }
}

void Monitor::voltageBarReleased() {
    const int i = voltDrag_.dragIndex;
    voltDrag_.upDragging[slot(i)] = false;
    voltDrag_.dnDragging[slot(i)] = false;
    ports_.view.setThresholdMovable(voltChannel(i), Place::Upper, true);
    ports_.view.setThresholdMovable(voltChannel(i), Place::Lower, true);
    resumePolling();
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
    resumePolling();
}

void Monitor::voltagePageReleased() { voltageBarReleased(); }

void Monitor::backgroundReleased() {
    endTemperatureDrag(0);
    endTemperatureDrag(1);
    voltageBarReleased();
}

}  // namespace velmon
