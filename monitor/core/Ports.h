// The monitor core reaches everything outside itself through these small
// interfaces: the sensor library, the settings file, the main window's
// controls, the tray, the timers, the beeper and the message boxes. The Qt
// side implements them; the core's tests use fakes that record what happened.
// The core calls back into nothing but these; the Qt side calls the core
// through the event interfaces at the end of this file.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChannelCatalog.h"

namespace velmon {

class ExtraChannels;
struct ExtraThreshold;

// ---- Sensor library and CPU data library ----------------------------------

// The 80-byte string buffer that crosses the library boundary.
inline constexpr std::size_t kTextBuffer = 80;
using TextBuffer = std::array<char, kTextBuffer>;

enum class DmiText { MBProduct, MBManufacturer, BIOSVender, BIOSVersion, CPUName };

// Where a channel's default threshold comes from, as libzorv says.
enum class DefaultOrigin { System, Chip, Today };

// A machine default in the library's units: a fan's lower RPM, a
// temperature's upper degrees Celsius, a voltage's band in millivolts.
struct ChannelDefault {
    DefaultOrigin origin = DefaultOrigin::System;
    std::int32_t lower = 0, upper = 0;
};

// libzorv, bound by name. Readings: RPM, whole degrees Celsius, millivolts.
class SensorPort {
public:
    virtual ~SensorPort() = default;
    virtual std::int16_t read(SensorChannel channel) = 0;
    // Writes the library's answer into buffer (the library owns nothing of it).
    virtual void text(DmiText query, TextBuffer& buffer) = 0;
    virtual std::int16_t mbClock() = 0;
    // Why the library's source cannot be used (an unknown source name,
    // libsensors missing); empty when it can, and from a library that cannot tell.
    virtual std::string sourceError() { return {}; }
    // Why the source finds no chip at all (no driver under /sys/class/hwmon),
    // with what to do; empty when it finds one or cannot tell.
    virtual std::string noChipReason() { return {}; }
    // Bit i set when the source can measure channel i. A library that does
    // not say has every channel.
    virtual std::int32_t channelMask() { return kAllChannels; }
    // The machine's own default threshold of a channel, where the library
    // knows one; nothing where the system's default holds.
    virtual std::optional<ChannelDefault> channelDefault(SensorChannel) { return std::nullopt; }
    // GetSensorList's lines; nothing from a library that cannot list.
    virtual std::optional<std::string> sensorList() { return std::nullopt; }
    // SetChannelSensors with "CHANNEL = VALUE" lines: true when written;
    // message gets the path written or why nothing was.
    virtual bool saveChannelSensors(const std::string& choices, std::string& message) {
        static_cast<void>(choices);
        message = "This sensor library cannot save a choice of sensors.";
        return false;
    }
    // ReloadSensors: the library reads its configuration anew; false from one
    // that cannot.
    virtual bool reloadSensors() { return false; }
    // Bit i set when the last read of channel i failed: the 0 it gave is no
    // reading. A library that does not say never fails.
    virtual std::int32_t readFailures() { return 0; }
    // GetWatchTrouble: why channels are not read as meant, in a few words
    // each (a map line naming nothing, a value stuck at a chip's error code,
    // missing compute lines), and why the source stayed after an edit that
    // named nothing. Nothing from a library that cannot tell.
    struct WatchTrouble {
        std::array<std::string, kChannelCount> channel;
        std::string source;
    };
    virtual std::optional<WatchTrouble> watchTrouble() { return std::nullopt; }
    // The duty of a fan's drive now, 0 (off) .. 255 (full); nothing where no
    // drive is known, which is the board's case and a library's that cannot tell.
    virtual std::optional<int> fanDrive(int fan) {
        static_cast<void>(fan);
        return std::nullopt;
    }
    // True on a machine of today, where implausible samples are held and
    // alarms have an on-delay and a deadband; the board keeps its immediate rule.
    virtual bool todaysMachine() { return false; }
    // True when the readings are the simulated board's, whose thresholds and
    // sensors the user's settings keep apart from a real machine's.
    virtual bool simulated() { return false; }

