// The Voltage page: a bar per input with its scale, its reading, its upper
// and lower thresholds and the two markers that drag them. Input 1 has a bar
// that is never shown.
#pragma once

#include "AlarmMarks.h"
#include "Controls.h"
#include "MonitorState.h"
#include "PageParts.h"
#include "PictureBox.h"

#include <array>

namespace velmon::window {

class VoltagePage : public KindPage<ChannelKind::Voltage> {
public:
    VoltagePage(PictureBox* panel, PageHooks& hooks, ControlTable& controls);

    // Controls placed in device-independent units keep their pixel positions.
    void placeForDensity() override;
    // An input the machine does not measure: an unlit bar without numbers,
    // markers or threshold fields, after the bars of the inputs it has.
    void showPresence(const ChannelPresence& presence) override;
    void draw(int input, int base, float upper, float lower, float value);
    // No reading: the bar without its tick until the next drawing.
    void drawLost(int input) override;
    // The steady red frame along the edge of the bar of an input in warning.
    void setMark(int input, bool on) override;
    [[nodiscard]] QWidget* mark(int input) const override;

    [[nodiscard]] QWidget* title() const { return title_; }
    [[nodiscard]] QWidget* scaleLabel(int input, int k) const;

private:
    PictureBox* title_ = nullptr;
    std::array<PictureBox*, kVoltCount> bars_{}, upMarkers_{}, dnMarkers_{};
    std::array<TextLabel*, kVoltCount> reading_{}, up_{}, dn_{};
    std::array<std::array<TextLabel*, 5>, kVoltCount> scale_{};
    std::array<AlarmFrame*, kVoltCount> marks_{};
    struct Drawn {
        int base = 0;
        float upper = 0, lower = 0;
    };
    std::array<Drawn, kVoltCount> drawn_{};
};

}  // namespace velmon::window
