// Fakes for the window tests: the core's events as a call log, a window mover
// that only records, and a dialog launcher that notes what it was asked.
#pragma once

#include "ExtraSensors.h"
#include "MainWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace velmon::test {

// A mouse event sent straight to w, at a point of its own.
inline void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = w->mapToGlobal(QPointF(local));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The core's events and, when the window is told to send them here, the
// threshold pictures' pointer rows.
class RecordingEvents final : public MainWindowEvents, public ThresholdPointer {
public:
    std::vector<std::string> calls;
    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    void clear() { calls.clear(); }

    void tmrMonitorTick() override { log("tmrMonitorTick"); }
    void tmrWarnTick() override { log("tmrWarnTick"); }
    void fanCheckClicked(int fan, bool checked) override { log("fanCheckClicked", fan, checked); }
    void fanSpinChanged(int fan, bool up) override { log("fanSpinChanged", fan, up); }
    void formActivated() override { log("formActivated"); }
    void pageButtonPressed(int button) override { log("pageButtonPressed", button); }
    void windowClosedByOval() override { log("windowClosedByOval"); }
    void temperaturePointerPressed(int gauge, double y) override { log("temperaturePointerPressed", gauge, int(y)); }
    void temperatureGaugeMoved(int gauge, double y) override { log("temperatureGaugeMoved", gauge, int(y)); }
    void temperatureGaugeReleased(int gauge) override { log("temperatureGaugeReleased", gauge); }
    void temperaturePageReleased() override { log("temperaturePageReleased"); }
    void voltageMarkerPressed(int input, bool upper, double y) override {
        log("voltageMarkerPressed", input, upper, int(y));
    }
    void voltageBarMoved(int input, double y) override { log("voltageBarMoved", input, int(y)); }
    void thresholdDragStarted(SensorChannel channel, Place end) override { log("thresholdDragStarted", channel, end); }
    // Values in hundredths, as the extras' thresholds.
    void thresholdDragged(SensorChannel channel, Place end, float value) override {
        log("thresholdDragged", channel, end, std::lround(value * 100));
    }
    void thresholdBarPassed(SensorChannel channel) override { log("thresholdBarPassed", channel); }
    [[nodiscard]] ThresholdScale thresholdScale(SensorChannel) const override { return scale; }
    // What the core answers a drag's question.
    ThresholdScale scale;
    void voltageBarReleased() override { log("voltageBarReleased"); }
    void voltageMarkerReleased(bool overUpper) override { log("voltageMarkerReleased", overUpper); }
    void voltagePageReleased() override { log("voltagePageReleased"); }
    void backgroundReleased() override { log("backgroundReleased"); }
    // Thresholds in hundredths, so 84.85 reads as 8485.
    void extraThresholdChanged(int channel, const ExtraThreshold& t) override {
        log("extraThresholdChanged", channel, std::lround(t.lower * 100), std::lround(t.upper * 100));
        if (answerExtraThreshold) answerExtraThreshold(channel);
    }
    // What a core does in answer, from inside the call.
    std::function<void(int channel)> answerExtraThreshold;

private:
    template <typename... A>
    void log(const char* name, A... args) {
        std::string s = name;
        ((s += " " + std::to_string(static_cast<int>(args))), ...);
        calls.push_back(s);
    }
};

class RecordingMover final : public window::WindowMover {
public:
    int moves = 0;
    std::function<void()> ended;
    void beginMove(QWidget&, QPoint, std::function<void()> done) override {
        ++moves;
        ended = std::move(done);
    }
};

class RecordingLauncher final : public window::DialogLauncher {
public:
    explicit RecordingLauncher(window::MainWindow&) {}
    std::vector<std::string> opened;
    void showSettings() override { opened.emplace_back("settings"); }
    void showSystemInfo() override { opened.emplace_back("system"); }
    std::vector<SensorChannel> histories;
    void showHistory(SensorChannel channel) override { histories.push_back(channel); }
    std::vector<std::string> extraHistories;
    void showExtraHistory(const std::string& id) override { extraHistories.push_back(id); }
};

}  // namespace velmon::test
