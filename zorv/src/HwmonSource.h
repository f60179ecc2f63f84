// The hwmon source: the channel map is built from the chips libsensors
// found, by chip name and bus address; every read reads the chip's file again
// (kept open, see HwmonSensors.cpp). When a read fails or the hwmon folder
// changes (resume, a driver reloaded, the chips numbered anew), the chips are
// detected again and mapped by name.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HwmonExtras.h"
#include "HwmonMap.h"
#include "HwmonNotices.h"
#include "HwmonSensors.h"
#include "KeptFile.h"
#include "Source.h"

namespace zorv::hwmon {

// What identifies the entries of a hwmon class folder: each name with its
// link target and inode, sorted. Empty when the folder cannot be read.
std::string hwmonSignature(const std::string& folder);
// The same for the libsensors configuration in force (the file or files with
// their times): a file put in /etc/sensors.d is read from the next detection.
std::string sensorsConfigSignature(const std::string& configPath);

// An LM78-family chip (lm78, lm79, w83781d) read without its board's compute
// lines: a negative rail reads the positive voltage at its pin.
bool lacksComputeLines(const std::vector<ChipInfo>& chips, Backend& backend);
// Short enough for a tray's tooltip after the channel's name: lm78.conf is
// the board's libsensors configuration, and that is where it goes.
inline constexpr const char* kNoComputeLines = "lm78.conf missing from /etc/sensors.d/";

class HwmonSource final : public Source {
public:
    // A new libsensors session (the old one is gone by then).
    using Opener = std::function<std::unique_ptr<Backend>()>;
    // The hwmon folder's signature; a change means the chips must be found again.
    using Watch = std::function<std::string()>;

    // Without an opener the chips found first are the chips for good. With
    // notices the folder is compared when they tell a change, and once a
    // minute; without, once a second.
    HwmonSource(std::unique_ptr<Backend> backend, const Config& config, Opener reopen = {}, Watch watch = {},
                Clock clock = {}, std::unique_ptr<HwmonNotices> notices = {});
    std::int16_t read(Channel channel) override;
    // The channels whose map leads to a feature with a readable input.
    std::uint32_t channelMask() override;
    // From the limits of the features in the map and, for fans, their speed now.
    ChannelDefaults defaults() override;
    // libsensors missing, or no chip under /sys/class/hwmon.
    Trouble trouble() override;
    std::vector<SensorInfo> sensors() override;
    ChannelStates channelStates() override;
    [[nodiscard]] bool mapsSensors() const override { return true; }
    // Map lines naming nothing, stuck values, the LM78 board's missing compute lines.
    ChannelNotes watchTrouble() override;
    ChannelNotes targets() override;
    void keepTargets(const ChannelNotes& previous) override;
    // The pwmN beside the fanN a fan channel reads (see HwmonDrive.h).
    std::optional<int> fanDrive(Channel channel) override;
    // Any chip but the LM78 family's.
    bool todaysMachine() override;
    // Every feature the twelve do not read (none on the LM78 board), worked
    // out at the first call (see HwmonExtras.cpp).
    const std::vector<CatalogEntry>& catalog() override;
    // One look for changes of the chips per call, then one read per sensor; a
    // sensor whose chip went fails, and the chips are detected anew.
    std::vector<std::optional<double>> readCatalog(const std::vector<int>& sensors) override;
    std::optional<int> catalogDrive(int sensor) override;

    [[nodiscard]] const ResolvedMap& map() const { return map_; }
    [[nodiscard]] const Backend& backend() const { return *backend_; }

    // Every chip feature with its label and value, then the map in force and
    // what kept a channel from being read, then each channel's default: what a
    // user needs to write a map.
    [[nodiscard]] std::string listing(const Config& config);

    // How often the chips have been detected anew.
    [[nodiscard]] int redetections() const { return redetections_; }

private:
    void mapChannels();
    // Detects the chips again; refused (false) within a second of the last
    // time unless forced, so a chip that stays away costs one scan a second.
    bool redetect(bool force);
    void followHwmonChanges(Channel channel);
    void followCatalogChanges(const std::vector<int>& sensors);
    void startPass();
    // Whether the chips changed (inotify, the folder's signature); detects them anew if so.
    void lookForChanges();
    // The pwmN beside a chip's fanN, read now.
    std::optional<int> driveOf(const FeatureRef& ref);
    void followChips();

    std::unique_ptr<Backend> backend_;
    UserMap user_;
    Opener reopen_;
    Watch watch_;
    Clock clock_;
    ResolvedMap map_;
    std::array<std::optional<int>, kChannelCount> inputs_{};
    std::uint32_t measured_ = 0;  // the channels found at the start: the ones that can fail
    // The sensor each measured channel reads for good: when its chip goes, the
    // channel has no reading rather than another chip's.
    ChannelMap pinned_;
    bool pinning_ = false;
    ChannelNotes configTrouble_;  // zorv.conf lines that name nothing
    bool lm78Board_ = false;
    bool rawRails_ = false;       // the LM78 board's +5 .. -5 V without compute lines
    std::string signature_;
    double lastDetect_ = 0, lastWatch_ = 0;
    int redetections_ = 0;
    std::unique_ptr<HwmonNotices> notices_;
    // What was read since notices_ were last asked: the twelve by bit, the rest by index.
    std::uint32_t pass_ = 0;
    std::vector<char> extrasPass_;
    bool passOpen_ = false;
    std::map<std::string, KeptFile> driveFiles_;  // pwm files, kept open while notices_ follow them
    HwmonExtras extras_;
};

}  // namespace zorv::hwmon
