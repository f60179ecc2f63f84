#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Channels.h"
#include "Config.h"

namespace zorv {

// One sensor a source has, for a user choosing which one a channel reads.
struct SensorInfo {
    std::string kind;  // "fan", "temp", "in" or "other"
    std::string chip;  // libsensors' full chip name; the source's name for sim and file:
    std::string feature;
    std::string label;
    std::optional<double> value;  // RPM, degrees Celsius, volts; nothing when unreadable
    std::string channel;          // the channel that reads it now; empty for none
};

// What a channel reads now: "chip/feature" (with " * FACTOR" where one
// applies), or empty with the reason in why.
struct ChannelSourceState {
    std::string target;
    std::string why;
};
using ChannelStates = std::array<ChannelSourceState, kChannelCount>;
using ChannelNotes = std::array<std::string, kChannelCount>;

// Where readings come from. Units are the exports' units: RPM, whole degrees
// Celsius, millivolts. A channel that cannot be read answers 0.
class Source {
public:
    virtual ~Source() = default;
    virtual std::int16_t read(Channel channel) = 0;
    // Bit i set when channel i can be measured at all (Channel order).
    virtual std::uint32_t channelMask() = 0;
    // The machine's own default thresholds; asked once per process. A source
    // that knows no chip leaves the caller's defaults (all System).
    virtual ChannelDefaults defaults() { return {}; }
    // Why the source reads nothing at all, and what to do about it; empty
    // when it reads. noChip: the source works but finds no chip (the board
    // has none, or its driver is not loaded), as against one that cannot work.
    struct Trouble {
        std::string text;
        bool noChip = false;
    };
    virtual Trouble trouble() { return {}; }
    // Every sensor there is, and what each channel reads; a source whose
    // channels are its sensors lists them as such.
    virtual std::vector<SensorInfo> sensors();
    virtual ChannelStates channelStates();
    // Whether the map of zorv.conf chooses this source's sensors.
    [[nodiscard]] virtual bool mapsSensors() const { return false; }
    // Bit i set when the last read of channel i failed; that read answered 0.
    [[nodiscard]] std::uint32_t readFailures() const { return failures_; }
    // Why a channel is not read as zorv.conf and the machine mean it, in a few
    // words; empty where nothing is wrong or the failed read needs no more
    // than "no reading".
    virtual ChannelNotes watchTrouble() { return stuck_; }
    // What each channel reads now ("chip/feature"), and the same handed to a
    // source made after a zorv.conf edit: a channel whose new line names
    // nothing stays on the sensor it read.
    virtual ChannelNotes targets() { return {}; }
    virtual void keepTargets(const ChannelNotes& previous) { static_cast<void>(previous); }
    // The duty (0 off .. 255 full) of the drive of a fan channel, read now;
    // nothing where no drive is known (the simulated and the LM78 board).
    virtual std::optional<int> fanDrive(Channel) { return std::nullopt; }
    // Whether readings come from a machine of today, where implausible samples
    // are held and alarms wait an on-delay; false for the system's own board.
    virtual bool todaysMachine() { return false; }
    // Whether the readings are made up (the simulated board).
    [[nodiscard]] virtual bool simulatedBoard() const { return false; }

    // Sensors beyond the twelve, worked out at the first call and kept until
    // the source is made anew; an index is a place in this list.
    virtual const std::vector<CatalogEntry>& catalog();
    // The values now of the sensors at these indices, as the sensor gives them
    // (RPM, degrees C, volts); nothing for a failed read or an unknown index.
    virtual std::vector<std::optional<double>> readCatalog(const std::vector<int>& sensors);
    // The drive of a fan of the catalogue (0 .. 255), read now.
    virtual std::optional<int> catalogDrive(int sensor) {
        static_cast<void>(sensor);
        return std::nullopt;
    }

protected:
    void noteRead(Channel channel, bool ok) {
        const std::uint32_t bit = 1u << static_cast<int>(channel);
        failures_ = ok ? failures_ & ~bit : failures_ | bit;
    }
    // A value the sensor cannot have is no reading: a failed read, with why.
    // Returns the value, or nothing when it was not one.
    std::optional<double> judged(Channel channel, std::optional<double> value);

private:
    std::uint32_t failures_ = 0;
    ChannelNotes stuck_;
};

inline constexpr std::uint32_t kAllChannels = (1u << kChannelCount) - 1;

// Seconds since an arbitrary start; swapped in tests.
using Clock = std::function<double()>;
Clock steadyClock();

// Simulated LM78 board: readings drift slowly around plausible values and
// never cross a default warning threshold on their own. The same seed and
// time always give the same readings.
class SimSource final : public Source {
public:
    struct ScriptedValue {
        double atSecond;
        Channel channel;
        std::int16_t value;
    };
    // The sensors beyond the twelve a scenario may offer.
    enum class Extra : int { GpuEdge, Nvme };
    static constexpr int kExtraCount = 2;
    struct ScriptedExtra {
        double atSecond;
        Extra extra;
        double value;  // degrees C; NaN: the simulated value
    };
    SimSource(std::uint64_t seed, Clock clock, std::vector<ScriptedValue> script = {},
              std::vector<ScriptedExtra> extras = {});
    std::int16_t read(Channel channel) override;
    std::uint32_t channelMask() override { return kAllChannels; }
    [[nodiscard]] bool simulatedBoard() const override { return true; }
    // The extras the scenario names, GPU first; none without a scenario.
    const std::vector<CatalogEntry>& catalog() override { return catalog_; }
    std::vector<std::optional<double>> readCatalog(const std::vector<int>& sensors) override;

