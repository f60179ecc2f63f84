/*
 * Builds and updates the voltage page: one bar per input, each with a five-label scale, reading,
 * upper and lower threshold fields, two draggable markers and an alarm frame, all registered in
 * the control table. Mouse callbacks forward to the hooks' events and drags, which must outlive
 * the bars. showPresence reorders the shown bars so inputs the machine has come first and turns
 * the others into unlit bars with a note. draw labels and paints a bar and moves its markers,
 * saving base and thresholds in drawn_ so drawLost can repaint the bar without a reading.
 */
#include "VoltagePage.h"

#include "Art.h"
#include "Painters.h"
#include "SensorHealth.h"
#include "Texts.h"

#include <limits>

namespace velmon::window {
namespace {

struct Input {
    QString bar, adjustUp, adjustDn, up, value, dn;
};

// An input's tooltips follow its caption without a plus sign ("3.3V");
// input 1, whose bar is never shown, has texts of its own.
Input inputTexts(int input) {
    const SensorChannel channel = voltChannel(input);
    const QString bar = QString::fromLatin1(channelInfo(channel).page);
    // Input 1 does not use the generated texts; its tooltips are fixed strings.
    if (channel == SensorChannel::In1)
        return {bar, QStringLiteral("Adjust VCORE Upper Warnning Value"), QStringLiteral("Adjust VCORE Lower Warnning Value"),
                QStringLiteral("VCORE Upper Warnning Value"), QStringLiteral("VCORE Value"),
                QStringLiteral("VCORE Lower Warnning Value")};
    // A leading plus sign is dropped from the tooltips, so "+3.3V" gives "3.3V".
    const QString name = bar.startsWith(u'+') ? bar.mid(1) : bar;
    return {bar,
            QStringLiteral("Adjust %1 Upper Warning Threshold").arg(name),
            QStringLiteral("Adjust %1 Lower Warning Threshold").arg(name),
            QStringLiteral("%1 Upper Warning Threshold").arg(name),
            QStringLiteral("Current %1 Value").arg(name),
            QStringLiteral("%1 Lower Warning Threshold").arg(name)};
}

// The bars a page shows stand side by side in input order from the left.
constexpr int kBarPitch = 74;
// Place 0 starts at x 6, place 1 at 80, place 2 at 154.
constexpr int barLeft(int place) { return 6 + kBarPitch * place; }

}  // namespace

VoltagePage::VoltagePage(PictureBox* panel, PageHooks& hooks, ControlTable& controls) {
    // Tops of scale labels k = 0 … 4, bottom to top; label k shows base + k volts.
    static const std::array<int, 5> scaleTops{139, 104, 69, 33, -1};  // lbl0 … lbl4
    // One release handler serves both the panel and the title.
    auto released = [&hooks](Qt::MouseButton, QPointF) {
        if (hooks.events) hooks.events->voltagePageReleased();
    };
    panel->onRelease = released;
    title_ = artBox(panel, art::Art::VoltTitle);
    title_->move(4, -1);
    title_->setToolTip(QStringLiteral("Voltage Status"));
    title_->onRelease = released;
    // Only shown inputs take a place, so the bar of a hidden input leaves no gap.
    int place = 0;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const int input = static_cast<int>(i);
        const Input c = inputTexts(input);
        auto* bar = artBox(panel, art::voltageBar(input));
        if (channelInfo(voltChannel(input)).shown) {
            bar->move(barLeft(place++), 31);
        } else {
            // A hidden bar is moved off the panel's left edge and given a fixed size.
            bar->move(-70, 31);
            bar->resize(65, 213);
            bar->hide();
        }
        bar->setToolTip(c.bar);
        // Merely passing over a bar re-evaluates its channel.
        bar->setMouseTracking(true);
        // With mouse tracking on, moves reach the drags hook even with no button held.
        bar->onMove = [&hooks, input](Qt::MouseButton, QPointF pos) {
            if (hooks.drags) hooks.drags->voltageBarMoved(input, pos.y());
        };
        bar->onRelease = [&hooks](Qt::MouseButton, QPointF) {
            if (hooks.events) hooks.events->voltageBarReleased();
        };
        // Only the body: a press on a marker is a threshold drag.
        bar->onClick = historyClick(hooks, voltChannel(input));
        bars_[i] = bar;

        for (std::size_t k = 0; k < 5; ++k) {
            auto* l = new TextLabel(bar, 0xff00ffff, false);
            l->move(44, scaleTops[k]);
            scale_[i][k] = l;
        }
        up_[i] = new TextLabel(bar, paint::kRed, true);
        up_[i]->setBox(QRect(41, 165, 21, 13));
        up_[i]->setToolTip(c.up);
        reading_[i] = new TextLabel(bar, paint::kYellow, true);
        reading_[i]->setBox(QRect(41, 182, 21, 13));
        // A reading in two or three decimals stays on the field.
        reading_[i]->setFineField(24);
        reading_[i]->setShortForm(QString::fromLatin1(kNoReading), QStringLiteral("\u2014"));
        reading_[i]->setToolTip(c.value);
        dn_[i] = new TextLabel(bar, paint::kRed, true);
        dn_[i]->setBox(QRect(41, 199, 21, 13));
        dn_[i]->setToolTip(c.dn);
        // The dark fields of the bar art are 24 pixels wide inside.
        for (TextLabel* l : {up_[i], reading_[i], dn_[i]}) l->setFieldWidth(24);

        // Upper marker first; both start at y 0 until draw moves them to their thresholds.
        for (bool upper : {true, false}) {
            auto* marker = artBox(bar, art::Art::Marker);
            marker->setAttribute(Qt::WA_TranslucentBackground);
            marker->move(13, 0);
            marker->setToolTip(upper ? c.adjustUp : c.adjustDn);
            marker->onPress = [&hooks, input, upper](Qt::MouseButton, QPointF pos) {
                if (hooks.drags) hooks.drags->voltageMarkerPressed(input, upper, pos.y());
                hooks.beginRoutedDrag();
            };
            // The release reports only which marker it was, not the input.
            marker->onRelease = [&hooks, upper](Qt::MouseButton, QPointF) {
                if (hooks.events) hooks.events->voltageMarkerReleased(upper);
            };
            (upper ? upMarkers_ : dnMarkers_)[i] = marker;
        }

        // The frame is a child of the bar and covers its whole rectangle.
        marks_[i] = new AlarmFrame(bar, bar->rect());

        controls.add(Ctl::VoltLabel, input, reading_[i]);
        controls.add(Ctl::VoltUpLabel, input, up_[i]);
        controls.add(Ctl::VoltDnLabel, input, dn_[i]);
        controls.add(Ctl::VoltBar, input, bar);
        bar->speakFor(voltChannel(input));
        controls.add(Ctl::VoltUpMarker, input, upMarkers_[i]);
        controls.add(Ctl::VoltDnMarker, input, dnMarkers_[i]);
    }
}