    // Sensors beyond the twelve (ExtraSensors.h). GetSensorCatalog's lines;
    // nothing from a library without one.
    virtual std::optional<std::string> sensorCatalog() { return std::nullopt; }
    // ReadSensors: values[i] for sensors[i] in thousandths of its unit, or
    // INT32_MIN for a failed read; returns how many failed. A library that
    // cannot read them fails them all.
    virtual int readSensors(const std::vector<std::int32_t>& sensors, std::vector<std::int32_t>& values) {
        values.assign(sensors.size(), INT32_MIN);
        return static_cast<int>(sensors.size());
    }
    // GetSensorDrive: a catalogue fan's drive, 0 .. 255; nothing where none is known.
    virtual std::optional<int> sensorDrive(std::int32_t sensor) {
        static_cast<void>(sensor);
        return std::nullopt;
    }
};

// libzorvahd, bound by name.
class CpuDataPort {
public:
    virtual ~CpuDataPort() = default;
    virtual std::int32_t writeCpuInfoIntoRegistry() = 0;
};

// ---- Settings ----------------------------------------------------------------

// Text values of the section "ZORVMonitor" of the application "Velmon".
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual void write(const std::string& key, const std::string& value) = 0;
    // The key leaves the store: its default holds again. A store that cannot
    // remove keeps it.
    virtual void remove(const std::string& key) { static_cast<void>(key); }
    // A stored value that is not taken, said as the file's damage is said.
    virtual void note(const std::string& line) { static_cast<void>(line); }
    // The line of the file the key stands on (from 1); nothing when it is
    // not there or the store has no lines.
    virtual std::optional<std::size_t> line(const std::string& key) {
        static_cast<void>(key);
        return std::nullopt;
    }
    // The key as the file names it (a view of the store may prefix it).
    [[nodiscard]] virtual std::string storedKey(const std::string& key) const { return key; }
};

// ---- Time, sound, questions -------------------------------------------------

class Timer {
public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void simpleBeep() = 0;    // MessageBeep(0xFFFFFFFF)
    virtual void standardBeep() = 0;  // MessageBeep(0)
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Style 64: information icon, OK.
    virtual void information(const std::string& title, const std::string& text) = 0;
    // Style 36: question icon, Yes and No; true for Yes.
    virtual bool question(const std::string& title, const std::string& text) = 0;
};

// ---- Tray --------------------------------------------------------------------

// picIcon items 0, 1, 2; then the normal image with a mark: a channel not watched.
enum class TrayImage { Normal = 0, Alert = 1, Off = 2, Unwatched = 3 };

// What today's trays show beside the record's own fields: the lines under
// the tip and the temperature the icon may carry. Setting a tip clears the
// lines and the warning, so they stand only where the warning state puts them.
struct TrayReadout {
    std::string detail;    // one line per channel in warning, with its reading; UTF-8
    std::string digits;    // "47", "104", "--"; empty: the record's image alone
    bool warning = false;  // the digits are drawn as a warning
    bool operator==(const TrayReadout&) const = default;
};

struct TrayIconRecord {
    std::uint32_t cbSize = 88;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 1;
    std::uint32_t uFlags = 7;
    std::uint32_t uCallbackMessage = 512;
    TrayImage hIcon = TrayImage::Normal;
    std::array<char, 64> szTip{};  // text, a NUL, then blanks to the end
    TrayReadout readout;
};

class TrayPort {
public:
    virtual ~TrayPort() = default;
    virtual void add(const TrayIconRecord& record) = 0;     // NIM_ADD
    virtual void modify(const TrayIconRecord& record) = 0;  // NIM_MODIFY
    virtual void remove(const TrayIconRecord& record) = 0;  // NIM_DELETE
    // Shows the popup menu ("On", "Off", "-", "Exit") at the pointer and
    // returns when it has closed; a chosen command has run by then.
    virtual void popupMenu() = 0;
    // The check marks of "On" and "Off".
    virtual void setMenuChecks(bool on, bool off) = 0;
};

// ---- The main window frmStart --------------------------------------------------

