/*
 * Builds and updates the two temperature gauges of one panel, numbered 0 and 1 and mapped to
 * channels through tempChannel. The constructor makes each gauge's art, degree legend, six scale
 * labels, reading and threshold labels, draggable pointer and alarm frame, wires their mouse
 * callbacks to the hooks and registers them in the control table. draw labels the scale, paints
 * the gauge, moves the pointer and keeps what it painted in drawn_, so drawLost can repaint that
 * picture with the column unlit. setStep changes only the drawings that follow, because draw reads
 * step_ each time.
 */
#include "TemperaturePage.h"

#include "Art.h"
#include "Painters.h"
#include "GaugeScales.h"
#include "Texts.h"

namespace velmon::window {

TemperaturePage::TemperaturePage(PictureBox* panel, PageHooks& hooks, ControlTable& controls) {
    // Tops of scale labels k = 0 … 5, bottom to top; label k shows base + 10 × step × k, so base 0
    // with step 2 reads 0, 20 … 100.
    static const std::array<int, 6> scaleTops{118, 95, 71, 47, 22, -1};
    // The callbacks keep hooks by reference, so hooks must outlive the panel; with no events or
    // drags set, a callback does nothing.
    panel->onRelease = [&hooks](Qt::MouseButton, QPointF) {
        if (hooks.events) hooks.events->temperaturePageReleased();
    };
    for (std::size_t g = 0; g < 2; ++g) {
        const int index = static_cast<int>(g);
        const QString name = QString::fromLatin1(channelInfo(tempChannel(index)).page);
        auto* gauge = artBox(panel, art::gauge(index));
        // Gauge 0 stands at x 79 and gauge 1 at x 257; the alarm frame below is placed from this
        // x.
        gauge->move(g == 0 ? 79 : 257, 24);
        gauge->setToolTip(QStringLiteral("%1 Temperature").arg(name));
        // Moves without a button still reach a drag that a release elsewhere left running.
        gauge->setMouseTracking(true);
        gauge->onMove = [&hooks, index](Qt::MouseButton, QPointF pos) {
            if (hooks.drags) hooks.drags->temperatureGaugeMoved(index, pos.y());
        };
        gauge->onRelease = [&hooks, index](Qt::MouseButton, QPointF) {
            if (hooks.events) hooks.events->temperatureGaugeReleased(index);
        };
        // Only the body: a press on the pointer is a threshold drag.
        gauge->onClick = historyClick(hooks, tempChannel(index));
        gauges_[g] = gauge;
        // The frame is a child of the panel, not the gauge, three pixels left of it and 126 × 210
        // from y 21, so it can surround the gauge's edge.
        marks_[g] = new AlarmFrame(panel, QRect(gauge->x() - 3, 21, 126, 210));

        auto* degree = artBox(gauge, art::Art::DegreeLegend);
        degree->move(78, 134);
        // Copies the gauge's history handler set just above, so this assignment must stay after it
        // for a click on the legend to open the same history.
        degree->onClick = gauge->onClick;
        degrees_[g] = degree;
        for (std::size_t k = 0; k < 6; ++k) {
            auto* l = new TextLabel(gauge, 0xff00ffff, false);
            l->move(85, scaleTops[k]);
            scale_[g][k] = l;
        }
        reading_[g] = new TextLabel(gauge, paint::kYellow, true);
        reading_[g]->setBox(QRect(58, 163, 56, 13));
        reading_[g]->setToolTip(QStringLiteral("Current %1 Temperature").arg(name));
        warn_[g] = new TextLabel(gauge, paint::kRed, true);
        warn_[g]->setBox(QRect(58, 181, 56, 13));
        warn_[g]->setToolTip(QStringLiteral("%1 Temperature Warning Threshold").arg(name));

        auto* pointer = artBox(gauge, art::Art::Pointer);
        pointer->setAttribute(Qt::WA_TranslucentBackground);
        pointer->move(15, 0);
        pointer->setToolTip(QStringLiteral("Adjust %1 Temperature Warning Threshold").arg(name));
        pointer->onPress = [&hooks, index](Qt::MouseButton, QPointF pos) {
            if (hooks.drags) hooks.drags->temperaturePointerPressed(index, pos.y());
            // The drag is reported to the drags hook before the routed drag begins.
            hooks.beginRoutedDrag();
        };
        pointers_[g] = pointer;

        controls.add(Ctl::TempLabel, index, reading_[g]);
        controls.add(Ctl::TempWarnLabel, index, warn_[g]);
        controls.add(Ctl::TempGauge, index, gauge);
        gauge->speakFor(tempChannel(index));
        controls.add(Ctl::TempPointer, index, pointer);
    }
}

void TemperaturePage::placeForDensity() {
    for (std::size_t g = 0; g < 2; ++g) {
        // Each box moves six pixels left and two up from its place in the constructor; the legend
        // moves one pixel left and one down.
        reading_[g]->setBox(QRect(52, 161, 56, 13));
        warn_[g]->setBox(QRect(52, 179, 56, 13));
        degrees_[g]->move(77, 135);
    }
}

void TemperaturePage::showPresence(const ChannelPresence& presence) {
    for (std::size_t g = 0; g < 2; ++g) {
        // A present sensor gets back every part the absent branch hides, and its tooltips and
        // channel state as built.
        if (presence.temp(static_cast<int>(g))) {
            // A sensor chosen while running: the gauge as it was built.
            const QString name = QString::fromLatin1(channelInfo(tempChannel(static_cast<int>(g))).page);
            pointers_[g]->show();
            degrees_[g]->show();
            for (TextLabel* l : scale_[g]) l->show();
            warn_[g]->show();
            reading_[g]->setToolTip(QStringLiteral("Current %1 Temperature").arg(name));
            gauges_[g]->setToolTip(QStringLiteral("%1 Temperature").arg(name));
            gauges_[g]->channelAccess()->setPresent();
            continue;
        }
        pointers_[g]->hide();
        degrees_[g]->hide();
        for (TextLabel* l : scale_[g]) l->hide();
        warn_[g]->hide();
        reading_[g]->setLabelText(QStringLiteral("No sensor"));
        // kNoTemperatureSensorTips is indexed by gauge, so it needs an entry for each of the two.
        const QString tip = QString::fromLatin1(kNoTemperatureSensorTips[g]);
        reading_[g]->setToolTip(tip);
        gauges_[g]->setToolTip(tip);
        gauges_[g]->channelAccess()->setAbsent(tip);
        // The threshold row (warning glyph and box) means nothing here.
        new PlateCover(gauges_[g], QRect(5, 178, 110, 20), 157, 199);
    }
}

void TemperaturePage::setMark(int gauge, bool on) {
    // Gauges other than 0 and 1 are ignored.
    if (gauge < 0 || gauge > 1) return;
    marks_[static_cast<std::size_t>(gauge)]->setVisible(on);
    gauges_[static_cast<std::size_t>(gauge)]->channelAccess()->setAlarm(on);
}

QWidget* TemperaturePage::mark(int gauge) const {
    return gauge >= 0 && gauge < 2 ? marks_[static_cast<std::size_t>(gauge)] : nullptr;
}

void TemperaturePage::draw(int gauge, int current, int threshold, int base) {
    const auto g = static_cast<std::size_t>(gauge);
    // A negative gauge becomes a huge unsigned value here and is rejected too.
    if (g >= 2) return;
    // A scale raised for a machine's default reaches three-digit pairs
    // ("100/212"): those are set smaller to stay inside the gauge. The
    // system's own wide pairs ("90/194") keep their size but close up their
    // letters, to keep clear of the gauge's edge.
    const int room = gauges_[g]->width() - scale_[g][0]->x() - 3;
    // Raised means the base differs from the gauge's default in kGaugeBase.
    const bool raised = base != kGaugeBase[g];
    for (std::size_t k = 0; k < 6; ++k) {
        TextLabel* l = scale_[g][k];
        l->setFieldWidth(raised ? room : 0);
        QFont f = l->font();
        // Spacing is reset first, so tightening from an earlier draw does not carry over to a
        // label that now fits.
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        l->setFont(f);
        l->setLabelText(q(temperaturePair(base + 10 * step_[g] * static_cast<int>(k))));
        // At most two tries, at −0.5 and −1.0 pixels, stopping at the first spacing where the text
        // fits the room; raised scales skip this and use the field width instead.
        for (double tighten = -0.5; !raised && tighten >= -1.0 && l->fontMetrics().horizontalAdvance(l->text()) > room;
             tighten -= 0.5) {
            f.setLetterSpacing(QFont::AbsoluteSpacing, tighten);
            l->setFont(f);
            // The same text is set again after the font changes.
            l->setLabelText(l->text());
        }
    }
    warn_[g]->setLabelText(q(temperaturePair(threshold)));
    // On a scale of 2 °C steps the gauge is painted in steps.
    const int atCurrent = gaugeSteps(current, base, step_[g]), atThreshold = gaugeSteps(threshold, base, step_[g]);
    // Kept so drawLost can repaint the gauge as last drawn; before any draw all three are zero.
    drawn_[g] = {base, atCurrent, atThreshold};
    ChannelAccess& access = *gauges_[g]->channelAccess();
    // The range spans fifty steps: base 20 with 2 °C steps gives 20 … 120.
    access.setRange(static_cast<float>(base), static_cast<float>(base + 50 * step_[g]));
    access.setThresholds(0, static_cast<float>(threshold));
    access.setReading(static_cast<float>(current));
    gauges_[g]->draw([=](QImage& image) { paint::drawTemperatureGauge(image, base, atCurrent, atThreshold); });
    // The pointer keeps its x; its top comes from temperaturePointerTop, which clamps it within
    // the scale.
    pointers_[g]->move(pointers_[g]->x(), paint::temperaturePointerTop(base, atThreshold));
    reading_[g]->setLabelText(q(temperaturePair(current)));
}

void TemperaturePage::setStep(int gauge, int degreesPerStep) {
    // A bad gauge or a step of zero or less leaves the previous step in place.
    if (gauge >= 0 && gauge < 2 && degreesPerStep > 0) step_[static_cast<std::size_t>(gauge)] = degreesPerStep;
}

void TemperaturePage::drawLost(int gauge) {
    const auto g = static_cast<std::size_t>(gauge);
    if (g >= 2) return;
    const Drawn d = drawn_[g];
    gauges_[g]->channelAccess()->setLost();
    // The gauge is repainted from the saved base and step positions, then the unlit column is
    // painted over it.
    gauges_[g]->draw(&paint::drawLostMercury, [d](QImage& image) {
        paint::drawTemperatureGauge(image, d.base, d.current, d.threshold);
        paint::drawLostMercury(image);
    });
}

QWidget* TemperaturePage::degreeLegend(int gauge) const {
    return gauge >= 0 && gauge < 2 ? degrees_[static_cast<std::size_t>(gauge)] : nullptr;
}

QWidget* TemperaturePage::scaleLabel(int gauge, int k) const {
    const auto g = static_cast<std::size_t>(gauge);
    const auto j = static_cast<std::size_t>(k);
    // Null for a gauge or label number out of range.
    return g < 2 && j < 6 ? scale_[g][j] : nullptr;
}

}  // namespace velmon::window
