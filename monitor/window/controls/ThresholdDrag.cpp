#include "ThresholdDrag.h"

#include <cmath>

#include "DragGeometry.h"
#include "GaugeScales.h"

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

void ThresholdDrag::temperaturePointerPressed(int gauge, double y) {
    if (core_ == nullptr || !validGauge(gauge)) return;
    const SensorChannel c = channelOf(ChannelKind::Temperature, gauge);
    if (!core_->thresholdScale(c).watched) return;
    tempGrabY_ = roundRow(y);
    core_->thresholdDragStarted(c, Place::Upper);
}

void ThresholdDrag::temperatureGaugeMoved(int gauge, double y) {
    if (core_ == nullptr || !validGauge(gauge)) return;
    const SensorChannel c = channelOf(ChannelKind::Temperature, gauge);
    const ThresholdScale s = core_->thresholdScale(c);
    if (!s.draggingUpper) return;
    const auto drag = geometry::temperatureDrag(clampDelta(y - tempGrabY_), s.base);
    if (!drag) return;
    // On a scale of 2 °C steps the pointer's step is two degrees.
    core_->thresholdDragged(c, Place::Upper, static_cast<float>(gaugeCelsius(drag->threshold, s.base, s.degreesPerStep)));
}

void ThresholdDrag::voltageMarkerPressed(int input, bool upper, double y) {
    if (core_ == nullptr || !validInput(input)) return;
    const SensorChannel c = channelOf(ChannelKind::Voltage, input);
    if (!core_->thresholdScale(c).watched) return;
    voltGrabY_[slot(input)] = roundRow(y);
    core_->thresholdDragStarted(c, upper ? Place::Upper : Place::Lower);
}

void ThresholdDrag::voltageBarMoved(int input, double y) {
    if (core_ == nullptr || !validInput(input)) return;
    const SensorChannel c = channelOf(ChannelKind::Voltage, input);
    ThresholdScale s = core_->thresholdScale(c);
    if (!s.watched) return;
    const int delta = clampDelta(y - voltGrabY_[slot(input)]);
    // Each held end moves; the channel is judged after each, and once when
    // neither moved (merely passing over the bar).
    const auto up = s.draggingUpper ? geometry::voltageUpperDrag(delta, s.base, s.lower) : std::nullopt;
    if (up) core_->thresholdDragged(c, Place::Upper, up->threshold);
    else core_->thresholdBarPassed(c);
    s = core_->thresholdScale(c);  // the lower end is bounded by the upper as it is now
    if (!s.draggingLower) return;
    if (const auto dn = geometry::voltageLowerDrag(delta, s.base, s.upper)) core_->thresholdDragged(c, Place::Lower, dn->threshold);
    else core_->thresholdBarPassed(c);
}

}  // namespace velmon
