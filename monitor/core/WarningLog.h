// The warning log: $XDG_STATE_HOME/Velmon/warnings.log, one line for each
// warning's start and end, each acknowledgement and each "Off for 1 hour".
// Lines are appended whole, each with one write in append mode, so a crash
// leaves no half line; at about 1 MB the file becomes warnings.log.1 (the one
// old file kept). A folder that cannot be written is said once, and the log
// then stays silent for the run: no retries at every warning. The log is
// Velmon's own file: a symbolic link, a FIFO or a device in its place is
// refused, never written through.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LocalTime.h"
#include "MonitorState.h"

namespace velmon {

class ExtraChannels;
struct ExtraChannel;

inline constexpr std::uintmax_t kWarningLogLimit = 1024 * 1024;

// The log's folder: $XDG_STATE_HOME/Velmon, else $HOME/.local/state/Velmon
// (a relative XDG_STATE_HOME is ignored, as the base directory rules say);
// empty when neither is known. env answers an environment variable, "" when unset.
std::string warningLogFolder(const std::function<std::string(const char*)>& env);
// The same from the process environment.
std::string warningLogFolder();

class WarningLogFile {
public:
    // report hears the one message about a log that cannot be written.
    WarningLogFile(std::string folder, std::function<void(const std::string&)> report,
                   std::uintmax_t limit = kWarningLogLimit);

    // Appends text as one line (line breaks inside become blanks).
    void append(const std::string& text);
    // The last lines, newest first, from the log and then its old file.
    [[nodiscard]] std::vector<std::string> recent(std::size_t count) const;
    [[nodiscard]] const std::string& path() const { return path_; }
    // The log could not be written and is given up for this run.
    [[nodiscard]] bool failed() const { return failed_; }

private:
    bool fail(const std::string& what, int error);
    // The log opened for appending; -1 (said) when it cannot be or is refused.
    int open();

    std::string folder_;
    std::string path_;
    std::function<void(const std::string&)> report_;
    std::uintmax_t limit_;
    bool failed_ = false;
};

// What the recorder says of a warning beside its line in the log, for what
// Velmon does beyond the desktop (a command, a push message, a mail). A
// warning that ends because its sensor gives no reading is not normal, and
// says nothing here: the lost sensor is told of on its own.
struct WarningEvent {
    enum class Kind { Warning, Normal, Acknowledged, Shelved, Critical };
    Kind kind = Kind::Warning;
    std::string name;       // as shown: "CPU Fan", "GPU edge"
    std::string id;         // stable: "cpu_fan", "amdgpu-pci-0300/temp2"
    std::string value;      // the reading as the log shows it, without its unit: "1150"
    std::optional<double> reading;
    std::string threshold;  // the same of the threshold: "2800", "4.50 and 5.50", "0.90...1.30"
    std::string unit;       // "RPM", "°C", "V"; "" for a sensor of no known kind
    std::string line;       // the log's line, without its time
};

// Turns the alarm flags, as they stand after each alert tick, into the log's
// lines: when a channel's warning began and ended, with its reading and
// threshold, and at the end its worst reading and how long it lasted.
class WarningRecorder {
public:
    using Write = std::function<void(const std::string&)>;
    using Events = std::function<void(const WarningEvent&)>;
    WarningRecorder(const Clock& clock, Write write) : clock_(clock), write_(std::move(write)) {}
    // Hears each warning's start, return to normal, acknowledgement and
    // shelving (Off for 1 hour while it stands), and a sensor that reaches
    // its driver's critical limit while in warning, once per warning.
    void setOnEvent(Events events) { events_ = std::move(events); }

    // noReading marks channels whose sensor gives no reading now: their
    // warning ends, but they are not "back to normal". Returns one text per
    // warning that ended back to normal, for a notification.
    std::vector<std::string> update(const AlarmState& alarms, const ChannelReadings& readings,
                                    const WarningThresholds& thresholds,
                                    const std::array<bool, kChannelCount>& noReading = {});
    void acknowledged(SensorChannel channel, const ChannelReadings& readings, const WarningThresholds& thresholds);
    // Velmon is switched On or Off (plain or for 1 hour): a warning's span
    // that holds time Off says how much, as nothing was watched then.
    void watching(bool on);
    // The sensors beyond the twelve, as update() does the twelve: each named
    // as the user knows it, with its ID. A warning whose sensor has no
    // reading now, or is gone from the list, ends without being normal.
    std::vector<std::string> updateExtras(const ExtraChannels& extras);
    void acknowledgedExtra(const ExtraChannel& channel);
    // Off for a span (1 hour from the tray) until the time given; nothing:
    // On again by itself at its end.
    void offUntil(std::optional<WallTime> until, std::chrono::seconds span = std::chrono::hours(1));
    // The watch this one took over from left warnings of the twelve open in
    // the log (its recent lines, newest first): they go on here without a
    // second "warning" line. One not raised again within kCarryGrace (the
    // first reading and its on-delay) ends as any other.
    void carryOver(const std::vector<std::string>& recentNewestFirst);
    static constexpr std::chrono::minutes kCarryGrace{2};

private:
    struct Open {
        bool active = false;
        Elapsed since{};  // on the clock that is never set
        Elapsed offBefore{};  // time Off before it began
        double worst = 0;      // how far past its threshold the reading went
        std::string worstText;  // that reading, as shown
        WarningEvent last;      // as it stood at the last alert tick: what a shelving says
        bool critical = false;  // its critical limit reached, and said
        bool carried = false;   // opened by the watch before this one, not yet raised here
    };
    void event(WarningEvent::Kind kind, WarningEvent e, const std::string& text) const;
    void line(const std::string& text);
    [[nodiscard]] Open begin(double worst, std::string worstText) const;
    // How long an open warning lasted and how much of it was Off.
    struct Span {
        std::chrono::seconds lasted, off;
    };
    [[nodiscard]] Span spanOf(const Open& open) const;
    [[nodiscard]] Elapsed offSoFar() const;

    Elapsed offTotal_{};              // time Off before the present stretch
    std::optional<Elapsed> offSince_;  // Off now, since then

    const Clock& clock_;
    Write write_;
    Events events_;
    std::array<Open, kChannelCount> open_{};
    struct OpenExtra {
        Open open;
        std::string what;       // "GPU edge (amdgpu-pci-0300/temp2): "
        std::string threshold;  // as it was at the start
    };
    std::map<std::string, OpenExtra> openExtras_;  // by sensor ID
};

// The last whole lines of a log's text, newest first, at most count: a last
// line without its break (left by a crash of another writer) and empty lines
// are no entries.
std::vector<std::string> lastLines(std::string_view text, std::size_t count);

// "0 RPM", "85 °C", "5.6 V": a channel's reading as the log says it.
std::string logReadingText(SensorChannel channel, const ChannelReadings& readings);
// "threshold 2800 RPM", "thresholds 4.5 V and 5.5 V".
std::string logThresholdText(SensorChannel channel, const WarningThresholds& thresholds);
// "GPU edge (amdgpu-pci-0300/temp2)": an extra sensor in the log.
std::string logExtraName(const ExtraChannel& channel);
// "CPU Fan back to normal after 2 min 10 s".
std::string backToNormalText(SensorChannel channel, std::chrono::seconds lasted);
// "2 min 10 s", "12 min 5 s (8 min 0 s of it Off)": a warning's span, and
// the time Off within it when there was any.
std::string lastedText(std::chrono::seconds lasted, std::chrono::seconds off);

}  // namespace velmon
