// "Actions": what Velmon does beyond the desktop when it warns, the [Actions]
// group of Velmon.ini as a form. "Test" sends a test event through the
// actions as the form stands (saved or not) and shows what each answered;
// OK saves the form, Cancel leaves the file as it was.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace velmon {

class IniSettingsBackend;
class SettingsText;

namespace actions {
class ActionEngine;
}
namespace window {
class QtActionLoop;
}

class ActionsDialog final : public QDialog {
public:
    // The keys of the form, in its order; the heartbeat's interval is last.
    static constexpr std::array<const char*, 11> kKeys{
        "Command", "OnCritical", "PushUrl", "PushToken", "MailTo", "MailServer",
        "MailFrom", "MailUser", "MailPasswordFile", "HeartbeatUrl", "HeartbeatInterval"};

    explicit ActionsDialog(IniSettingsBackend& settings, QWidget* parent = nullptr);
    ~ActionsDialog() override;

    QLineEdit* field(const char* key) const;
    QSpinBox* interval() const { return interval_; }
    QPushButton* cmdTest() const { return cmdTest_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPlainTextEdit* answers() const { return answers_; }
    // True while a test waits for its answers.
    [[nodiscard]] bool testing() const;

    void test();
    void save();

private:
    [[nodiscard]] std::string value(std::size_t key) const;
    [[nodiscard]] SettingsText formText() const;
    void say(const QString& line);

    IniSettingsBackend& settings_;
    std::array<QLineEdit*, kKeys.size() - 1> fields_{};
    QSpinBox* interval_ = nullptr;
    QPlainTextEdit* answers_ = nullptr;
    QPushButton* cmdTest_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    std::unique_ptr<window::QtActionLoop> loop_;
    std::unique_ptr<actions::ActionEngine> engine_;
};

}  // namespace velmon
