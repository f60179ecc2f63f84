/*
 * Builds the Sensors page and keeps it current: one framed group per device in a fixed order, one
 * row per listed extra channel. show() rebuilds the whole sheet when the listed channels differ
 * from last time, or when channel < 0. Otherwise it only refreshes that channel's row. The sheet
 * sits inside the wheel area and is moved up by the scroll offset. Every scroll route goes through
 * scrollBy, which clamps the offset and updates the arrow strip. Readings of rows in warning blink
 * on a 700 ms timer. Spin steps are shown at once and sent to the core through the hooks.
 */
#include "SensorsPage.h"

#include "Painters.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmon::window {
namespace {

constexpr QRgb kCyan = 0xff00ffff;
constexpr QRgb kGrey = 0xff909090;
// The visible list area; kScroll is the arrow strip just right of it, of the same height.
constexpr QRect kViewport(10, 8, 422, 237);
constexpr QRect kScroll(438, 8, 12, 237);
constexpr int kRowHeight = 18, kFirstRow = 18, kFramePad = 4, kFrameGap = 10;
constexpr int kLampLeft = 10, kNameLeft = 24, kNameWidth = 150, kValueLeft = 180;
constexpr int kLowerSpinLeft = 268, kThresholdLeft = 290, kUpperSpinLeft = 382;
// Frames follow this order, not the order of the channels in extras.
constexpr std::array<ExtraDevice, 6> kDeviceOrder{ExtraDevice::Cpu,   ExtraDevice::Gpu,     ExtraDevice::Drive,
                                                  ExtraDevice::Board, ExtraDevice::Battery, ExtraDevice::Other};

// Bounds of what a threshold may be set to on the page.
constexpr float kTempLow = 1, kTempHigh = 150;
constexpr float kFanLow = 100, kFanHigh = 10000;
// So a voltage threshold stays within ±20.00 V.
constexpr int kVoltLimit = 2000;  // hundredths of a volt either side of 0

// C++ division truncates toward zero; this rounds toward minus infinity for b > 0. floorDiv(-7, 5)
// is -((7 + 4) / 5) = -2, and ceilDiv(-7, 5) is -floorDiv(7, 5) = -1.
long floorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long ceilDiv(long a, long b) { return -floorDiv(-a, b); }

void setColour(QLabel* label, QRgb colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    label->setPalette(pal);
}

// Width is in pixels, measured in the rows' label font; text that does not fit loses its right end
// to an ellipsis.
QString elided(const QString& text, int width) {
    return QFontMetrics(labelFont(true)).elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// One filter serves every row. Each watched label carries its channel in the "velmonRow" property,
// so no per-row object is needed. Moves, and left-button presses and releases, are swallowed so
// the labels do nothing of their own with them. ClickWatch decides whether press to release was a
// click.
class SensorsPage::RowClicks final : public QObject {
public:
    explicit RowClicks(SensorsPage& page) : page_(page) {}
    void watch(QWidget* label, int channel) {
        label->installEventFilter(this);
        label->setProperty("velmonRow", channel);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (type == QEvent::MouseMove) {
            click_.move(at);
            return true;
        }
        if (mouse->button() != Qt::LeftButton) return false;
        if (type == QEvent::MouseButtonPress) {
            click_.press(at);
            return true;
        }
        if (!click_.release(at)) return true;
        // The row is looked up by channel at release, so a list rebuilt since the press finds the
        // current row or none.
        const Row* r = page_.row(watched->property("velmonRow").toInt());
        if (r && page_.hooks_.showExtraHistory) page_.hooks_.showExtraHistory(r->id);
        return true;
    }

private:
    SensorsPage& page_;
    ClickWatch click_;
};

std::optional<ExtraThreshold> extraThresholdStep(ExtraKind kind, const ExtraThreshold& now, bool up, bool upperEnd) {
    ExtraThreshold next = now;
    switch (kind) {
    case ExtraKind::Temp: {
        // 84.85 steps to 85 or 84: whole degrees from there on.
        const float t = up ? std::floor(now.upper + 0.001F) + 1 : std::ceil(now.upper - 0.001F) - 1;
        if (t < kTempLow || t > kTempHigh) return std::nullopt;
        next.upper = t;
        return next;
    }
    case ExtraKind::Fan: {
        // The reading is rounded to whole RPM, then moved to the next multiple of 100. 1250 goes
        // up to 1300 or down to 1200, and 1300 goes up to 1400. The result must stay within 100 to
        // 10000 RPM.
        const long rpm = std::lround(now.lower);
        const long n = up ? (floorDiv(rpm, 100) + 1) * 100 : (ceilDiv(rpm, 100) - 1) * 100;
        if (n < kFanLow || n > kFanHigh) return std::nullopt;
        next.lower = static_cast<float>(n);
        return next;
    }
    case ExtraKind::Volt: {
        // Volts are handled in hundredths and step by 5. A lower end of 3.13 is 313: up gives (62
        // + 1) * 5 = 315, and down gives (63 - 1) * 5 = 310.
        const long lower = std::lround(now.lower * 100), upper = std::lround(now.upper * 100);
        const long end = upperEnd ? upper : lower;
        const long n = up ? (floorDiv(end, 5) + 1) * 5 : (ceilDiv(end, 5) - 1) * 5;
        if (n < -kVoltLimit || n > kVoltLimit) return std::nullopt;
        // The band keeps at least one step between its ends.
        if (upperEnd ? n < lower + 5 : n > upper - 5) return std::nullopt;
        (upperEnd ? next.upper : next.lower) = static_cast<float>(n) / 100.0F;
        return next;
    }
    // A kind of Other has no threshold to step.
    case ExtraKind::Other: break;
    }
    return std::nullopt;
}

// Other kinds are left out even when watched. Any other channel is listed if watched, or if its
// advice is not Junk.
bool listedOnPage(const ExtraChannel& channel) {
    if (channel.entry.kind == ExtraKind::Other) return false;
    return channel.state.watched || channel.entry.advice != ExtraAdvice::Junk;
}

SensorsPage::SensorsPage(QWidget* window, PageHooks& hooks, ControlTable& controls)
    : clicks_(std::make_unique<RowClicks>(*this)),
      hooks_(hooks),
      panel_(artBox(window, art::Art::PageTexture)),
      oval_(new SensorsOval(window)),
      viewport_(new WheelArea(panel_)),
      scroll_(new ScrollArrows(panel_, kScroll, kRowHeight)),
      none_(new TextLabel(panel_, kCyan, true, QStringLiteral("None on this machine"))),
      blink_(new QTimer(panel_)) {
    // The panel starts hidden at (32, 32). The viewport and the scroll strip live on it; the sheet
    // of rows is made by the first rebuild.
    panel_->move(32, 32);
    panel_->setToolTip(QStringLiteral("Other Sensors"));
    panel_->hide();
    controls.add(Ctl::PagePanel, static_cast<int>(Page::Sensors), panel_);
    viewport_->setGeometry(kViewport);
    viewport_->rowHeight = kRowHeight;
    viewport_->onWheel = [this](int pixels) { scrollBy(pixels); };
    scroll_->onScroll = [this](int pixels) { scrollBy(pixels); };
    none_->setBox(QRect(0, 120, 458, 13));
    blink_->setInterval(700);
    QObject::connect(blink_, &QTimer::timeout, panel_, [this] { blink(); });
    // The oval asks for the page the way a page button does; pageOnShow then holds it down.
    oval_->onPress = [this] {
        if (hooks_.events) hooks_.events->pageButtonPressed(static_cast<int>(Page::Sensors));
    };
}

SensorsPage::~SensorsPage() = default;

void SensorsPage::pageOnShow(int page) { oval_->setHeld(page == static_cast<int>(Page::Sensors)); }

// Listed channels are collected device by device in kDeviceOrder, and in extras order within a
// device. So equal lists mean the same rows in the same places.
void SensorsPage::show(const ExtraChannels& extras, int channel) {
    std::vector<int> listed;
    for (ExtraDevice device : kDeviceOrder)
        for (int i = 0; i < extras.size(); ++i)
            if (extras.at(i).entry.device == device && listedOnPage(extras.at(i))) listed.push_back(i);
    if (channel < 0 || listed != listed_) {
        listed_ = std::move(listed);
        rebuild(extras);
        return;
    }
    // A channel that is not listed has no row, and nothing happens.
    if (Row* r = row(channel)) refresh(*r, extras.at(channel), false);
}

void SensorsPage::rebuild(const ExtraChannels& extras) {
    // The frames take their rows' widgets with them; the marks only point at
    // them. Later, as a spin being pressed may be among them.
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater();
    }
    rows_.clear();
    sheet_ = new QWidget(viewport_);
    int top = 0;
    // k advances in the inner loop. Each pass takes the run of listed channels of one device; a
    // device's channels are consecutive because listed_ is grouped by device.
    for (std::size_t k = 0; k < listed_.size();) {
        const ExtraDevice device = extras.at(listed_[k]).entry.device;
        std::size_t end = k;
        while (end < listed_.size() && extras.at(listed_[end]).entry.device == device) ++end;
        const int count = static_cast<int>(end - k);
        const QString heading = QString::fromLatin1(deviceHeading(device));
        // Three rows make a frame 18 + 3 * 18 + 4 = 76 high.
        auto* frame = new CaptionFrame(sheet_, heading,
                                       QRect(0, top, kViewport.width(), kFirstRow + count * kRowHeight + kFramePad));
        for (int n = 0; k < end; ++k, ++n) {
            const ExtraChannel& c = extras.at(listed_[k]);
            const int y = kFirstRow + n * kRowHeight;
            Row r;
            r.channel = listed_[k];
            r.id = c.entry.id;
            r.kind = c.entry.kind;
            r.heading = heading;
            r.name = new TextLabel(frame, kCyan, true);
            r.name->move(kNameLeft, y);
            r.value = new TextLabel(frame, paint::kYellow, true);
            r.value->move(kValueLeft, y);
            r.mark = std::make_unique<AlarmRowMark>(frame, r.value, kLampLeft);
            r.threshold = new TextLabel(frame, paint::kRed, true);
            r.threshold->move(kThresholdLeft, y);
            // The spin's handler keeps the channel number, not the Row. rows_ may reallocate as it
            // grows, so the row is looked up again on each step.
            const int channel = r.channel;
            clicks_->watch(r.name, channel);
            clicks_->watch(r.value, channel);
            auto spin = [&](int left, bool upperEnd) {
                auto* s = new SpinArrows(frame);
                s->move(left, y - 2);
                s->onStep = [this, channel, upperEnd](bool up) {
                    if (Row* target = row(channel)) step(*target, up, upperEnd);
                };
                return s;
            };
            r.lower = spin(kLowerSpinLeft, false);
            // Only a voltage band gets a second spin, for its upper end.
            if (c.entry.kind == ExtraKind::Volt) r.upper = spin(kUpperSpinLeft, true);
            rows_.push_back(std::move(r));
            // Refreshed after push_back so the row can be found. Passing true leaves a rising
            // warning to the end of the rebuild.
            refresh(rows_.back(), c, true);
        }
        top += frame->height() + kFrameGap;
    }
    // The sheet is the frames plus the gaps between them, with no gap after the last; an empty
    // list gives height 0.
    sheet_->setGeometry(0, 0, kViewport.width(), std::max(0, top - kFrameGap));
    sheet_->show();
    none_->setVisible(rows_.empty());
    oval_->setVisible(!rows_.empty());
    // A shorter list could leave the old offset past the end, so it is clamped to the new range.
    offset_ = std::clamp(offset_, 0, scrollRange());
    placeSheet();
    blinkShown_ = true;
    blink_->stop();
    // After a rebuild the blink starts over with readings shown. It runs again only if some row
    // warns, and the first such row is scrolled into view.
    const auto warning = std::find_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.alarm; });
    if (warning == rows_.end()) return;
    blink_->start();
    bringIntoView(*warning);
}

