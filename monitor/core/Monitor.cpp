/*
 * Runs the monitor's polling cycle and handles its user input: fan check boxes, threshold spin
 * controls, page buttons and closing the window. On each timer tick, every sensor group whose
 * interval has passed is read. Each read passes through noteRead, holdSample, takeSample and
 * record. The view is then redrawn only where the value differs from the cached shown value, after
 * which a judgement may bring the window up on the alarm's page. The alarm flags,
 * acknowledgements, shown-value caches and noReadingShown_ flags are shared by the reading paths
 * and by the redraw after a reset, so each path must update a cache whenever it draws.
 */
#include "Monitor.h"

#include "GaugeScales.h"
#include "Geometry.h"
#include "Texts.h"

namespace velmon {
namespace {

bool validFan(int i) { return i >= 0 && i < kFanCount; }

}  // namespace

Monitor::Monitor(Ports ports) : ports_(ports), store_(shared_) {
    setTrayTip(tray_, kTipNormal);
    // The warning's lines are written into this room: no allocation per alert tick.
    tray_.readout.detail.reserve(kTrayDetailRoom);
    // Changes reported by the extras collection reach extraChanged with the channel's index.
    extras_.setOnChanged([this](int channel) { extraChanged(channel); });
}

// ---- Alarm flags -----------------------------------------------------------

void Monitor::raiseAlarm(SensorChannel channel) {
    // Raising an alarm also enables the warning timer; clearing one leaves the timer alone.
    alarms_.flags[slot(static_cast<int>(channel))] = true;
    showAlarmMark(channel);
    ports_.tmrWarn.setEnabled(true);
}

void Monitor::clearAlarm(SensorChannel channel) {
    // Clearing goes through acks_ as well, and makes the channel's reading and summary text
    // visible again.
    alarms_.flags[slot(static_cast<int>(channel))] = false;
    acks_.cleared(channel);
    showAlarmMark(channel);
    setValueLabelsVisible(channel);
}

void Monitor::showAlarmMark(SensorChannel channel) {
    ports_.view.setAlarmMark(channel, alarms_.flags[slot(static_cast<int>(channel))]);
}

void Monitor::setValueLabelsVisible(SensorChannel channel) {
    ports_.view.setChannelTextShown(channel, Place::Reading, true);
    ports_.view.setChannelTextShown(channel, Place::Summary, true);
}

ChannelState Monitor::state(SensorChannel channel) const {
    // The failure state comes from health_ rather than from channelState. A drive value is
    // attached only for fans.
    ChannelState s = channelState(channel, readings_, thresholds_, alarms_, watch_);
    s.failed = health_.failed(channel);
    if (kindOf(channel) == ChannelKind::Fan) s.drive = drive_[slot(indexOf(channel))];
    return s;
}

Verdict Monitor::verdict(SensorChannel channel) const { return verdictOf(state(channel)); }

bool Monitor::evaluate(SensorChannel channel) {
    // An unwatched channel is never judged, so its alarm flag stays as it was. An Unjudged verdict
    // also leaves the flag unchanged. Only a Warning verdict returns true.
    if (!watch_.watched(channel)) return false;
    switch (verdict(channel)) {
    case Verdict::Warning: raiseAlarm(channel); return true;
    case Verdict::Normal: clearAlarm(channel); break;
    case Verdict::Unjudged: break;
    }
    return false;
}

// ---- Failed reads ----------------------------------------------------------------

bool Monitor::noteRead(SensorChannel channel, std::int32_t failures) {
    // failures is a bitmask indexed by channel number. Example: 0b100 marks channel 2 as failed
    // and every other channel as read.
    const bool failed = ((failures >> static_cast<int>(channel)) & 1) != 0;
    switch (health_.note(channel, failed)) {
    // The samples and the alarm are dropped only on the transition to lost, not on every failed
    // read that follows.
    case HealthChange::Lost:
        forgetSamples(channel);
        // Its warning, if it had one, rested on readings that are gone; the
        // word that the sensor is lost takes its place.
        if (alarms_.flags[slot(static_cast<int>(channel))]) clearAlarm(channel);
        sayLost(channel);
        break;
    case HealthChange::Back: sayBack(channel); break;
    case HealthChange::None: break;
    }
    // noReadingShown_ makes the no-reading text get drawn once per outage. A reading path clears
    // the flag when it next draws a value.
    if (failed && !noReadingShown_[slot(static_cast<int>(channel))]) showNoReading(channel);
    return failed;
}

void Monitor::showNoReading(SensorChannel channel) {
    ports_.view.showLost(channel);
    // Emptying the cache forces the fine voltage text to be written again after the outage, even
    // if it matches what was shown before.
    if (kindOf(channel) == ChannelKind::Voltage) fineShown_[slot(indexOf(channel))].clear();
    ports_.view.setChannelText(channel, Place::Reading, kNoReading);
    ports_.view.setChannelText(channel, Place::Summary, kNoReading);
    noReadingShown_[slot(static_cast<int>(channel))] = true;
}

// ---- Polling cycle -------------------------------------------------------------

void Monitor::tmrMonitorTick() {
    // Each group counter counts the ticks since that group last ran. Example: with a fan interval
    // of 3, ticks 1 and 2 skip the fans, and tick 3 runs them with elapsed_ at 3. A counter is
    // reset only after its group and that kind of extras have been polled, so observers notified
    // at the end see 0 for every group that ran.
    for (int& since : extraSince_) ++since;
    counters_.fan = static_cast<std::int16_t>(counters_.fan + 1);
    counters_.temp = static_cast<std::int16_t>(counters_.temp + 1);
    counters_.volt = static_cast<std::int16_t>(counters_.volt + 1);
    // The groups run in a fixed order (fans, then temperatures, then voltages), and each
    // overwrites elapsed_ before it runs.
    if (counters_.fan >= intervals_.fan) {
        elapsed_ = counters_.fan;
        runFanGroup();
        if (!extras_.empty()) pollExtras(ExtraKind::Fan);
        counters_.fan = 0;
    }
    if (counters_.temp >= intervals_.temp) {
        elapsed_ = counters_.temp;
        runTempGroup();
        if (!extras_.empty()) pollExtras(ExtraKind::Temp);
        counters_.temp = 0;
    }
    if (counters_.volt >= intervals_.volt) {
        elapsed_ = counters_.volt;
        runVoltGroup();
        if (!extras_.empty()) pollExtras(ExtraKind::Volt);
        counters_.volt = 0;
    }
    // These steps run on every tick, whether or not a group ran, and news_.ticked() comes last so
    // observers see the finished state.
    if (!extras_.empty()) confirmExtras();
    flushUnwatched();
    refreshTrayDigits();
    news_.ticked();
}

void Monitor::runFanGroup() {
    for (int f = 0; f < kFanCount; ++f) {
        // An unwatched fan is not read at all, so its reading and display keep their last values.
        if (watch_.fan(f)) readFan(f);
    }
}

// A fan that spins, or that is installed and stopped by design, shows its dial without the absent
// box. An installed fan that reads 0 is unchecked and offered the box. On the first reading, only
// the case of a fan that is neither spinning nor installed changes the view.
void Monitor::showFanState(int f, std::int16_t speed, bool firstReading) {
    MainView& v = ports_.view;
    if (speed != 0) {
        // A nonzero speed marks the fan as installed, even on the first reading.
        thresholds_.installed[slot(f)] = true;
        // At load the dial and its box are still as the layout left them.
        if (firstReading) return;
        v.setPictureShown(fanChannel(f), true);
        v.setFanBoxOffered(f, false);
    } else if (thresholds_.installed[slot(f)] && fanStopped(f)) {
        // Stopped by design: it is there, so the box that says it is not stays away.
        if (firstReading) return;
        v.setPictureShown(fanChannel(f), true);
        v.setFanBoxOffered(f, false);
    } else if (thresholds_.installed[slot(f)]) {
        // A stopped fan offers the box that says it is not there.
        setChecked(f, false);
        v.setFanBoxOffered(f, true);
    } else if (firstReading) {
        v.setPictureShown(fanChannel(f), false);
    } else {
        // A fan that was never installed and reads 0 after load gets checked. Through
        // checkClickRules, this clears its alarm, marks it not installed and hides its dial.
        setChecked(f, true);
    }
}

void Monitor::readFan(int f) {
    MainView& v = ports_.view;
    const std::int16_t speed = ports_.sensor.read(fanChannel(f));
    // The read comes first, so readFailures() reports on it. A failed read records a gap and
    // leaves the reading, the drive and the display unchanged.
    if (noteRead(fanChannel(f), ports_.sensor.readFailures())) {
        record(fanChannel(f), std::nullopt);
        return;
    }
    const std::optional<int> drive = ports_.sensor.fanDrive(f);
    // A held sample leaves the reading, its drive and the labels as they were.
    if (holdSample(fanChannel(f), speed, drive)) return;
    readings_.fan[slot(f)] = speed;
    drive_[slot(f)] = drive;
    takeSample(fanChannel(f));
    record(fanChannel(f), speed);
    const bool stopped = fanStopped(f);
    // The display is compared with the shown_ cache, not with readings_. The dial's scale only
    // grows here: it is redrawn with a larger scale when, on own scales, the speed needs more than
    // the current full scale.
    if (speed != shown_.fan[slot(f)] || noReadingShown_[slot(f)] || stopped != stoppedShown_[slot(f)]) {
        noReadingShown_[slot(f)] = false;
        stoppedShown_[slot(f)] = stopped;
        v.setChannelText(fanChannel(f), Place::Reading, fanShownText(f));
        v.setChannelText(fanChannel(f), Place::Summary, fanShownText(f));
        // A fan that outruns its dial gets the next one.
        if (defaults_.ownScales && fanFullScale(speed, thresholds_.fan[slot(f)]) > fanScale_[slot(f)])
            drawDial(f, thresholds_.fan[slot(f)], speed);
        else
            v.drawFanNeedle(f, speed);
        shown_.fan[slot(f)] = speed;
    }
    // The fan's state is reapplied on every successful read, not just when the speed changes.
    showFanState(f, speed, false);
    if (judgeRead(fanChannel(f))) showAlarmPage(Page::Fan);
}

void Monitor::runTempGroup() {
    MainView& v = ports_.view;
    // All watched gauges are read before readFailures() is called once, so a single bitmask covers
    // the whole group. Entries for unwatched gauges stay 0 and are never used.
    std::array<std::int16_t, kTempCount> read{};
    for (int g = 0; g < kTempCount; ++g) {
        if (watch_.temp(g)) read[slot(g)] = ports_.sensor.read(tempChannel(g));
    }
    const std::int32_t failures = ports_.sensor.readFailures();
    for (int g = 0; g < kTempCount; ++g) {
        if (!watch_.temp(g)) continue;
        if (noteRead(tempChannel(g), failures)) {
            record(tempChannel(g), std::nullopt);
            continue;
        }
        if (holdSample(tempChannel(g), read[slot(g)], std::nullopt)) continue;
        readings_.temp[slot(g)] = read[slot(g)];
        takeSample(tempChannel(g));
        record(tempChannel(g), read[slot(g)]);
        const auto c = slot(static_cast<int>(tempChannel(g)));
        // c is the index of the channel, while g is the index of the gauge inside its group.
        if (readings_.temp[slot(g)] == shown_.temp[slot(g)] && !noReadingShown_[c]) continue;
        noReadingShown_[c] = false;
        drawGauge(g);
        // Only the CPU gauge goes when its sensor reads nothing.
        if (g == 0) v.setPictureShown(tempChannel(0), readings_.temp[0] > 0);
        showTempSummary(g);
        shown_.temp[slot(g)] = readings_.temp[slot(g)];
    }
    // Judging runs only after every gauge has been drawn, and it covers every gauge index whatever
    // its watch state.
    for (int g = 0; g < kTempCount; ++g) {
        if (judgeRead(tempChannel(g))) showAlarmPage(Page::Temp);
    }
}

void Monitor::readVoltages() {
    std::array<std::int16_t, kVoltCount> raw{};
    for (int i = 0; i < kVoltCount; ++i) {
        if (watch_.volt(i)) raw[slot(i)] = ports_.sensor.read(voltChannel(i));
    }
    const std::int32_t failures = ports_.sensor.readFailures();
    for (int i = 0; i < kVoltCount; ++i) {
        if (!watch_.volt(i)) continue;
        if (noteRead(voltChannel(i), failures)) {
            record(voltChannel(i), std::nullopt);
            continue;
        }
        // readings_.volts keeps the unrounded value, while holding and redrawing work on the value
        // rounded to the tenth.
        const float volts = geometry::voltsFromMillivolts(raw[slot(i)]);
        const float rounded = geometry::roundVolts(volts);
        if (holdSample(voltChannel(i), rounded, std::nullopt)) continue;
        readings_.volts[slot(i)] = volts;
        readings_.rounded[slot(i)] = rounded;
        takeSample(voltChannel(i));
        // History keeps the millivolts the library gave, not the shown tenth.
        record(voltChannel(i), volts);
    }
}

void Monitor::runVoltGroup() {
    readVoltages();
    for (int i = 0; i < kVoltCount; ++i) {
        // A failed channel is skipped here, because noteRead has already put up its no-reading
        // text.
        if (!watch_.volt(i) || health_.failed(voltChannel(i))) continue;
        const float r = readings_.rounded[slot(i)];
        const auto c = slot(static_cast<int>(voltChannel(i)));
        if (r != shown_.rounded[slot(i)] || noReadingShown_[c]) {
            noReadingShown_[c] = false;
            drawBar(i);
            ports_.view.setChannelText(voltChannel(i), Place::Summary, voltText(r));
            // The one-decimal summary just overwrote the fine text that drawBar wrote, so emptying
            // the cache makes showFineVolts write the fine text again.
            fineShown_[slot(i)].clear();
            shown_.rounded[slot(i)] = r;
        }
        // Runs on every read, so the fine text follows changes that stay within the same tenth.
        showFineVolts(i);
    }
    for (int i = 0; i < kVoltCount; ++i) {
        if (judgeRead(voltChannel(i))) showAlarmPage(Page::Volt);
    }
}

void Monitor::showAlarmPage(Page page) {
    // Acknowledged warnings do not take the desktop again.
    if (inWarning() && !acks_.anySounding(alarms_) && !extrasSounding()) return;
    // The window opens unless the monitor is warning with no alarm left unacknowledged and no
    // extra sounding.
    openOnPage(page);
}

void Monitor::openOnPage(Page page) {
    MainView& v = ports_.view;
    // A window that is already visible keeps its current page; the page is turned only when the
    // window comes up.
    if (v.isWindowVisible()) return;
    // The banner goes as a click on the icon takes it: the window comes up in its place.
    if (ports_.logo.isVisible()) ports_.logo.unload();
    turnToPage(page);
    v.showWindow();
}

void Monitor::turnToPage(Page page) {
    MainView& v = ports_.view;
    for (int p = 0; p < kPages; ++p) {
        // Only pages that hasPage reports are hidden, and then the target page is shown.
        if (p != static_cast<int>(page) && hasPage(p)) v.setPageShown(static_cast<Page>(p), false);
    }
    v.setPageShown(page, true);
}

void Monitor::showTempSummary(int g) {
    const std::int16_t t = readings_.temp[slot(g)];
    const std::string text = (g == 0 && t <= 0) ? std::string("N/A") : temperatureText(t);
    ports_.view.setChannelText(tempChannel(g), Place::Summary, text);
}

void Monitor::drawGauge(int g) {
    // A source changed while running may take the machine's scales away again.
    if (defaults_.ownScales || tempStep_[slot(g)] != defaults_.gaugeStep[slot(g)]) {
        // Example: if the machine's own scales go away, the step returns from 2 to the system's
        // step of 1 at the next draw.
        tempStep_[slot(g)] = defaults_.gaugeStep[slot(g)];
        ports_.view.setTemperatureStep(g, tempStep_[slot(g)]);
    }
    ports_.view.drawTemperatureGauge(g, readings_.temp[slot(g)], thresholds_.temp[slot(g)], defaults_.gaugeBase[slot(g)]);
}

void Monitor::drawBar(int i) {
    ports_.view.drawVoltageBar(i, kVoltageScaleBase[slot(i)], thresholds_.volUp[slot(i)], thresholds_.volDn[slot(i)],
                               readings_.rounded[slot(i)]);
    // The drawing wrote the reading in one decimal.
    fineShown_[slot(i)].clear();
    // A failed channel keeps its no-reading text in place of the fine volts.
    if (!health_.failed(voltChannel(i))) showFineVolts(i);
}

void Monitor::showFineVolts(int i) {
    // Fine text is written only on the machine's own scales, and only when it differs from the
    // text last written.
    if (!defaults_.ownScales) return;
    const std::string text = fineVoltText(readings_.volts[slot(i)], thresholds_.volUp[slot(i)], thresholds_.volDn[slot(i)]);
    if (text == fineShown_[slot(i)]) return;
    ports_.view.setChannelText(voltChannel(i), Place::Reading, text);
    ports_.view.setChannelText(voltChannel(i), Place::Summary, text);
    fineShown_[slot(i)] = text;
}

void Monitor::drawDial(int f, int threshold, int speed) {
    // On own scales the full scale is recomputed from the speed and threshold at every draw.
    // Otherwise it is set only when it is not already the fixed scale.
    if (defaults_.ownScales || fanScale_[slot(f)] != kFixedFanScale) {
        fanScale_[slot(f)] = defaults_.ownScales ? fanFullScale(speed, threshold) : kFixedFanScale;
        ports_.view.setFanScale(f, fanScale_[slot(f)]);
    }
    ports_.view.drawFanDial(f, threshold, speed);
}

// ---- Fan check boxes and spin controls -------------------------------------

void Monitor::setChecked(int fan, bool checked) {
    // This is used when the program changes the box, so it updates the view. fanCheckClicked below
    // skips the view, which already shows the click. Both do nothing when the state is unchanged.
    if (checked_[slot(fan)] == checked) return;
    checked_[slot(fan)] = checked;
    ports_.view.setChecked(fan, checked);
    checkClickRules(fan, checked);
}

void Monitor::fanCheckClicked(int fan, bool checked) {
    if (!validFan(fan) || checked_[slot(fan)] == checked) return;
    checked_[slot(fan)] = checked;
    checkClickRules(fan, checked);
}

// A checked box means the fan is declared absent: its alarm is cleared, it is marked not
// installed, and its dial and box are withdrawn. Unchecking marks the fan as installed and sets
// its alarm flag.
void Monitor::checkClickRules(int fan, bool checked) {
    MainView& v = ports_.view;
    if (checked) {
        alarms_.fan(fan) = false;
        showAlarmMark(fanChannel(fan));
        thresholds_.installed[slot(fan)] = false;
        setValueLabelsVisible(fanChannel(fan));
        v.setPictureShown(fanChannel(fan), false);
        v.setFanBoxOffered(fan, false);
    } else {
        alarms_.fan(fan) = true;
        showAlarmMark(fanChannel(fan));
        thresholds_.installed[slot(fan)] = true;
    }
}

void Monitor::fanSpinChanged(int fan, bool up) {
    if (!validFan(fan)) return;
    const int next = geometry::fanThresholdStep(thresholds_.fan[slot(fan)], up);
    // Example: a step that gets clamped at a bound returns the old value, so nothing is redrawn
    // and the alarm is not re-evaluated.
    if (next == thresholds_.fan[slot(fan)]) return;  // at the bound the control does not change
    thresholds_.fan[slot(fan)] = static_cast<std::int16_t>(next);
    ports_.view.setChannelText(fanChannel(fan), Place::Lower, fanText(next));
    evaluate(fanChannel(fan));
    // A change of threshold can grow or shrink the dial on own scales. Otherwise only the warning
    // zone is redrawn.
    if (defaults_.ownScales && fanFullScale(readings_.fan[slot(fan)], next) != fanScale_[slot(fan)])
        drawDial(fan, next, readings_.fan[slot(fan)]);
    else
        ports_.view.drawFanZone(fan, next);
}

// ---- Redraw after a threshold reset ------------------------------------------

void Monitor::formActivated() {
    if (!resetPending_) return;
    MainView& v = ports_.view;
    // Every dial is cleared before any is redrawn. Fans are redrawn and re-evaluated whatever
    // their watch state, while temperatures are handled only when watched.
    for (int f = 0; f < kFanCount; ++f) v.clearFanDial(f);
    for (int f = 0; f < kFanCount; ++f) {
        drawDial(f, thresholds_.fan[slot(f)], readings_.fan[slot(f)]);
        evaluate(fanChannel(f));
    }
    for (int g = 0; g < kTempCount; ++g) {
        if (!watch_.temp(g)) continue;
        drawGauge(g);
        if (health_.failed(tempChannel(g))) showNoReading(tempChannel(g));
        evaluate(tempChannel(g));
    }
    // Input 1 is not on the page, so the redraw leaves it as it was.
    for (int i = 0; i < kVoltCount; ++i) {
        if (i != 1 && watch_.volt(i)) {
            drawBar(i);
            if (health_.failed(voltChannel(i))) showNoReading(voltChannel(i));
        }
    }
    // evaluate skips unwatched channels by itself, so this loop only excludes input 1.
    for (int i = 0; i < kVoltCount; ++i) {
        if (i != 1) evaluate(voltChannel(i));
    }
    // The extras' thresholds were reset with the twelve's: their page redraws.
    if (!extras_.empty()) v.extrasChanged(extras_, -1);
    // The flag is cleared last, so a later activation without a reset redraws nothing.
    resetPending_ = false;
}

// ---- Navigation ------------------------------------------------------------------

void Monitor::pageButtonPressed(int button) {
    static constexpr std::array<PageChoice, 3> kChoice{PageChoice::Fan, PageChoice::Temp, PageChoice::Volt};
    if (!hasPage(button)) return;
    // Buttons 0 to 2 map to the fan, temperature and voltage choices. Pressing the button of the
    // current choice does nothing, and any other button sets the choice to None.
    if (button < 3 && pageChoice_ == kChoice[slot(button)]) return;
    turnToPage(static_cast<Page>(button));
    pageChoice_ = button < 3 ? kChoice[slot(button)] : PageChoice::None;
}

void Monitor::windowClosedByOval() {
    // Closing the window while it warns is the user's answer to the warning.
    acknowledge();
    ports_.view.hideWindow();
    pageChoice_ = PageChoice::None;
}

}  // namespace velmon
