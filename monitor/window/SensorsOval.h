// The fourth oval key, "Sensors", left of System in a longer groove: the way to
// the page of the sensors beyond the twelve. It is shown only on a machine
// that has such sensors; elsewhere the panel is the artwork alone.
#pragma once

#include <QWidget>

#include <functional>

namespace velmon::window {

class SensorsOval : public QWidget {
public:
    // Where the oval stands on the window, and the System oval it keeps clear of.
    static constexpr QRect kOval{298, 317, 58, 39};
    static constexpr QRect kSystemOval{372, 317, 58, 39};

    explicit SensorsOval(QWidget* window);

    // Drawn pressed while its page is on show, as the page keys are.
    void setHeld(bool held);
    [[nodiscard]] bool isHeld() const { return held_; }
    [[nodiscard]] bool isDrawnDown() const { return held_ || pressed_; }

    std::function<void()> onPress, onRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A double click is a press again, as QWidget hands it on.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] bool insideOval(QPointF pos) const;
    void setPressed(bool pressed);
    bool held_ = false;
    bool pressed_ = false;
};

}  // namespace velmon::window