void SensorsPage::bringIntoView(const Row& r) {
    // The reading's top in sheet coordinates, as its frame's y plus its own y within the frame.
    const int y = r.value->parentWidget()->y() + r.value->y();
    // If the row or the caption space above it is out of view, the sheet scrolls so the row sits
    // kFirstRow below the top. Example: y 300 at offset 0 is below 237, so it scrolls by 282, then
    // is clamped to the range.
    if (y - kFirstRow < offset_ || y + kRowHeight > offset_ + kViewport.height()) scrollBy(y - kFirstRow - offset_);
}

void SensorsPage::refresh(Row& r, const ExtraChannel& c, bool building) {
    const QString name = q(c.name());
    r.name->setLabelText(elided(name, kNameWidth));
    QString tip = name + QStringLiteral("\n") + q(c.entry.id);
    if (!c.entry.limits.empty()) tip += QStringLiteral(", ") + q(c.entry.limits);
    if (!c.entry.why.empty()) tip += QStringLiteral("\n") + q(c.entry.why);
    if (c.state.watched) tip += QStringLiteral("\nClick for its history");
    r.name->setToolTip(tip);
    // A sensor not watched is not polled: what the library read at the start,
    // in grey, is better than a blank.
    const bool fromStart = !c.state.watched && !c.state.reading && c.entry.value && !c.state.stopped;
    if (fromStart) {
        // A channel holding only the kind and the start-up value, so extraValueText formats it in
        // place of a live reading.
        ExtraChannel start;
        start.entry.kind = c.entry.kind;
        start.state.reading = c.entry.value;
        r.value->setLabelText(q(extraValueText(start)));
    } else {
        r.value->setLabelText(q(extraValueText(c)));
    }
    setColour(r.value, fromStart ? kGrey : paint::kYellow);
    r.value->setToolTip(fromStart ? QStringLiteral("Read when Velmon started; not watched") : QString());
    // Only a watched channel with a threshold shows it and its spins. r.set keeps a copy for step
    // to work from.
    const bool judged = c.state.watched && c.state.threshold.has_value();
    r.set = judged ? c.state.threshold : std::nullopt;
    r.threshold->setLabelText(judged ? q(extraThresholdText(c)) : QStringLiteral("not watched"));
    setColour(r.threshold, judged ? paint::kRed : kGrey);
    r.threshold->setToolTip(judged ? QStringLiteral("Warning Threshold of %1").arg(name)
                                   : QStringLiteral("Not watched: tick it in the Sensors dialog to watch it"));
    r.lower->setVisible(judged);
    r.lower->setToolTip(QStringLiteral("Adjust Warning Threshold of %1").arg(name));
    if (r.upper) {
        r.upper->setVisible(judged);
        // A band's lower spin takes a tip that names its end, replacing the plain one set above.
        r.lower->setToolTip(QStringLiteral("Adjust Lower Warning Threshold of %1").arg(name));
        r.upper->setToolTip(QStringLiteral("Adjust Upper Warning Threshold of %1").arg(name));
    }
    // Only the change from not warning to warning scrolls to the row and starts the blink; a row
    // already warning is left where it is.
    const bool rose = c.state.alarm && !r.alarm;
    r.alarm = c.state.alarm;
    r.mark->setOn(r.alarm);
    r.mark->follow();
    // A cleared warning shows the reading, which the blink may have left hidden.
    if (!r.alarm) r.value->show();
    if (rose && building) return;  // the rebuild shows its first warning itself
    if (rose) {
        bringIntoView(r);
        if (!blink_->isActive()) blink_->start();
    } else if (std::none_of(rows_.begin(), rows_.end(), [](const Row& x) { return x.alarm; })) {
        blink_->stop();
        blinkShown_ = true;
    }
}

