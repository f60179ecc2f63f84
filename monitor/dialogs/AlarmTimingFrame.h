// The Settings dialog's "Alarm Timing" frame, shown on a machine of today:
// per channel kind, how long a condition must last before it warns and how
// far a reading must come back before the warning ends.
#pragma once

#include <QGroupBox>

#include <array>

#include "SettingsRules.h"

class QSpinBox;
class QDoubleSpinBox;

namespace velmon {

class AlarmTimingFrame final : public QGroupBox {
public:
    // Shows the form's timing and hands every change to rules.
    AlarmTimingFrame(dialogs::SettingsRules& rules, QWidget* parent);

    // The fields, for the tests: on-delay and deadband of each ChannelKind.
    QSpinBox* onDelay(ChannelKind kind) const { return onDelay_.at(static_cast<std::size_t>(kind)); }
    QSpinBox* fanDeadband() const { return fanBand_; }
    QSpinBox* tempDeadband() const { return tempBand_; }
    QDoubleSpinBox* voltDeadband() const { return voltBand_; }

    static constexpr int kHeight = 96;

private:
    std::array<QSpinBox*, kChannelKinds> onDelay_{};
    QSpinBox* fanBand_ = nullptr;
    QSpinBox* tempBand_ = nullptr;
    QDoubleSpinBox* voltBand_ = nullptr;
};

}  // namespace velmon