void VoltagePage::placeForDensity() {
    // Four pixels wider than at 96 dpi, so the texts stay centred on the
    // fields of the artwork, which do not move.
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        // Each box starts two pixels left and one up from the constructor's and is 25 wide instead
        // of 21.
        up_[i]->setBox(QRect(39, 164, 25, 13));
        reading_[i]->setBox(QRect(39, 181, 25, 13));
        dn_[i]->setBox(QRect(39, 198, 25, 13));
        // An odd box centres a 24-pixel text half a pixel left, onto the field's rim.
        for (TextLabel* l : {up_[i], reading_[i], dn_[i]}) l->setFieldWidth(23);
    }
}

void VoltagePage::showPresence(const ChannelPresence& presence) {
    // The bars of the inputs the machine has stand first, in their order.
    int place = 0;
    // Two passes place present inputs before absent ones, each in input order; with shown inputs
    // 0, 2 and 3 and input 2 absent, they stand at 6, 154 and 80.
    for (bool present : {true, false}) {
        for (int i = 0; i < kVoltCount; ++i) {
            if (channelInfo(voltChannel(i)).shown && presence.volt(i) == present)
                bars_[static_cast<std::size_t>(i)]->move(barLeft(place++), 31);
        }
    }
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (presence.volt(static_cast<int>(i))) {
            // An input no page shows (input 1) keeps its bar hidden; the others come back as built.
            if (!channelInfo(voltChannel(static_cast<int>(i))).shown) continue;
            upMarkers_[i]->show();
            dnMarkers_[i]->show();
            for (TextLabel* l : scale_[i]) l->show();
            up_[i]->show();
            dn_[i]->show();
            const Input c = inputTexts(static_cast<int>(i));
            reading_[i]->setToolTip(c.value);
            bars_[i]->setToolTip(c.bar);
            bars_[i]->channelAccess()->setPresent();
            continue;
        }
        // An absent input's bar is painted with every slot unlit.
        bars_[i]->draw(&paint::drawUnmeasuredVoltageBar);
        upMarkers_[i]->hide();
        dnMarkers_[i]->hide();
        for (TextLabel* l : scale_[i]) l->hide();
        up_[i]->hide();
        dn_[i]->hide();
        // The reading holds a dash but is hidden; its tooltip still explains the input.
        reading_[i]->setLabelText(QStringLiteral("\u2014"));
        reading_[i]->hide();
        // No warning glyphs or empty boxes: the foot says what the bar is.
        new PlateCover(bars_[i], QRect(4, 162, 65, 53), 161, 217,
                       QStringLiteral("%1\nnot measured").arg(QLatin1String(channelInfo(voltChannel(static_cast<int>(i))).page)));
        const QString tip = QStringLiteral("%1 is not measured on this machine").arg(QLatin1String(channelInfo(voltChannel(static_cast<int>(i))).page));
        reading_[i]->setToolTip(tip);
        bars_[i]->setToolTip(tip);
        bars_[i]->channelAccess()->setAbsent(tip);
    }
}

