/*
 * Builds the Alarm Timing group box by hand, with one row per channel kind at a fixed top. Each
 * row has an on-delay spin box and a deadband box, filled from the rules' form and wired so each
 * change goes straight to SettingsRules. Fan and temperature use integer deadband boxes; voltage
 * uses a two-decimal one. The frame keeps only pointers to its boxes, while the rules hold the
 * values.
 */
#include "AlarmTimingFrame.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

namespace velmon {
namespace {

constexpr std::array<const char*, kChannelKinds> kCaptions{"Fan:", "Temp:", "Volt:"};
constexpr std::array<const char*, kChannelKinds> kWhat{"fan speed", "temperature", "voltage"};
// Rows start 24 pixels apart to fit the 22-pixel boxes; label() moves its text down 4 so it sits
// level with them.
constexpr std::array<int, kChannelKinds> kTops{20, 44, 68};

QLabel* label(QWidget* parent, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(left, top + 4);
    return l;
}

}  // namespace

AlarmTimingFrame::AlarmTimingFrame(dialogs::SettingsRules& rules, QWidget* parent)
    : QGroupBox(QStringLiteral("Alarm Timing"), parent) {
    // With no timing in the form the boxes show a default AlarmTiming; changes still reach rules,
    // which store nothing while its timing is empty.
    const AlarmTiming timing = rules.form().timing.value_or(AlarmTiming{});
    for (int k = 0; k < kChannelKinds; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const auto kind = static_cast<ChannelKind>(k);
        const int top = kTops[i];
        label(this, QString::fromLatin1(kCaptions[i]), 12, top);
        label(this, QStringLiteral("Warn after"), 60, top);
        auto* delay = new QSpinBox(this);
        delay->setRange(0, kMaxOnDelay);
        delay->setSuffix(QStringLiteral(" s"));
        delay->setGeometry(130, top, 64, 22);
        // The value is set before the connect below, so filling the box does not call back into
        // rules.
        delay->setValue(timing.onDelay[i]);
        delay->setToolTip(QStringLiteral("Seconds a %1 must stay past its threshold before it warns (0: at once)")
                              .arg(QLatin1String(kWhat[i])));
        QObject::connect(delay, &QSpinBox::valueChanged, this,
                         [&rules, kind](int v) { rules.setOnDelay(kind, v); });
        onDelay_[i] = delay;
        label(this, QStringLiteral("Clear when back by"), 214, top);
        const QString bandTip =
            QStringLiteral("How far a %1 must come back past its threshold before the warning ends")
                .arg(QLatin1String(kWhat[i]));
        if (kind == ChannelKind::Voltage) {
            voltBand_ = new QDoubleSpinBox(this);
            voltBand_->setRange(0.0, kMaxVoltDeadband);
            voltBand_->setDecimals(2);
            voltBand_->setSingleStep(0.05);
            voltBand_->setSuffix(QStringLiteral(" V"));
            voltBand_->setGeometry(340, top, 80, 22);
            voltBand_->setValue(timing.voltDeadband);
            voltBand_->setToolTip(bandTip);
            QObject::connect(voltBand_, &QDoubleSpinBox::valueChanged, this,
                             [&rules](double v) { rules.setDeadband(ChannelKind::Voltage, v); });
            // The voltage row ends here; the integer deadband box below serves fan and
            // temperature.
            continue;
        }
        auto* band = new QSpinBox(this);
        const bool fan = kind == ChannelKind::Fan;
        band->setRange(0, fan ? kMaxFanDeadband : kMaxTempDeadband);
        // Fan steps by 50 RPM, temperature by 1 °C.
        band->setSingleStep(fan ? 50 : 1);
        band->setSuffix(fan ? QStringLiteral(" RPM") : QStringLiteral(" \u00B0C"));
        band->setGeometry(340, top, 80, 22);
        band->setValue(fan ? timing.fanDeadband : timing.tempDeadband);
        band->setToolTip(bandTip);
        QObject::connect(band, &QSpinBox::valueChanged, this,
                         [&rules, kind](int v) { rules.setDeadband(kind, v); });
        (fan ? fanBand_ : tempBand_) = band;
    }
}

}  // namespace velmon
