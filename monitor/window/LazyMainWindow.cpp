/*
 * Records each call the core makes on the controls and drawings while the MainWindow does not
 * exist yet, and forwards calls straight to it once it does. Every setter first checks window_.
 * Before the build it stores the call in calls_, keyed by operation and control, so a repeated
 * call overwrites its entry and becomes the newest. window() builds the window, gives it the
 * events and launcher kept so far, replays the entries oldest first and then empties the record.
 * Of the other methods here, only showWindow calls window(); hiding and visibility queries never
 * build anything.
 */
#include "LazyMainWindow.h"

#include <algorithm>
#include <vector>

namespace velmon::window {

LazyMainWindow::LazyMainWindow() = default;
LazyMainWindow::~LazyMainWindow() = default;

// Kept so window() can hand it to a window built later; a window that already exists takes it at
// once.
void LazyMainWindow::setEvents(MainWindowEvents* events) {
    events_ = events;
    if (window_) window_->setEvents(events);
}

void LazyMainWindow::setDialogLauncher(DialogLauncher* launcher) {
    launcher_ = launcher;
    if (window_) window_->setDialogLauncher(launcher);
}

MainWindow& LazyMainWindow::window() {
    if (!window_) {
        // The new window gets the events and the launcher, then the replay, and only then becomes
        // window_.
        auto window = std::make_unique<MainWindow>();
        window->setEvents(events_);
        window->setDialogLauncher(launcher_);
        replay(*window);
        window_ = std::move(window);
        // From here on every call goes straight to the window.
        calls_.clear();
    }
    return *window_;
}

LazyMainWindow::Call& LazyMainWindow::record(Op op, int a, int b) {
    // operator[] creates the entry on first use and returns the existing one afterwards, so only
    // the last call per key survives; fields a caller does not set keep what an earlier call left.
    // Example: setText(A,"x") gets order 1, setVisible(A,false) 2, and setText(A,"y") reuses A's
    // Text entry with order 3, so the replay hides A and then writes "y".
    Call& call = calls_[{op, a, b}];
    // Pre-incremented, so the first call gets 1 and no two entries share an order.
    call.order = ++order_;
    return call;
}

void LazyMainWindow::replay(MainWindow& w) const {
    // calls_ is sorted by key, not by time, so pointers to its entries are gathered and sorted by
    // order; the replay then follows each entry's last call.
    std::vector<std::pair<const Key*, const Call*>> inOrder;
    inOrder.reserve(calls_.size());
    for (const auto& [key, call] : calls_) inOrder.emplace_back(&key, &call);
    std::sort(inOrder.begin(), inOrder.end(), [](const auto& l, const auto& r) { return l.second->order < r.second->order; });
    for (const auto& [key, call] : inOrder) {
        const auto [op, a, b] = *key;
        const Call& c = *call;
        // Only the control ops read this; for the others a is a fan, gauge, input or channel
        // number, or zero.
        const ControlRef control{static_cast<Ctl>(a), b};
        switch (op) {
            case Op::LayOut: w.layOut({c.n[0], c.n[1], c.n[2]}, c.dpi); break;
            case Op::Presence: w.showPresence(ChannelPresence{c.present}); break;
            case Op::Channels: w.showChannels({c.n[0], c.n[1], c.n[2]}, c.present); break;
            case Op::Text: w.setText(control, c.text); break;
            case Op::Visible: w.setVisible(control, c.on); break;
            case Op::Enabled: w.setEnabled(control, c.on); break;
            case Op::ToolTip: w.setToolTip(control, c.text); break;
            case Op::Checked: w.setChecked(a, c.on); break;
            case Op::FanScale: w.setFanScale(a, c.n[0]); break;
            case Op::TempStep: w.setTemperatureStep(a, c.n[0]); break;
            case Op::FanDial: w.drawFanDial(a, c.n[0], c.n[1]); break;
            case Op::FanNeedle: w.drawFanNeedle(a, c.n[0]); break;
            case Op::FanZone: w.drawFanZone(a, c.n[0]); break;
            case Op::ClearFanDial: w.clearFanDial(a); break;
            case Op::Gauge: w.drawTemperatureGauge(a, c.n[0], c.n[1], c.n[2]); break;
            case Op::Bar: w.drawVoltageBar(a, c.n[0], c.f[0], c.f[1], c.f[2]); break;
            case Op::Lost: w.showLost(static_cast<SensorChannel>(a)); break;
            case Op::AlarmMark: w.setAlarmMark(static_cast<SensorChannel>(a), c.on); break;
            case Op::Topmost: w.setTopmost(c.on); break;
            // The page reads the sensors' state as it is now: the list whole.
            case Op::Extras:
                // extras_ holds only the address of the last list handed over, so that list has to
                // be alive when the window is built; the channel passed back then is not kept.
                if (extras_) w.extrasChanged(*extras_, -1);
                break;
        }
    }
}

const std::string* LazyMainWindow::textSet(ControlRef control) const {
    // Null when no text was set on that control while keepTexts was on.
    const auto it = textsSet_.find({control.ctl, control.index});
    return it == textsSet_.end() ? nullptr : &it->second;
}

void LazyMainWindow::layOut(const std::array<int, 3>& fanConfiguration, double dpiFactor) {
    if (window_) return window_->layOut(fanConfiguration, dpiFactor);
    Call& c = record(Op::LayOut);
    // The fourth slot is unused by LayOut.
    c.n = {fanConfiguration[0], fanConfiguration[1], fanConfiguration[2], 0};
    c.dpi = dpiFactor;
}

void LazyMainWindow::showPresence(const ChannelPresence& presence) {
    if (window_) return window_->showPresence(presence);
    record(Op::Presence).present = presence.flags;
}

void LazyMainWindow::showChannels(const std::array<int, 3>& fans, const std::array<bool, kChannelCount>& present) {
    if (window_) return window_->showChannels(fans, present);
    Call& c = record(Op::Channels);
    c.n = {fans[0], fans[1], fans[2], 0};
    c.present = present;
}

void LazyMainWindow::setText(ControlRef control, const std::string& text) {
    // Kept before the built check, so the dump sees the text whether or not the window exists.
    if (keepTexts_) textsSet_[{control.ctl, control.index}] = text;
    if (window_) return window_->setText(control, text);
    record(Op::Text, static_cast<int>(control.ctl), control.index).text = text;
}

void LazyMainWindow::setVisible(ControlRef control, bool visible) {
    if (window_) return window_->setVisible(control, visible);
    record(Op::Visible, static_cast<int>(control.ctl), control.index).on = visible;
}

bool LazyMainWindow::isVisible(ControlRef control) const {
    if (window_) return window_->isVisible(control);
    // Only the blinking labels are asked, and they stand until first hidden.
    const auto it = calls_.find({Op::Visible, static_cast<int>(control.ctl), control.index});
    // A Visible entry holds the last visibility asked; a control with no entry counts as visible.
    return it == calls_.end() || it->second.on;
}

void LazyMainWindow::setEnabled(ControlRef control, bool enabled) {
    if (window_) return window_->setEnabled(control, enabled);
    record(Op::Enabled, static_cast<int>(control.ctl), control.index).on = enabled;
}

void LazyMainWindow::setToolTip(ControlRef control, const std::string& text) {
    if (window_) return window_->setToolTip(control, text);
    record(Op::ToolTip, static_cast<int>(control.ctl), control.index).text = text;
}

void LazyMainWindow::setChecked(int fan, bool checked) {
    if (window_) return window_->setChecked(fan, checked);
    record(Op::Checked, fan).on = checked;
}

void LazyMainWindow::setFanScale(int fan, int fullScale) {
    if (window_) return window_->setFanScale(fan, fullScale);
    record(Op::FanScale, fan).n[0] = fullScale;
}

void LazyMainWindow::setTemperatureStep(int gauge, int degreesPerStep) {
    if (window_) return window_->setTemperatureStep(gauge, degreesPerStep);
    record(Op::TempStep, gauge).n[0] = degreesPerStep;
}

void LazyMainWindow::drawFanDial(int fan, int threshold, int speed) {
    if (window_) return window_->drawFanDial(fan, threshold, speed);
    Call& c = record(Op::FanDial, fan);
    c.n[0] = threshold;
    c.n[1] = speed;
}

void LazyMainWindow::drawFanNeedle(int fan, int speed) {
    if (window_) return window_->drawFanNeedle(fan, speed);
    record(Op::FanNeedle, fan).n[0] = speed;
}

void LazyMainWindow::drawFanZone(int fan, int threshold) {
    if (window_) return window_->drawFanZone(fan, threshold);
    record(Op::FanZone, fan).n[0] = threshold;
}

void LazyMainWindow::clearFanDial(int fan) {
    if (window_) return window_->clearFanDial(fan);
    record(Op::ClearFanDial, fan);
}

void LazyMainWindow::drawTemperatureGauge(int gauge, int current, int threshold, int base) {
    if (window_) return window_->drawTemperatureGauge(gauge, current, threshold, base);
    Call& c = record(Op::Gauge, gauge);
    c.n = {current, threshold, base, 0};
}

void LazyMainWindow::drawVoltageBar(int input, int base, float upper, float lower, float value) {
    if (window_) return window_->drawVoltageBar(input, base, upper, lower, value);
    Call& c = record(Op::Bar, input);
    c.n[0] = base;
    c.f = {upper, lower, value};
}

void LazyMainWindow::showLost(SensorChannel channel) {
    if (window_) return window_->showLost(channel);
    record(Op::Lost, static_cast<int>(channel));
}

void LazyMainWindow::setAlarmMark(SensorChannel channel, bool on) {
    if (window_) return window_->setAlarmMark(channel, on);
    record(Op::AlarmMark, static_cast<int>(channel)).on = on;
}

// False until the window is built, and asking does not build it.
bool LazyMainWindow::isWindowVisible() const { return window_ && window_->isWindowVisible(); }

void LazyMainWindow::showWindow() {
    // While held, nothing is built; the request is only noted.
    if (showHeld_ && showHeld_()) {
        showAsked_ = true;
        return;
    }
    showAsked_ = false;
    // The first unheld show is what builds the window.
    window().showWindow();
}

void LazyMainWindow::showHeldWindow() {
    // showWindow clears showAsked_ unless the hold still stands, so a noted request shows the
    // window once.
    if (showAsked_) showWindow();
}

void LazyMainWindow::hideWindow() {
    showAsked_ = false;
    // Hiding never builds the window.
    if (window_) window_->hideWindow();
}

void LazyMainWindow::setTopmost(bool topmost) {
    if (window_) return window_->setTopmost(topmost);
    record(Op::Topmost).on = topmost;
}

void LazyMainWindow::extrasChanged(const ExtraChannels& extras, int channel) {
    if (window_) return window_->extrasChanged(extras, channel);
    // Before the build the channel argument is dropped; the replay redraws the whole list.
    extras_ = &extras;
    record(Op::Extras);
}

}  // namespace velmon::window
