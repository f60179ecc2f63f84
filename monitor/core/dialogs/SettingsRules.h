// frmSet's rules: the polling intervals, start with the session and the reset
// of selected thresholds. The widget mirrors the state held here. The watch
// goes on while the dialog stands, with the intervals and the timing in force
// at its opening: what the boxes say is taken when it closes.
#pragma once

#include <array>
#include <string>

#include "DialogPorts.h"

namespace velmon::dialogs {

// The threshold check boxes in the order the reset applies them: a box for
// each channel a page shows, in channel order (the twelve's by name).
enum class ResetRow : int {
    CpuFan, PowerFan, ChassisFan, CpuTemp, MbTemp, Vcore, V33, V5, V12, VMinus12, VMinus5
};
inline constexpr int kResetRows = [] {
    int rows = 0;
    for (const ChannelInfo& info : kChannelCatalog) rows += info.shown ? 1 : 0;
    return rows;
}();

// The channel whose threshold a reset row sets.
constexpr SensorChannel resetRowChannel(int row) {
    for (const ChannelInfo& info : kChannelCatalog)
        if (info.shown && row-- == 0) return info.channel;
    return channelAt(kChannelCount);
}

struct SettingsForm {
    std::array<std::string, kIntervalGroups> txtSec;
    std::array<int, kIntervalGroups> spinPosition{1, 1, 1};
    // The intervals as the boxes set them; in force once the dialog closes.
    std::array<std::int16_t, kIntervalGroups> intervals{};
    bool chkRun = false;
    std::array<bool, kResetRows> resetChecked{};
    std::array<bool, kResetRows> resetVisible{};
    // The "Alarm Timing" frame: shown where the machine offers its timing.
    std::optional<AlarmTiming> timing;
};

inline constexpr const char* kSettingsResetTitle = "Velmora";
inline constexpr const char* kSettingsResetText =
    "All select warning thresholds have been reset to default thresholds.";

class SettingsRules {
public:
    SettingsRules(DialogMonitor& monitor, Prompter& prompter, AutostartPort& autostart,
                  std::string programPath);

    // Form_Load; the window is centred by the widget.
    void formLoad();
    // txtSec_Change: the box shows text, whatever it is.
    void textChanged(int box, const std::string& text);
    // An arrow of UpDownSec(box): the box's new text, then UpDownSec_Change.
    // Returns the text the box now shows.
    std::string spinPressed(int box, bool up);
    void setRunChecked(bool checked) { form_.chkRun = checked; }
    void setResetChecked(ResetRow row, bool checked);
    // The alarm timing's fields (ChannelKind order); clamped to the ranges
    // of AlarmRules.h, returned as taken. Kept in the form until the dialog
    // closes; Cancel drops them.
    int setOnDelay(ChannelKind kind, int seconds);
    double setDeadband(ChannelKind kind, double value);
    // The rows of the channels the machine has, asked anew: after a change
    // of sensors, Settings shows the reset boxes of what is there now.
    void refreshChannels();

    // cmdDefault_Click and cmdOK_Click close through window, whose closing
    // runs formUnload before close() returns.
    void resetClicked(DialogWindow& window);
    void okClicked(DialogWindow& window);
    // Cancel: the intervals and the start-with-the-session box go
    // back to what they were at opening, then the dialog closes as OK does;
    // its closing then writes back only what was there.
    void cancelClicked(DialogWindow& window);
    // Form_Unload, however the dialog is closed; runs once per load: the
    // intervals the boxes set are put in force and stored.
    void formUnload();

    [[nodiscard]] const SettingsForm& form() const { return form_; }
    [[nodiscard]] bool loaded() const { return loaded_; }

private:
    void applyRow(ResetRow row);

    DialogMonitor& monitor_;
    Prompter& prompter_;
    AutostartPort& autostart_;
    std::string programPath_;
    SettingsForm form_;
    std::array<std::int16_t, kIntervalGroups> openedIntervals_{};
    bool openedRun_ = false;
    std::optional<AlarmTiming> openedTiming_;
    bool loaded_ = false;
};

}  // namespace velmon::dialogs
