// The Sensors dialog's "Other sensors" page: the rows of OtherSensorsRules
// in a list grouped by device, each with its check box, its name, its value
// now, its threshold and the driver's limits and why.
#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "OtherSensorsRules.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmon {

class OtherSensorsPage final : public QWidget {
public:
    enum Column { Watched = 0, Name, Now, Threshold, Limits, Why, Columns };

    OtherSensorsPage(dialogs::OtherSensorsRules& rules, QWidget* parent = nullptr);

    // The values now, from the library's live list where it has them.
    void showValues(const std::optional<dialogs::SensorListing>& listing);

    QTreeWidget* list() const { return list_; }
    // By the rules' row.
    QTreeWidgetItem* item(int row) const { return rows_.at(static_cast<std::size_t>(row)).item; }
    QCheckBox* watchBox(int row) const { return rows_.at(static_cast<std::size_t>(row)).watch; }
    QLineEdit* nameEdit(int row) const { return rows_.at(static_cast<std::size_t>(row)).name; }
    QLineEdit* thresholdEdit(int row) const { return rows_.at(static_cast<std::size_t>(row)).threshold; }

private:
    struct Row {
        QTreeWidgetItem* item = nullptr;
        QCheckBox* watch = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* threshold = nullptr;
    };
    void addRow(int row, QTreeWidgetItem* heading);
    // The check box's state and tooltip after the threshold changed.
    void showWatch(int row);

    dialogs::OtherSensorsRules& rules_;
    QTreeWidget* list_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace velmon
