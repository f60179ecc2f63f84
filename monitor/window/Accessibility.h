// What a screen reader hears of the panel's drawn pictures: each dial, gauge
// and bar is named for its channel and says its reading and threshold; the
// page buttons and the ovals are named buttons that can be pressed.
#pragma once

#include "MonitorState.h"

#include <QString>

#include <cmath>

class QWidget;

namespace velmon::window {

// The reading a channel's picture shows, kept as numbers: the sentence is
// made only when a reader asks, and a reader is told only of a change.
class ChannelAccess {
public:
    ChannelAccess(QWidget* picture, SensorChannel channel);

    // A fan's threshold is lower, a temperature's upper; a voltage has both.
    void setThresholds(float lower, float upper);
    // NaN: no reading.
    void setReading(float value);
    void setLost() { setReading(std::nanf("")); }
    // The range the picture can show, for a reader's value.
    void setRange(float minimum, float maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    // A sensor the machine lacks, and what its picture says instead.
    void setAbsent(const QString& note);
    // A sensor chosen while running: its reading speaks again.
    void setPresent();
    void setAlarm(bool on);

    [[nodiscard]] SensorChannel channel() const { return channel_; }
    [[nodiscard]] QString valueText() const;
    // The value, and the warning state while the channel is in it.
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool hasReading() const { return !absent_ && !std::isnan(value_); }
    [[nodiscard]] float value() const { return value_; }
    [[nodiscard]] float minimum() const { return minimum_; }
    [[nodiscard]] float maximum() const { return maximum_; }

private:
    void changed(bool valueMoved);

    QWidget* picture_;
    SensorChannel channel_;
    float value_ = std::nanf("");
    float lower_ = 0, upper_ = 0, minimum_ = 0, maximum_ = 0;
    bool absent_ = false, alarm_ = false;
    QString note_;
};

// Once per program: the panel's pictures and hot areas answer a reader.
void installPanelAccessibility();

}  // namespace velmon::window
