/*
 * Builds the Summary panel: three captioned frames, and one caption-and-value row for each catalog
 * channel. It then keeps the rows in step with which fans are fitted and which sensors are
 * present. Rows the catalog shows are built first, packed in catalog order within their kind's
 * frame. The others are built on the panel and hidden. layOut and showPresence flag which fan and
 * voltage rows are shown, then call closeUp. closeUp packs the shown rows upward and makes each
 * alarm mark follow its value. Clicks land on the panel and are resolved to a channel by rowAt.
 */
#include "SummaryPage.h"

#include "Painters.h"

namespace velmon::window {
namespace {

// The number of each channel's caption (Label1 … Label12); a channel past
// those twelve takes the number after its place.
constexpr std::array<int, 12> kCaptionNumbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 10};
// Slots 0 to 8 keep their number plus one; slot 9 takes 11, slot 11 takes 10, and slot 12 takes
// 13.
constexpr int captionNumber(SensorChannel channel) {
    const auto c = slot(channel);
    return c < kCaptionNumbers.size() ? kCaptionNumbers[c] : static_cast<int>(c) + 1;
}

// A frame's rows stand one pitch apart from its first top.
struct FrameRows {
    int firstTop, pitch;
};
// Per kind, the first row's top and the step between rows. rowTop with 20 and 23 puts rows 0, 1
// and 2 at 20, 43 and 66.
constexpr std::array<FrameRows, kChannelKinds> kFrameRows{{{20, 23}, {24, 25}, {26, 26}}};
constexpr int rowTop(ChannelKind kind, int row) {
    const FrameRows& f = kFrameRows[slot(static_cast<int>(kind))];
    return f.firstTop + f.pitch * row;
}

}  // namespace

SummaryPage::SummaryPage(PictureBox* panel, PageHooks& hooks, ControlTable& controls) : panel_(panel) {
    // The labels take no mouse input: a click on a row is the panel's.
    panel->onClick = [this, &hooks](Qt::MouseButton, QPointF pos) {
        // A click off every row does nothing.
        if (const auto channel = rowAt(pos.toPoint()); channel && hooks.showHistory) hooks.showHistory(*channel);
    };
    auto* fra = new CaptionFrame(panel, QStringLiteral("Fan"), QRect(40, 28, 177, 97));
    fra->setToolTip(QStringLiteral("Fan Summary"));
    auto* frt = new CaptionFrame(panel, QStringLiteral("Temperature"), QRect(40, 138, 177, 82));
    frt->setToolTip(QStringLiteral("Temperature Summary"));
    auto* frv = new CaptionFrame(panel, QStringLiteral("Voltage"), QRect(235, 27, 177, 193));
    frv->setToolTip(QStringLiteral("Voltage Summary"));

    // The caption goes at x 28 and is stored by its caption number; the value label goes at
    // valueLeft on the same line and is returned.
    auto row = [this](QWidget* frame, int number, const char* caption, int top, int valueLeft,
                      const char* placeholder) {
        auto* c = new TextLabel(frame, 0xff00ffff, true, QString::fromLatin1(caption));
        c->move(28, top);
        caption_[static_cast<std::size_t>(number)] = c;
        auto* v = new TextLabel(frame, paint::kYellow, true, QString::fromLatin1(placeholder));
        v->move(valueLeft, top);
        return v;
    };
    // Each row in the order it is built: the rows a page shows in channel
    // order in their kind's frame, then input 1's, outside the frame, never shown.
    const std::array<QWidget*, kChannelKinds> frames{fra, frt, frv};
    // Counts the shown rows placed in each frame so far, so each next one takes the next pitch.
    std::array<int, kChannelKinds> rowsOfKind{};
    auto build = [&](const ChannelInfo& info) {
        const auto i = slot(info.index);
        const auto k = slot(static_cast<int>(info.kind));
        QWidget* frame = info.shown ? frames[k] : panel;
        // Rows not shown are put at 300 on the panel and hidden below.
        const int top = info.shown ? rowTop(info.kind, rowsOfKind[k]++) : 300;
        const int number = captionNumber(info.channel);
        TextLabel* value = nullptr;
        switch (info.kind) {
        case ChannelKind::Fan:
            value = fan_[i] = row(frame, number, info.summary, top, 103, "3500");
            // Every fan row joins fanRows_ in build order; layOut matches that order to
            // fanConfiguration by position. Voltage rows join only when shown.
            fanRows_.push_back({number, value});
            break;
        case ChannelKind::Temperature: value = temp_[i] = row(frame, number, info.summary, top, 103, "60"); break;
        case ChannelKind::Voltage:
            value = volt_[i] = row(frame, number, info.summary, top, 96, "2.8");
            if (info.shown) voltRows_.push_back({number, value});
            break;
        }
        // rows_ holds shown rows first, so rowAt tries them first.
        rows_.push_back({info.channel, caption_[slot(number)], value});
    };
    for (const ChannelInfo& info : kChannelCatalog)
        if (info.shown) build(info);
    for (const ChannelInfo& info : kChannelCatalog)
        if (!info.shown) build(info);
    noFan_ = new TextLabel(fra, 0xff00ffff, true, QStringLiteral("None on this machine"));
    noFan_->setBox(QRect(0, 43, 177, 13));
    noFan_->hide();
    noVolt_ = new TextLabel(frv, 0xff00ffff, true, QStringLiteral("None on this machine"));
    noVolt_->setBox(QRect(0, 90, 177, 13));
    noVolt_->hide();
    for (const ChannelRow& r : rows_) {
        if (!channelInfo(r.channel).shown) {
            r.caption->hide();
            r.value->hide();
        }
    }
    for (const ChannelRow& r : rows_)
        marks_[slot(r.channel)] = std::make_unique<AlarmRowMark>(r.value->parentWidget(), r.value, 14);

    for (int f = 0; f < 3; ++f) {
        controls.add(Ctl::FanSummaryValue, f, fan_[static_cast<std::size_t>(f)]);
        // Caption numbers start at 1, so fan f's caption is taken at f + 1.
        controls.add(Ctl::FanSummaryCaption, f, caption_[static_cast<std::size_t>(f + 1)]);
    }
    for (int g = 0; g < 2; ++g) controls.add(Ctl::TempSummaryValue, g, temp_[static_cast<std::size_t>(g)]);
    for (int i = 0; i < kVoltCount; ++i) controls.add(Ctl::VoltSummaryValue, i, volt_[static_cast<std::size_t>(i)]);
}