void SensorsPage::step(Row& r, bool up, bool upperEnd) {
    // Rows without a threshold have their spins hidden and no value to step from.
    if (!r.set) return;
    const std::optional<ExtraThreshold> next = extraThresholdStep(r.kind, *r.set, up, upperEnd);
    // At a bound the threshold stays as it is, and nothing is sent.
    if (!next) return;
    // Shown at once, so a held arrow steps on from it before the core answers.
    r.set = next;
    // A channel holding only the kind and the new threshold, used just to format the label.
    ExtraChannel shown;
    shown.entry.kind = r.kind;
    shown.state.threshold = next;
    r.threshold->setLabelText(q(extraThresholdText(shown)));
    if (hooks_.events) hooks_.events->extraThresholdChanged(r.channel, *next);
}

void SensorsPage::blink() {
    blinkShown_ = !blinkShown_;
    // Readings of rows in warning alternate between shown and hidden; the rest stay shown.
    for (Row& r : rows_) r.value->setVisible(!r.alarm || blinkShown_);
}

int SensorsPage::scrollRange() const {
    // How far the sheet can move up: its height beyond the viewport, at least 0. Before the first
    // rebuild there is no sheet, and the range is 0.
    return sheet_ ? std::max(0, sheet_->height() - kViewport.height()) : 0;
}

