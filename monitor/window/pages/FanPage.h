// The Fan page: a dial per fitted fan with its speed, its threshold and spin
// arrows, and the box that says a stopped fan is not there.
#pragma once

#include "AlarmMarks.h"
#include "Controls.h"
#include "PageParts.h"
#include "PictureBox.h"

#include <QCheckBox>

#include <array>
#include <optional>
#include <utility>

namespace velmon::window {

class FanPage : public KindPage<ChannelKind::Fan> {
public:
    FanPage(PictureBox* panel, PageHooks& hooks, ControlTable& controls);

    // Dials side by side for the fitted fans (0 = not fitted); the others and
    // what belongs to them stay hidden. Without a fan the page says so.
    void layOut(const std::array<int, 3>& fanConfiguration, bool dense) override;
    // Controls placed in device-independent units keep their pixel positions.
    void placeForDensity() override;

    void setChecked(int fan, bool checked);
    // The RPM at the dial's end for the drawings that follow.
    void setScale(int fan, int fullScale);
    // No reading: the needle goes until the next needle or dial.
    void drawLost(int fan) override;
    void drawDial(int fan, int threshold, int speed);
    void drawNeedle(int fan, int speed);
    void drawZone(int fan, int threshold);
    void clearDial(int fan);
    // The steady red frame around the dial of a fan in warning.
    void setMark(int fan, bool on) override;
    [[nodiscard]] QWidget* mark(int fan) const override;

    [[nodiscard]] QWidget* spin(int fan) const;
    [[nodiscard]] QWidget* noFanNote() const { return noFan_; }

private:
    // What a dial shows since it was last cleared: the dial drawn whole, the
    // zone and the needle drawn over it since, the latest of each.
    struct DialDrawn {
        std::optional<std::pair<int, int>> dial;  // threshold, speed
        std::optional<int> zone, needle;
        bool lost = false;
        int fullScale = 10000;
    };
    static PictureBox::Drawing drawing(const DialDrawn& drawn);
    PictureBox* dial(int fan) const;

    std::array<PictureBox*, 3> dials_{};
    std::array<DialDrawn, 3> drawn_{};
    std::array<int, 3> fullScale_{10000, 10000, 10000};
    std::array<TextLabel*, 3> speed_{}, warn_{}, inst_{};
    std::array<SpinArrows*, 3> spins_{};
    std::array<QCheckBox*, 3> checks_{};
    std::array<AlarmFrame*, 3> marks_{};
    TextLabel* noFan_ = nullptr;
};

}  // namespace velmon::window
