// Failed reads, per channel. A read the sensor library says failed is no
// reading: shown as such and never judged. A few in a row and the sensor is
// lost, which is said once; its next good read brings it back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ChannelCatalog.h"
#include "Ports.h"

namespace velmon {

// Failed reads in a row after which a sensor is lost: one read that fails
// now and then (a busy bus) is not worth a word.
inline constexpr int kLostAfterFailures = 3;

// What the page and Summary labels show for a channel without a reading.
inline constexpr const char* kNoReading = "no reading";

enum class HealthChange { None, Lost, Back };

class SensorHealth {
public:
    // One read of a channel; what it changed for the user.
    HealthChange note(SensorChannel channel, bool failed);
    // The last read failed: there is no reading.
    [[nodiscard]] bool failed(SensorChannel channel) const { return inARow_[slot(channel)] > 0; }
    [[nodiscard]] bool lost(SensorChannel channel) const { return lost_[slot(channel)]; }
    [[nodiscard]] bool anyLost() const;
    // Failed reads since the start.
    [[nodiscard]] std::uint64_t failures(SensorChannel channel) const { return total_[slot(channel)]; }

private:
    std::array<int, kChannelCount> inARow_{};
    std::array<bool, kChannelCount> lost_{};
    std::array<std::uint64_t, kChannelCount> total_{};
};

// "CPU Temperature sensor lost: no reading after 3 failed reads"
std::string sensorLostText(SensorChannel channel);
// "CPU Temperature sensor reads again"
std::string sensorBackText(SensorChannel channel);
// The tray's tooltip while a sensor is lost and nothing warns: "Sensor lost: CPU Fan".
std::string sensorLostTip(SensorChannel channel);

// "CPU Temperature not watched: stuck at -128 C": the tray's tooltip and the
// notification's line for a channel the sensor library says why of.
std::string unwatchedText(SensorChannel channel, const std::string& why);

// Why each channel is not watched as meant (empty: it is), and the source's.
struct Unwatched {
    std::array<std::string, kChannelCount> channel;
    std::string source;
    bool operator==(const Unwatched&) const = default;
    [[nodiscard]] bool any() const;
};

// Told when a sensor is lost and when it is back; the tray program says it on
// standard error and as a desktop notification.
class SensorNoticePort {
public:
    virtual ~SensorNoticePort() = default;
    virtual void sensorLost(SensorChannel channel, const std::string& text) = 0;
    virtual void sensorBack(SensorChannel channel, const std::string& text) = 0;
    // What is not watched and why, whole, each time it changes.
    virtual void unwatchedChanged(const Unwatched& now) { static_cast<void>(now); }
};

class NotificationPort;

// Says each loss and return once as a line (the tray program's standard
// error), and keeps one desktop notification naming the sensors lost until
// all of them read again.
class SensorNotices final : public SensorNoticePort {
public:
    using Line = std::function<void(const std::string&)>;
    // notification: none when desktop notifications are off.
    SensorNotices(NotificationPort* notification, Line line)
        : notification_(notification), line_(std::move(line)) {}
    void sensorLost(SensorChannel channel, const std::string& text) override;
    void sensorBack(SensorChannel channel, const std::string& text) override;
    // Says each new reason once, channels with the same reason on one line.
    void unwatchedChanged(const Unwatched& now) override;

private:
    void update();
    NotificationPort* notification_;
    Line line_;
    std::array<std::string, kChannelCount> lost_;  // the text of each lost sensor
    Unwatched unwatched_;
};

// The notification's summary while a sensor is lost.
inline constexpr const char* kSensorLostSummary = "Velmora: sensor lost";
// Its summary while a channel is not watched for a reason the library names.
inline constexpr const char* kNotWatchingSummary = "Velmora: not watching";

// The lines saying what is not watched: channels with one reason together,
// "+5V, +12V not watched: libsensors configuration missing: …"; the source's last.
std::vector<std::string> unwatchedLines(const Unwatched& unwatched);

}  // namespace velmon