void VoltagePage::draw(int input, int base, float upper, float lower, float value) {
    const auto i = static_cast<std::size_t>(input);
    // A negative input becomes a huge unsigned value here and is rejected too.
    if (i >= bars_.size()) return;
    // Labels read base … base + 4: base 11 gives 11, 12, 13, 14, 15.
    for (std::size_t k = 0; k < 5; ++k) scale_[i][k]->setLabelText(QString::number(base + static_cast<int>(k)));
    up_[i]->setLabelText(q(voltText(upper)));
    // The reading itself is not kept: drawLost paints none.
    drawn_[i] = {base, upper, lower};
    ChannelAccess& access = *bars_[i]->channelAccess();
    access.setRange(static_cast<float>(base), static_cast<float>(base + 4));
    // Lower threshold first, then upper.
    access.setThresholds(lower, upper);
    access.setReading(value);
    bars_[i]->draw([=](QImage& image) { paint::drawVoltageBar(image, base, upper, lower, value); });
    // Marker tops come from the same base and thresholds, clamped by voltageMarkerTops so the
    // markers stay on the bar.
    const paint::MarkerTops tops = paint::voltageMarkerTops(base, upper, lower);
    upMarkers_[i]->move(upMarkers_[i]->x(), tops.upper);
    dn_[i]->setLabelText(q(voltText(lower)));
    dnMarkers_[i]->move(dnMarkers_[i]->x(), tops.lower);
    reading_[i]->setLabelText(q(voltText(value)));
}

void VoltagePage::drawLost(int input) {
    const auto i = static_cast<std::size_t>(input);
    if (i >= bars_.size()) return;
    const Drawn d = drawn_[i];
    bars_[i]->channelAccess()->setLost();
    bars_[i]->draw([d](QImage& image) {
        // A NaN reading makes drawVoltageBar paint no tick while the threshold slots stay as last
        // drawn; before any draw, base and thresholds are zero.
        paint::drawVoltageBar(image, d.base, d.upper, d.lower, std::numeric_limits<float>::quiet_NaN());
    });
}

void VoltagePage::setMark(int input, bool on) {
    // Inputs outside 0 … kVoltCount − 1 are ignored.
    if (input < 0 || input >= kVoltCount) return;
    marks_[static_cast<std::size_t>(input)]->setVisible(on);
    bars_[static_cast<std::size_t>(input)]->channelAccess()->setAlarm(on);
}

QWidget* VoltagePage::mark(int input) const {
    return input >= 0 && input < kVoltCount ? marks_[static_cast<std::size_t>(input)] : nullptr;
}

QWidget* VoltagePage::scaleLabel(int input, int k) const {
    const auto i = static_cast<std::size_t>(input);
    const auto j = static_cast<std::size_t>(k);
    // Null for an input or label number out of range.
    return i < scale_.size() && j < 5 ? scale_[i][j] : nullptr;
}

}  // namespace velmon::window
