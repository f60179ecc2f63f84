// A threshold dragged on the Temperature or Voltage page: the pointer rows the
// page sees become thresholds here, and the core hears values. It keeps the
// row each drag was grabbed at and asks the core the rest (the scale, the
// band's other end, which end is held). No Qt: the core's tests drive it as
// the pages do.
#pragma once

#include <array>
#include <cstdint>

#include "ChannelCatalog.h"
#include "Ports.h"

namespace velmon {

// The pointer rows of the pages' threshold pictures, as the pages deliver them.
class ThresholdPointer {
public:
    virtual ~ThresholdPointer() = default;
    virtual void temperaturePointerPressed(int gauge, double y) = 0;       // picCPUPtr/picMBPtr_MouseDown
    virtual void temperatureGaugeMoved(int gauge, double y) = 0;           // picCPUTmp/picMBTmp_MouseMove
    virtual void voltageMarkerPressed(int input, bool upper, double y) = 0;  // picVolUp/Dn_MouseDown
    virtual void voltageBarMoved(int input, double y) = 0;                 // picVa_MouseMove
};

class ThresholdDrag final : public ThresholdPointer {
public:
    explicit ThresholdDrag(MainWindowEvents* core = nullptr) : core_(core) {}
    void setCore(MainWindowEvents* core) { core_ = core; }

    void temperaturePointerPressed(int gauge, double y) override;
    void temperatureGaugeMoved(int gauge, double y) override;
    void voltageMarkerPressed(int input, bool upper, double y) override;
    void voltageBarMoved(int input, double y) override;

private:
    MainWindowEvents* core_;
    std::int16_t tempGrabY_ = 0;  // TempGrabY: one for both gauges
    std::array<std::int16_t, kVoltCount> voltGrabY_{};
};

}  // namespace velmon
