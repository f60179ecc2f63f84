// The Temperature page: a gauge for the CPU and one for the mainboard, each
// with its scale, its reading, its threshold and the pointer that drags it.
#pragma once

#include "AlarmMarks.h"
#include "Controls.h"
#include "MonitorState.h"
#include "PageParts.h"
#include "PictureBox.h"

#include <array>

namespace velmon::window {

class TemperaturePage : public KindPage<ChannelKind::Temperature> {
public:
    TemperaturePage(PictureBox* panel, PageHooks& hooks, ControlTable& controls);

    // Controls placed in device-independent units keep their pixel positions.
    void placeForDensity() override;
    // A sensor the machine lacks: its gauge says so and has no pointer, scale or threshold.
    void showPresence(const ChannelPresence& presence) override;
    void draw(int gauge, int current, int threshold, int base);
    // Degrees per step of the scale for the drawings that follow (1 or 2).
    void setStep(int gauge, int degreesPerStep);
    // No reading: the column unlit until the next drawing.
    void drawLost(int gauge) override;
    // The steady red frame around the gauge of a temperature in warning.
    void setMark(int gauge, bool on) override;
    [[nodiscard]] QWidget* mark(int gauge) const override;

    [[nodiscard]] QWidget* degreeLegend(int gauge) const;
    [[nodiscard]] QWidget* scaleLabel(int gauge, int k) const;

private:
    std::array<PictureBox*, 2> gauges_{}, pointers_{}, degrees_{};
    std::array<TextLabel*, 2> reading_{}, warn_{};
    std::array<std::array<TextLabel*, 6>, 2> scale_{};
    std::array<AlarmFrame*, 2> marks_{};
    std::array<int, 2> step_{1, 1};
    struct Drawn {
        int base = 0, current = 0, threshold = 0;  // in steps of the scale
    };
    std::array<Drawn, 2> drawn_{};
};

}  // namespace velmon::window
