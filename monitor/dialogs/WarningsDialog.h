// "Warnings": the last entries of the warning log, newest first. It only
// reads the log; the monitor goes on watching while it is open, as it does
// under every dialog.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace velmon {

class WarningsDialog final : public QDialog {
public:
    // lines gives the last entries, newest first; where names the log file.
    using Lines = std::function<std::vector<std::string>()>;
    WarningsDialog(Lines lines, std::string where, QWidget* parent = nullptr);

    // Reads the log anew.
    void refresh();
    [[nodiscard]] QListWidget* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Lines lines_;
    QListWidget* list_ = nullptr;
};

inline constexpr const char* kNoWarnings = "No warnings recorded.";

}  // namespace velmon