std::optional<SensorChannel> SummaryPage::rowAt(QPoint pos) const {
    for (const ChannelRow& r : rows_) {
        if (!r.caption->isVisibleTo(panel_)) continue;
        // The whole line, from the lamp left of the caption to the value's end.
        const QRect caption(r.caption->mapTo(panel_, QPoint(0, 0)), r.caption->size());
        const QRect value(r.value->mapTo(panel_, QPoint(0, 0)), r.value->size());
        // Rows hidden on the panel are skipped. The hit box is the caption and value joined,
        // widened 14 px left for the lamp and 4 px elsewhere; the first row that contains the
        // point wins.
        if (caption.united(value).adjusted(-14, -4, 4, 4).contains(pos)) return r.channel;
    }
    return std::nullopt;
}

void SummaryPage::layOut(const std::array<int, 3>& fanConfiguration) {
    bool anyFan = false;
    for (std::size_t f = 0; f < 3; ++f) {
        // Any nonzero entry counts as fitted.
        const bool fitted = fanConfiguration[f] != 0;
        anyFan = anyFan || fitted;
        fan_[f]->setVisible(fitted);
        caption_[f + 1]->setVisible(fitted);
    }
    // Without a single fan the frame would stand empty.
    noFan_->setVisible(!anyFan);
    for (std::size_t f = 0; f < fanRows_.size(); ++f) fanRows_[f].shown = fanConfiguration[f] != 0;
    // closeUp moves the remaining fan rows up over the gaps left by unfitted fans.
    closeUp();
}

void SummaryPage::showPresence(const ChannelPresence& presence) {
    for (std::size_t g = 0; g < 2; ++g) {
        if (presence.temp(static_cast<int>(g))) {
            // A present sensor only loses the no-sensor tip; its value text is left to the next
            // reading.
            temp_[g]->setToolTip(QString());
            continue;
        }
        temp_[g]->setLabelText(QStringLiteral("No sensor"));
        temp_[g]->setToolTip(QString::fromLatin1(kNoTemperatureSensorTips[g]));
    }
    bool anyShownRail = false;
    for (int i = 0; i < kVoltCount; ++i) {
        const ChannelInfo& info = channelInfo(voltChannel(i));
        TextLabel* caption = caption_[slot(captionNumber(info.channel))];
        if (presence.volt(i)) {
            // Only rails the catalog shows count toward the voltage frame not being empty.
            anyShownRail = anyShownRail || info.shown;
            if (info.shown) {
                volt_[slot(i)]->show();
                caption->show();
            }
            continue;
        }
        // The page lists only the rails the machine has.
        volt_[slot(i)]->hide();
        if (info.shown) caption->hide();
    }
    noVolt_->setVisible(!anyShownRail);
    // Each row's shown flag is read back from its caption's visibility, as just set above.
    for (Row& r : voltRows_) r.shown = !caption_[static_cast<std::size_t>(r.caption)]->isHidden();
    closeUp();
}

void SummaryPage::closeUp() {
    auto place = [this](auto& rows, ChannelKind kind) {
        // k counts only shown rows, so they pack from the first top without gaps. Values keep
        // their x and move only down or up.
        int k = 0;
        for (Row& r : rows) {
            if (!r.shown) continue;
            const int top = rowTop(kind, k++);
            caption_[static_cast<std::size_t>(r.caption)]->move(28, top);
            r.value->move(r.value->x(), top);
        }
    };
    place(fanRows_, ChannelKind::Fan);
    place(voltRows_, ChannelKind::Voltage);
    // The marks follow after all moves, so each lamp ends beside its value's new place.
    for (const auto& m : marks_) m->follow();
}

void SummaryPage::setAlarmMark(SensorChannel channel, bool on) {
    const auto c = static_cast<std::size_t>(channel);
    // The channel number is the mark's index; numbers beyond the marks are ignored.
    if (c < marks_.size()) marks_[c]->setOn(on);
}

bool SummaryPage::alarmMarkOn(SensorChannel channel) const {
    const auto c = static_cast<std::size_t>(channel);
    return c < marks_.size() && marks_[c]->isOn();
}

QWidget* SummaryPage::caption(int row) const {
    // Caption numbers start at 1, so 0 and anything past the last give null.
    return row >= 1 && static_cast<std::size_t>(row) < caption_.size() ? caption_[static_cast<std::size_t>(row)] : nullptr;
}

}  // namespace velmon::window
