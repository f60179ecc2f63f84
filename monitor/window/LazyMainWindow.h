// The main window as the program holds it: built when it is first shown (or
// a dialog needs it as parent), so that a Velmon left in the tray never loads
// the panel's fonts and pictures. Until then it keeps, for each control and
// drawing, the last thing the core asked, and hands that over in the order
// asked when the window is built. Each call sets its control's state whole
// (a text, a visibility, a dial drawn from its values), so the last call per
// control in that order leaves the window as every call would have.
#pragma once

#include "MainWindow.h"

#include "MonitorState.h"
#include "Ports.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace velmon::window {

class LazyMainWindow final : public ControlsView {
public:
    LazyMainWindow();
    ~LazyMainWindow() override;
    LazyMainWindow(const LazyMainWindow&) = delete;
    LazyMainWindow& operator=(const LazyMainWindow&) = delete;

    void setEvents(MainWindowEvents* events);
    void setDialogLauncher(DialogLauncher* launcher);
    void layOut(const std::array<int, 3>& fanConfiguration, double dpiFactor);
    void showPresence(const ChannelPresence& presence);

    // The window, built now if it was not yet.
    MainWindow& window();

    // While held says so (a modal dialog waits for its answer), showWindow
    // only notes that the window was asked for; showHeldWindow shows it then,
    // once. Hiding forgets the request.
    void setShowHeld(std::function<bool()> held) { showHeld_ = std::move(held); }
    void showHeldWindow();
    [[nodiscard]] bool built() const { return window_ != nullptr; }

    // Once asked to keep them, the text the core last set on each control,
    // built or not (the end-to-end tests' dump).
    void keepTexts() { keepTexts_ = true; }
    [[nodiscard]] const std::string* textSet(ControlRef control) const;

    // The controls (ControlsView) and the drawings (MainView)
    void setText(ControlRef control, const std::string& text) override;
    void setVisible(ControlRef control, bool visible) override;
    [[nodiscard]] bool isVisible(ControlRef control) const override;
    void setEnabled(ControlRef control, bool enabled) override;
    void setToolTip(ControlRef control, const std::string& text) override;
    void setChecked(int fan, bool checked) override;
    void showChannels(const std::array<int, 3>& fans, const std::array<bool, kChannelCount>& present) override;
    void drawFanDial(int fan, int threshold, int speed) override;
    void drawFanNeedle(int fan, int speed) override;
    void drawFanZone(int fan, int threshold) override;
    void clearFanDial(int fan) override;
    void drawTemperatureGauge(int gauge, int current, int threshold, int base) override;
    void drawVoltageBar(int input, int base, float upper, float lower, float value) override;
    void setFanScale(int fan, int fullScale) override;
    void setTemperatureStep(int gauge, int degreesPerStep) override;
    void showLost(SensorChannel channel) override;
    void setAlarmMark(SensorChannel channel, bool on) override;
    [[nodiscard]] bool isWindowVisible() const override;
    void showWindow() override;
    void hideWindow() override;
    void setTopmost(bool topmost) override;
    void extrasChanged(const ExtraChannels& extras, int channel) override;

private:
    enum class Op : std::uint8_t {
        LayOut,
        Presence,
        Channels,
        Text,
        Visible,
        Enabled,
        ToolTip,
        Checked,
        FanScale,
        TempStep,
        FanDial,
        FanNeedle,
        FanZone,
        ClearFanDial,
        Gauge,
        Bar,
        Lost,
        AlarmMark,
        Topmost,
        Extras,
    };
    // What one call asked, by the control or drawing it sets.
    struct Call {
        std::uint64_t order = 0;
        std::array<int, 4> n{};
        std::array<float, 3> f{};
        double dpi = 1.0;
        bool on = false;
        std::string text;
        std::array<bool, kChannelCount> present{};
    };
    using Key = std::tuple<Op, int, int>;

    Call& record(Op op, int a = 0, int b = 0);
    void replay(MainWindow& window) const;

    std::unique_ptr<MainWindow> window_;
    std::function<bool()> showHeld_;
    bool showAsked_ = false;
    MainWindowEvents* events_ = nullptr;
    DialogLauncher* launcher_ = nullptr;
    std::map<Key, Call> calls_;
    std::uint64_t order_ = 0;
    const ExtraChannels* extras_ = nullptr;
    bool keepTexts_ = false;
    std::map<std::pair<Ctl, int>, std::string> textsSet_;
};

}  // namespace velmon::window