// picFan, picTemp, picVolt, picStatus; then the page of the sensors beyond the twelve.
enum class Page { Fan = 0, Temp = 1, Volt = 2, Status = 3, Sensors = 4 };
inline constexpr int kPages = static_cast<int>(Page::Sensors) + 1;  // one past the last

// Where a channel's text stands: its reading on its own page and on the
// Summary page, and the ends of its threshold. A fan's threshold is its lower
// end, a temperature's its upper; a voltage has both.
enum class Place { Reading = 0, Summary = 1, Upper = 2, Lower = 3 };

class MainView {
public:
    virtual ~MainView() = default;

    // What the core publishes is said of channels and pages; which controls
    // show it is the window's to decide.
    virtual void setChannelText(SensorChannel channel, Place place, const std::string& text) = 0;
    // A blinking text is hidden and shown again.
    virtual void setChannelTextShown(SensorChannel channel, Place place, bool shown) = 0;
    [[nodiscard]] virtual bool channelTextShown(SensorChannel channel, Place place) const = 0;
    // A fan's dial or a temperature's gauge, and its tooltip.
    virtual void setPictureShown(SensorChannel channel, bool shown) = 0;
    virtual void setPictureTip(SensorChannel channel, const std::string& text) = 0;
    // Whether a threshold's end can be dragged: off while another drag holds it.
    virtual void setThresholdMovable(SensorChannel channel, Place end, bool movable) = 0;
    // The box that says a fan is not installed, with its caption.
    virtual void setFanBoxOffered(int fan, bool offered) = 0;
    virtual void setPageShown(Page page, bool shown) = 0;
    // Sets a fan check box without running any handler: the core runs the
    // click handling itself exactly when the state changes.
    virtual void setChecked(int fan, bool checked) = 0;
    // The channels watched changed while running: the pages laid out anew for
    // the fans fitted (CPU, power, chassis; 0 = not) and the channels present.
    virtual void showChannels(const std::array<int, 3>& fans, const std::array<bool, kChannelCount>& present) {
        static_cast<void>(fans);
        static_cast<void>(present);
    }

    // The page drawings. Each paints into its picture's own image and sets the
    // captions and marker or pointer positions its procedure owns.
    virtual void drawFanDial(int fan, int threshold, int speed) = 0;   // DrawFanDial
    virtual void drawFanNeedle(int fan, int speed) = 0;                // DrawFanNeedle
    virtual void drawFanZone(int fan, int threshold) = 0;              // UpDownFan_Change step 4
    virtual void clearFanDial(int fan) = 0;                            // back to the dial's background
    virtual void drawTemperatureGauge(int gauge, int current, int threshold, int base) = 0;
    virtual void drawVoltageBar(int input, int base, float upper, float lower, float value) = 0;
    // A machine's own scales, set before the drawings that use them: the RPM
    // at a dial's end, the degrees per step of a thermometer.
    virtual void setFanScale(int fan, int fullScale) {
        (void)fan;
        (void)fullScale;
    }
    virtual void setTemperatureStep(int gauge, int degreesPerStep) {
        (void)gauge;
        (void)degreesPerStep;
    }
    // A sensor with no reading: its needle, mercury or tick shows no value
    // until the next drawing with a reading.
    virtual void showLost(SensorChannel channel) { (void)channel; }
    // The alarmed channel's steady mark on its page and its Summary row, on
    // while its alarm flag is set; the blinking labels alone are easy to miss.
    virtual void setAlarmMark(SensorChannel channel, bool on) {
        (void)channel;
        (void)on;
    }

    // The window itself.
    [[nodiscard]] virtual bool isWindowVisible() const = 0;
    virtual void showWindow() = 0;  // non-modal
    virtual void hideWindow() = 0;
    virtual void setTopmost(bool topmost) = 0;

    // The sensors beyond the twelve (ExtraSensors.h) changed: channel's state,
    // or, for -1, the list itself. The page that shows them reads extras,
    // which stays valid as long as the monitor.
    virtual void extrasChanged(const ExtraChannels& extras, int channel) {
        static_cast<void>(extras);
        static_cast<void>(channel);
    }
};

// frmLogo as the tray and startup see it.
class LogoView {
public:
    virtual ~LogoView() = default;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void show() = 0;    // non-modal; its load pauses both timers
    virtual void unload() = 0;  // no effect when not loaded; runs its closing steps
};

