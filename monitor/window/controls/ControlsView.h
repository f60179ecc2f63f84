// The window's controls, and where the core's channel places stand among them.
// The core says "the reading of channel c on its page" or "the upper end of
// input 3's band"; which label, picture or marker that is, is the window's
// business, decided here once for the real window, its stand-in and the
// tests' fake. No Qt: the core's tests use it without a display.
#pragma once

#include <array>
#include <string>

#include "ChannelCatalog.h"
#include "Ports.h"

namespace velmon {

// The index is the fan (0 CPU, 1 power, 2 chassis), the gauge (0 CPU,
// 1 mainboard), the voltage input (0 … 6) or the page.
enum class Ctl {
    FanSpeedLabel,      // lblCPU, lblPower, lblChassis
    FanWarnLabel,       // lblCPUWarn, lblPowerWarn, lblChassisWarn
    FanDial,            // picCPU, picPower, picChassis
    FanCheck,           // chkCPU, chkPower, chkChassis
    FanInstLabel,       // lblCPUInst, lblPowerInst, lblChassisInst
    FanSummaryValue,    // lblSFanCPU, lblSFanPower, lblSFanChassis
    FanSummaryCaption,  // Label1, Label2, Label3
    TempLabel,          // lblTemp(i)
    TempWarnLabel,      // lblTempWarn(i)
    TempGauge,          // picCPUTmp, picMBTmp
    TempPointer,        // picCPUPtr, picMBPtr
    TempSummaryValue,   // lblSTempCPU, lblSTempMB
    VoltLabel,          // lblVa(i)
    VoltUpLabel,        // lblVaUp(i)
    VoltDnLabel,        // lblVaDn(i)
    VoltBar,            // picVa(i)
    VoltUpMarker,       // picVolUp(i)
    VoltDnMarker,       // picVolDn(i)
    VoltSummaryValue,   // lblSVa(i)
    PagePanel,          // picFan, picTemp, picVolt, picStatus (index = Page)
};

struct ControlRef {
    Ctl ctl;
    int index = 0;
    friend bool operator==(const ControlRef&, const ControlRef&) = default;
};

// The label that shows a channel's text at a place. A fan has no upper end
// and a gauge no lower one: their one threshold is the other end.
constexpr ControlRef labelOf(SensorChannel channel, Place place) {
    using K = std::array<Ctl, kChannelKinds>;
    constexpr std::array<K, 4> kLabels{{
        {Ctl::FanSpeedLabel, Ctl::TempLabel, Ctl::VoltLabel},                // Reading
        {Ctl::FanSummaryValue, Ctl::TempSummaryValue, Ctl::VoltSummaryValue},  // Summary
        {Ctl::FanWarnLabel, Ctl::TempWarnLabel, Ctl::VoltUpLabel},           // Upper
        {Ctl::FanWarnLabel, Ctl::TempWarnLabel, Ctl::VoltDnLabel},           // Lower
    }};
    return {kLabels[slot(static_cast<int>(place))][slot(static_cast<int>(kindOf(channel)))], indexOf(channel)};
}

// A fan's dial, a temperature's gauge, a voltage's bar.
constexpr ControlRef pictureOf(SensorChannel channel) {
    constexpr std::array<Ctl, kChannelKinds> kPictures{Ctl::FanDial, Ctl::TempGauge, Ctl::VoltBar};
    return {kPictures[slot(static_cast<int>(kindOf(channel)))], indexOf(channel)};
}

// What a threshold is dragged by: a gauge's pointer, a band end's marker.
// A fan's threshold has none (its spin control sets it).
constexpr ControlRef markerOf(SensorChannel channel, Place end) {
    if (kindOf(channel) == ChannelKind::Temperature) return {Ctl::TempPointer, indexOf(channel)};
    return {end == Place::Lower ? Ctl::VoltDnMarker : Ctl::VoltUpMarker, indexOf(channel)};
}

// A MainView whose places are controls: the real window and its stand-in
// implement the control primitives, and this maps the core's words onto them.
class ControlsView : public MainView {
public:
    virtual void setText(ControlRef control, const std::string& text) = 0;
    virtual void setVisible(ControlRef control, bool visible) = 0;
    [[nodiscard]] virtual bool isVisible(ControlRef control) const = 0;
    virtual void setEnabled(ControlRef control, bool enabled) = 0;
    virtual void setToolTip(ControlRef control, const std::string& text) = 0;

    void setChannelText(SensorChannel channel, Place place, const std::string& text) final {
        setText(labelOf(channel, place), text);
    }
    void setChannelTextShown(SensorChannel channel, Place place, bool shown) final {
        setVisible(labelOf(channel, place), shown);
    }
    [[nodiscard]] bool channelTextShown(SensorChannel channel, Place place) const final {
        return isVisible(labelOf(channel, place));
    }
    void setPictureShown(SensorChannel channel, bool shown) final { setVisible(pictureOf(channel), shown); }
    void setPictureTip(SensorChannel channel, const std::string& text) final { setToolTip(pictureOf(channel), text); }
    void setThresholdMovable(SensorChannel channel, Place end, bool movable) final {
        if (kindOf(channel) != ChannelKind::Fan) setEnabled(markerOf(channel, end), movable);
    }
    void setFanBoxOffered(int fan, bool offered) final {
        setVisible({Ctl::FanCheck, fan}, offered);
        setVisible({Ctl::FanInstLabel, fan}, offered);
    }
    void setPageShown(Page page, bool shown) final { setVisible({Ctl::PagePanel, static_cast<int>(page)}, shown); }
};

}  // namespace velmon
