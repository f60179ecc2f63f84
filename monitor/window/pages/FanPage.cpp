/*
 * Builds and drives the Fan page: for each of the three fans it makes a dial picture with speed
 * and warning labels, spin arrows, a "Not Installed" box and label, and an alarm frame. It
 * registers these in the ControlTable under their Ctl kinds so that control references resolve to
 * them. layOut places the fans that are present from left to right. The draw methods paint parts
 * of a dial and also record them in a DialDrawn, so that drawing() can replay the latest dial,
 * zone and needle (or the lost mark) when the picture has to be made anew.
 */
#include "FanPage.h"

#include "Art.h"
#include "MonitorState.h"
#include "Geometry.h"
#include "Painters.h"

#include <QPainter>

#include <algorithm>

namespace velmon::window {
namespace {

// The "Not Installed" box drawn in the panel's colours: the desktop style's
// white box stood out of the dark page as if it were not part of it.
class SkinCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A 12-pixel box, one row down from the top, inside the 13 by 15 widget that the
        // constructor gives it.
        const QRect box(0, 1, 12, 12);
        p.fillRect(box, QColor(0x10, 0x10, 0x10));
        p.setPen(QColor::fromRgb(0xff00ffff));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (!isChecked()) return;
        p.setPen(QPen(QColor::fromRgb(0xff00ffff), 2));
        p.drawPolyline(QPolygon({QPoint(3, 7), QPoint(5, 9), QPoint(9, 4)}));
    }
    // A click anywhere on the widget toggles it, not only on the painted box.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

FanPage::FanPage(PictureBox* panel, PageHooks& hooks, ControlTable& controls) {
    for (std::size_t f = 0; f < 3; ++f) {
        const int fan = static_cast<int>(f);
        const ChannelInfo& info = channelInfo(fanChannel(fan));
        const QString name = QString::fromLatin1(info.page);
        auto* dial = artBox(panel, art::dialPlate(fan));
        dial->setToolTip(QString::fromLatin1(info.pictureTip));
        // hooks is captured by reference here and in the handlers below, so it must outlive the
        // page's widgets.
        dial->onClick = historyClick(hooks, fanChannel(fan));
        dial->speakFor(fanChannel(fan));
        // Tab reaches the dial; the arrow keys step its threshold as the spin arrows do.
        dial->setFocusPolicy(Qt::TabFocus);
        dial->onKey = [&hooks, fan](int key) {
            const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
            // Returning false leaves keys other than the four arrows to the widget's normal
            // handling.
            if (!up && key != Qt::Key_Down && key != Qt::Key_Left) return false;
            if (hooks.events) hooks.events->fanSpinChanged(fan, up);
            return true;
        };
        dials_[f] = dial;

        speed_[f] = new TextLabel(dial, paint::kYellow, true);
        speed_[f]->setBox(QRect(76, 151, 34, 12));
        // "no reading" set small enough to stay on the dark field
        speed_[f]->setFieldWidth(39, 7);
        speed_[f]->setToolTip(QStringLiteral("Current %1 Fan Rotation").arg(name));
        warn_[f] = new TextLabel(dial, paint::kRed, true);
        warn_[f]->setBox(QRect(76, 176, 34, 12));
        warn_[f]->setToolTip(QStringLiteral("%1 Fan Warning Threshold").arg(name));

        auto* spin = new SpinArrows(dial);
        spin->move(54, 175);
        spin->setToolTip(QStringLiteral("Adjust %1 Fan Warning Threshold").arg(name));
        spin->onStep = [&hooks, fan](bool up) {
            if (hooks.events) hooks.events->fanSpinChanged(fan, up);
        };
        spins_[f] = spin;

        const QString absent = QStringLiteral("%1 Fan Doesn't Exist").arg(name);
        auto* check = new SkinCheckBox(panel);
        check->setGeometry(0, 228, 13, 15);
        check->setToolTip(absent);
        check->hide();
        // Only user clicks emit clicked, so the core hears about the user's choices and not its
        // own changes.
        QObject::connect(check, &QCheckBox::clicked, panel, [&hooks, fan](bool checked) {
            if (hooks.events) hooks.events->fanCheckClicked(fan, checked);
        });
        checks_[f] = check;

        inst_[f] = new TextLabel(panel, 0xff00ffff, false, QStringLiteral("Not Installed"));
        inst_[f]->setToolTip(absent);
        inst_[f]->hide();

        marks_[f] = new AlarmFrame(panel, QRect(-3, 20, 141, 201));

        controls.add(Ctl::FanSpeedLabel, fan, speed_[f]);
        controls.add(Ctl::FanWarnLabel, fan, warn_[f]);
        controls.add(Ctl::FanDial, fan, dial);
        controls.add(Ctl::FanCheck, fan, check);
        controls.add(Ctl::FanInstLabel, fan, inst_[f]);
    }
    noFan_ = new TextLabel(panel, 0xff00ffff, true, QStringLiteral("This machine has no fan sensor."));
    noFan_->setBox(QRect(0, 112, 458, 16));
    noFan_->hide();
}

void FanPage::layOut(const std::array<int, 3>& fanConfiguration, bool dense) {
    // Each entry of fanConfiguration is added as it is, and the sum picks the set of left edges.
    const auto lefts = geometry::dialLefts(fanConfiguration[0] + fanConfiguration[1] + fanConfiguration[2]);
    std::size_t k = 0;
    bool anyFan = false;
    for (std::size_t f = 0; f < 3; ++f) {
        if (fanConfiguration[f] == 0) {
            dials_[f]->hide();
            continue;
        }
        anyFan = true;
        // k counts only the fans that are shown, so {1,0,1} puts fan 0 at lefts[0] and fan 2 at
        // lefts[1]. The index is capped at 2.
        const int x = lefts[std::min<std::size_t>(k, 2)];
        dials_[f]->move(x, 23);
        marks_[f]->move(x - 3, 20);
        // Dense layout puts the box one pixel further right and the "Not Installed" label five
        // pixels further left.
        checks_[f]->move(x + (dense ? 25 : 24), 228);
        inst_[f]->move(x + (dense ? 41 : 46), 228);
        dials_[f]->show();
        ++k;
    }
    // Without a single fan the page would stand empty.
    noFan_->setVisible(!anyFan);
}

void FanPage::placeForDensity() {
    for (std::size_t f = 0; f < 3; ++f) {
        speed_[f]->setBox(QRect(71, 150, 34, 12));
        warn_[f]->setBox(QRect(71, 175, 34, 12));
        spins_[f]->move(50, 173);
    }
}

PictureBox* FanPage::dial(int fan) const {
    return fan >= 0 && fan < 3 ? dials_[static_cast<std::size_t>(fan)] : nullptr;
}

void FanPage::setChecked(int fan, bool checked) {
    if (fan < 0 || fan > 2) return;
    // The box's signals are blocked while the core sets it.
    QSignalBlocker block(checks_[static_cast<std::size_t>(fan)]);
    checks_[static_cast<std::size_t>(fan)]->setChecked(checked);
}

// The zone and the needle are drawn over the dial and touch apart pixels:
// a dial made anew after its picture was let go is the dial, then the
// latest zone, then the latest needle.
PictureBox::Drawing FanPage::drawing(const DialDrawn& drawn) {
    return [drawn](QImage& image) {
        // Replayed in the order dial, zone, then lost mark or needle. A lost mark takes the place
        // of the needle.
        if (drawn.dial) paint::drawFanDial(image, drawn.dial->first, drawn.dial->second, drawn.fullScale);
        if (drawn.zone) paint::drawFanZone(image, *drawn.zone, drawn.fullScale);
        if (drawn.lost) paint::drawFanLost(image);
        else if (drawn.needle) paint::drawFanNeedle(image, *drawn.needle, drawn.fullScale);
    };
}

void FanPage::drawDial(int fan, int threshold, int speed) {
    PictureBox* d = dial(fan);
    if (!d) return;
    DialDrawn& drawn = drawn_[static_cast<std::size_t>(fan)];
    // Drawn whole over what was there: the dial's own pixels hide it all.
    const int full = fullScale_[static_cast<std::size_t>(fan)];
    // Replaces everything recorded before: no zone, no needle, not lost. It takes the full scale
    // in force now, which later needle and zone draws reuse.
    drawn = {std::pair{threshold, speed}, std::nullopt, std::nullopt, false, full};
    ChannelAccess& access = *d->channelAccess();
    access.setRange(0, static_cast<float>(full));
    access.setThresholds(static_cast<float>(threshold), 0);
    access.setReading(static_cast<float>(speed));
    // The first painter draws only this change; drawing(drawn) is the whole picture for when it
    // must be rebuilt.
    d->draw([=](QImage& image) { paint::drawFanDial(image, threshold, speed, full); }, drawing(drawn));
}

void FanPage::drawNeedle(int fan, int speed) {
    PictureBox* d = dial(fan);
    if (!d) return;
    DialDrawn& drawn = drawn_[static_cast<std::size_t>(fan)];
    drawn.needle = speed;
    // A new reading clears the lost mark, so the replay shows the needle again.
    drawn.lost = false;
    d->channelAccess()->setReading(static_cast<float>(speed));
    // This uses the scale recorded by the last drawDial, so a setScale takes effect only at the
    // next drawDial.
    const int full = drawn.fullScale;
    d->draw([=](QImage& image) { paint::drawFanNeedle(image, speed, full); }, drawing(drawn));
}

void FanPage::drawZone(int fan, int threshold) {
    PictureBox* d = dial(fan);
    if (!d) return;
    DialDrawn& drawn = drawn_[static_cast<std::size_t>(fan)];
    drawn.zone = threshold;
    d->channelAccess()->setThresholds(static_cast<float>(threshold), 0);
    const int full = drawn.fullScale;
    d->draw([=](QImage& image) { paint::drawFanZone(image, threshold, full); }, drawing(drawn));
}

void FanPage::setScale(int fan, int fullScale) {
    // An out-of-range fan or a scale of zero or less is ignored, and the scale stays as it was.
    if (fan >= 0 && fan < 3 && fullScale > 0) fullScale_[static_cast<std::size_t>(fan)] = fullScale;
}

void FanPage::drawLost(int fan) {
    PictureBox* d = dial(fan);
    if (!d) return;
    DialDrawn& drawn = drawn_[static_cast<std::size_t>(fan)];
    // The last needle stays recorded but is not replayed until drawNeedle clears lost.
    drawn.lost = true;
    d->channelAccess()->setLost();
    d->draw(&paint::drawFanLost, drawing(drawn));
}

void FanPage::clearDial(int fan) {
    if (PictureBox* d = dial(fan)) {
        // A cleared record makes a replay draw nothing.
        drawn_[static_cast<std::size_t>(fan)] = {};
        d->clear();
    }
}

void FanPage::setMark(int fan, bool on) {
    if (fan < 0 || fan > 2) return;
    marks_[static_cast<std::size_t>(fan)]->setVisible(on);
    // The alarm is shown both as the frame around the dial and in the dial's channel access.
    dials_[static_cast<std::size_t>(fan)]->channelAccess()->setAlarm(on);
}

QWidget* FanPage::mark(int fan) const {
    return fan >= 0 && fan < 3 ? marks_[static_cast<std::size_t>(fan)] : nullptr;
}

QWidget* FanPage::spin(int fan) const {
    return fan >= 0 && fan < 3 ? spins_[static_cast<std::size_t>(fan)] : nullptr;
}

}  // namespace velmon::window