// What startup learns from the machine and the process.
class Environment {
public:
    virtual ~Environment() = default;
    // True when another Velmon holds the instance lock (this process then ends).
    virtual bool anotherInstanceRunning() = 0;
    // The screen's horizontal logical dots per inch.
    [[nodiscard]] virtual double logicalDpiX() const = 0;
    // The program's own directory (MBFAN.INI lives there).
    [[nodiscard]] virtual std::string programDirectory() const = 0;
    // Ends the program with this status after the current handler.
    virtual void quit(int status) = 0;
};

// ---- Events the Qt side delivers to the core ---------------------------------

// What a page needs of the core to turn a threshold drag's pointer rows into
// values (ThresholdDrag.h): the scale the threshold is drawn on, its ends now
// and which end a drag holds. A gauge's threshold is its upper end.
struct ThresholdScale {
    bool watched = false;
    bool draggingUpper = false, draggingLower = false;
    int base = 0;            // the scale's first value: a gauge's degrees, a bar's volts
    int degreesPerStep = 1;  // a gauge's
    float upper = 0, lower = 0;
};

// frmStart's handlers that change monitor state. Pixel work (pressed images,
// window moves, a drag's rows) stays in the window; these are the rules behind it.
// A button held, a move or a drag holds nothing of the watch: polling goes on
// meanwhile, and a drag's end is judged by the threshold it has set.
class MainWindowEvents {
public:
    virtual ~MainWindowEvents() = default;
    virtual void tmrMonitorTick() = 0;
    virtual void tmrWarnTick() = 0;
    virtual void fanCheckClicked(int fan, bool checked) = 0;       // chkCPU_Click …
    virtual void fanSpinChanged(int fan, bool up) = 0;             // UpDownFan click + _Change
    virtual void formActivated() = 0;                              // Form_Activate
    virtual void pageButtonPressed(int button) = 0;                // lblBtn_MouseDown page switch
    virtual void windowClosedByOval() = 0;                         // Close oval released
    // A threshold drag, in values: an end of a channel's threshold taken (a
    // gauge's pointer, a band's marker), set to a value while held, and the
    // pointer passing over a bar, which judges its channel again. The page
    // asks thresholdScale for what its arithmetic needs.
    virtual void thresholdDragStarted(SensorChannel channel, Place end) = 0;
    virtual void thresholdDragged(SensorChannel channel, Place end, float value) = 0;
    virtual void thresholdBarPassed(SensorChannel channel) = 0;   // picVa_MouseMove
    [[nodiscard]] virtual ThresholdScale thresholdScale(SensorChannel channel) const = 0;
    virtual void temperatureGaugeReleased(int gauge) = 0;
    virtual void temperaturePageReleased() = 0;                    // picTemp_MouseUp
    virtual void voltageBarReleased() = 0;                         // picVa_MouseUp
    virtual void voltageMarkerReleased(bool overUpper) = 0;        // picVolUp/Dn_MouseUp
    virtual void voltagePageReleased() = 0;                        // picVolt/picVoltWord_MouseUp
    virtual void backgroundReleased() = 0;                         // Form_MouseUp
    // A threshold of a sensor beyond the twelve set on its page (the page
    // owns the pixels; the core takes the value).
    virtual void extraThresholdChanged(int channel, const ExtraThreshold& threshold) {
        static_cast<void>(channel);
        static_cast<void>(threshold);
    }
};

// frmTaskbar's handlers.
class TaskbarEvents {
public:
    virtual ~TaskbarEvents() = default;
    virtual void trayMessage(std::uint32_t message) = 0;  // 513 left down, 516 right down, …
    virtual void menuOn() = 0;
    virtual void menuOff() = 0;
    virtual void menuExit() = 0;
    virtual void menuOffForHour() {}
    virtual void menuAcknowledge() {}
    // "Show Monitor": the main window, as the left click opens it.
    virtual void menuShowMonitor() {}
    virtual void queryUnload() = 0;  // the session ends: remove the icon (and save)
};

}  // namespace velmon
