// The Sensors dialog's "Other sensors": every sensor beyond the twelve, by
// device, with what the user may change of it (watched, name, threshold).
// Nothing reaches the monitor before OK, and then only what changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DialogPorts.h"
#include "SensorsRules.h"

namespace velmon::dialogs {

struct OtherSensorRow {
    std::string id;  // "amdgpu-pci-0300/temp2": how a row finds its channel again
    ExtraKind kind = ExtraKind::Other;
    ExtraDevice device = ExtraDevice::Other;
    ExtraAdvice advice = ExtraAdvice::Show;
    std::string libraryName;  // shown when the user set none
    std::string label, limits, why;
    // What the user sees and edits, and what it was at opening.
    bool watched = false, openedWatched = false;
    std::string name, openedName;            // empty: the library's
    std::string threshold, openedThreshold;  // as thresholdText writes it; empty: none
};

// "°C", "RPM", "V"; empty for a kind without a threshold.
const char* extraUnit(ExtraKind kind);

class OtherSensorsRules {
public:
    explicit OtherSensorsRules(DialogMonitor& monitor);

    // The rows of the monitor's extras: by device (Processor, Graphics,
    // Drives, Board, Battery, Other), the catalogue's order within each.
    [[nodiscard]] const std::vector<OtherSensorRow>& rows() const { return rows_; }
    [[nodiscard]] bool empty() const { return rows_.empty(); }

    // Whether the row may be ticked: a kind Velmon judges, with a threshold
    // (its own, or one typed in the row that reads).
    [[nodiscard]] bool canWatch(int row) const;
    // What the row's check box says when hovered: why it may not be ticked,
    // or why it is not watched by default.
    [[nodiscard]] std::string tip(int row) const;
    // The value now: from the library's live list where it has the sensor,
    // else the monitor's last reading, else the catalogue's.
    [[nodiscard]] std::string valueText(int row, const std::optional<SensorListing>& listing) const;

    void setWatched(int row, bool watched);
    void rename(int row, const std::string& name);
    void setThreshold(int row, const std::string& text);

    // Empty when every changed threshold reads; else what to say.
    [[nodiscard]] std::string problem() const;
    // OK: the changes, and only they, to the monitor (threshold before
    // watched, which needs one). A row whose sensor went is skipped.
    void apply();

private:
    [[nodiscard]] std::optional<ExtraThreshold> typed(const OtherSensorRow& r) const;
    DialogMonitor& monitor_;
    std::vector<OtherSensorRow> rows_;
};

}  // namespace velmon::dialogs