void SensorsPage::scrollBy(int pixels) {
    offset_ = std::clamp(offset_ + pixels, 0, scrollRange());
    placeSheet();
}

void SensorsPage::placeSheet() {
    if (sheet_) sheet_->move(0, -offset_);
    // The viewport height is the strip's page, so a click on its track moves one screenful.
    scroll_->setRange(offset_, scrollRange(), kViewport.height());
}

// A linear search by extra channel number; null for a channel not listed.
SensorsPage::Row* SensorsPage::row(int channel) {
    for (Row& r : rows_)
        if (r.channel == channel) return &r;
    return nullptr;
}

const SensorsPage::Row* SensorsPage::row(int channel) const {
    for (const Row& r : rows_)
        if (r.channel == channel) return &r;
    return nullptr;
}

std::vector<SensorsPage::RowView> SensorsPage::rows() const {
    std::vector<RowView> out;
    for (const Row& r : rows_)
        out.push_back({r.channel, r.heading, r.name->text(), r.value->text(), r.threshold->text(), r.mark->isOn(),
                       !r.value->isHidden(), !r.lower->isHidden(), r.name->geometry(), r.value->geometry(),
                       r.threshold->geometry()});
    return out;
}

QWidget* SensorsPage::spin(int channel, bool upperEnd) const {
    const Row* r = row(channel);
    if (!r) return nullptr;
    // upper is null on rows that are not voltage bands.
    return upperEnd ? r->upper : r->lower;
}

QWidget* SensorsPage::rowName(int channel) const {
    const Row* r = row(channel);
    return r ? r->name : nullptr;
}

QWidget* SensorsPage::rowValue(int channel) const {
    const Row* r = row(channel);
    return r ? r->value : nullptr;
}

}  // namespace velmon::window
