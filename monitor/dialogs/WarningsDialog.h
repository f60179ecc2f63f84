// "Warnings": the warning log as a table, newest first. It only reads the
// log; the monitor goes on watching while it is open, as it does under every
// dialog.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

namespace velmon {

class WarningsDialog final : public QDialog {
public:
    // lines gives the last entries, newest first; where names the log file.
    using Lines = std::function<std::vector<std::string>()>;
    WarningsDialog(Lines lines, std::string where, QWidget* parent = nullptr);

    enum Column { Time, Channel, Event, Value, Threshold, Lasted, Columns };

    // Reads the log anew, keeping the channel chosen in the filter.
    void refresh();
    // Shows only the rows of that channel; "" for all.
    void showChannel(const QString& channel);
    // The selected rows that are shown (all shown rows when none is
    // selected), tab-separated under the column names, to the clipboard.
    void copy();

    [[nodiscard]] QTableWidget* table() const { return table_; }
    [[nodiscard]] QComboBox* filter() const { return filter_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitWidth();

    Lines lines_;
    QTableWidget* table_ = nullptr;
    QComboBox* filter_ = nullptr;
    QLabel* empty_ = nullptr;
    bool fitted_ = false;
};

inline constexpr const char* kNoWarnings = "No warnings recorded.";

}  // namespace velmon