    // The unscripted reading of a channel at time t.
    [[nodiscard]] std::int16_t simulated(Channel channel, double t) const;
    // The unscripted value of an extra at time t, degrees C.
    [[nodiscard]] double simulated(Extra extra, double t) const;

private:
    struct Wave {
        double phase1, phase2, period1, period2;
    };
    std::array<Wave, kChannelCount> waves_{};
    std::array<Wave, kExtraCount> extraWaves_{};
    Clock clock_;
    std::vector<ScriptedValue> script_;
    std::vector<ScriptedExtra> extraScript_;
    std::vector<Extra> offered_;
    std::vector<CatalogEntry> catalog_;
};

// Parses a scenario: lines "SECOND NAME = VALUE", for example "12 cpu_fan = 0".
// From that second on the channel reads the value; lines that do not parse are skipped.
std::vector<SimSource::ScriptedValue> parseScenario(std::string_view text);
// The scenario's lines for the sensors beyond the twelve: "SECOND gpu_edge =
// DEGREES" (an amdgpu card's edge temperature) and "SECOND nvme = DEGREES" (an
// NVMe drive's Composite); DEGREES "drift" for the simulated value. A name on
// any line offers the sensor from the start.
std::vector<SimSource::ScriptedExtra> parseScenarioExtras(std::string_view text);

// Readings from a "name = value" text file, read anew at every call. A name
// the file set once and sets no longer is a failed read of its channel.
class FileSource final : public Source {
public:
    explicit FileSource(std::string path) : path_(std::move(path)) {}
    std::int16_t read(Channel channel) override;
    // The channels the file names now.
    std::uint32_t channelMask() override;
    // The file cannot be read at all.
    Trouble trouble() override;
    // "cpu_fan_drive = 150": the fan's drive, 0 .. 255.
    std::optional<int> fanDrive(Channel channel) override;
    // "machine = today": the file stands for a machine of today.
    bool todaysMachine() override;
    // Sensors beyond the twelve (see FileCatalog.cpp): "sensor CHIP/FEATURE =
    // VALUE" lines, with "sensor_limit", "sensor_label" and "sensor_drive"
    // lines for the same ID; the catalogue is the IDs the file names at the
    // first call, judged as hwmon judges a chip's.
    const std::vector<CatalogEntry>& catalog() override;
    std::vector<std::optional<double>> readCatalog(const std::vector<int>& sensors) override;
    std::optional<int> catalogDrive(int sensor) override;

private:
    // The file's text, read again only when its stat changed (a rename over
    // it, a write in place) or was too fresh to tell a later write apart.
    const std::string& text();
    // text() at the first read of each pass over the channels: once a poll.
    const std::string& textForPass(Channel channel);

    std::string path_;
    std::uint32_t seen_ = 0;  // the channels the file has set
    std::string text_;
    std::array<long long, 7> stamp_{};  // device, inode, size, mtime, ctime
    bool loaded_ = false, racy_ = false;
    std::uint32_t pass_ = 0;        // the channels read since the file was last looked at
    bool readSinceMask_ = false;    // a read() since channelMask() last looked
    std::optional<std::vector<CatalogEntry>> catalog_;
};

// The reading for a channel from the text of a readings file: its last line
// naming the channel, as a number rounded and clamped to 16 bits; a value
// that is not a number reads 0; nothing when the file does not set the name.
std::optional<std::int16_t> valueFromText(std::string_view text, Channel channel);
// The same before rounding: the number the file gives.
std::optional<double> numberFromText(std::string_view text, Channel channel);
// The same with a missing name read as 0.
std::int16_t readingFromText(std::string_view text, Channel channel);

// The channels a readings file sets: named on a line with a value, whatever
// the value (one that is not a number is a reading of 0, not an absent channel).
std::uint32_t channelsSetInText(std::string_view text);

// The first 64 KiB of a file, or empty when it cannot be read.
std::string readSmallFile(const std::string& path);

// Real chips through libsensors.
std::unique_ptr<Source> makeHwmonSource(const Config& config);

// Whether a name names a source: "sim", "sim:PATH", "file:PATH" or "hwmon".
bool isKnownSourceName(const std::string& name);

// The message for a name that names no source; origin says where the name
// was set ("ZORV_SOURCE", a zorv.conf path), empty when unknown.
std::string unknownSourceText(const std::string& name, const std::string& origin);

// The source a name names; an unknown name gives a source that reads 0
// everywhere (the caller reports it, see unknownSourceText).
std::unique_ptr<Source> makeSource(const std::string& name, const Config& config);

}  // namespace zorv
