/*
 * Shows the rows of OtherSensorsRules as a two-level list: a bold heading item each time the
 * device differs from the row before, and under it one item per row, with its editors embedded as
 * item widgets. Edits go straight into the rules by row index. A change to the watched state or to
 * the threshold calls showWatch, which rereads the rules, so the check box shows what they
 * accepted. rows_ is indexed as the rules' rows are, because addRow appends in the same order.
 * showValues rewrites only the Now column.
 */
#include "OtherSensorsPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace velmon {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// "crit=100,emergency=105" as a person reads it: "crit 100, emergency 105".
QString limitsText(const std::string& limits) {
    // Both an empty string and "-" mean the driver gives no limits.
    if (limits.empty() || limits == "-") return QStringLiteral("none");
    QString t = text(limits);
    t.replace(QLatin1Char('='), QLatin1Char(' '));
    t.replace(QLatin1Char(','), QStringLiteral(", "));
    return t;
}

}  // namespace

OtherSensorsPage::OtherSensorsPage(dialogs::OtherSensorsRules& rules, QWidget* parent)
    : QWidget(parent), rules_(rules) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(4);
    auto* intro = new QLabel(
        QStringLiteral("Sensors beyond the twelve channels. A ticked sensor warns as the channels do when it "
                       "passes its threshold; the name is how warnings and the panel call it."),
        this);
    intro->setWordWrap(true);
    box->addWidget(intro);

    list_ = new QTreeWidget(this);
    list_->setColumnCount(Columns);
    list_->setHeaderLabels({QStringLiteral("Watched"), QStringLiteral("Name"), QStringLiteral("Now"),
                            QStringLiteral("Threshold"), QStringLiteral("Driver's Limits"), QStringLiteral("Why")});
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setIndentation(10);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setMinimumHeight(80);
    box->addWidget(list_, 1);

    QTreeWidgetItem* heading = nullptr;
    std::optional<ExtraDevice> device;
    for (int r = 0; r < static_cast<int>(rules_.rows().size()); ++r) {
        const auto& row = rules_.rows()[static_cast<std::size_t>(r)];
        // A heading starts whenever the device differs from the previous row's. Rows therefore
        // need to come grouped by device to get one heading per device. device starts empty, so
        // the first row always opens a heading.
        if (!device || *device != row.device) {
            device = row.device;
            heading = new QTreeWidgetItem(list_, {QString::fromLatin1(deviceHeading(row.device))});
            // Enabled but neither selectable nor editable, and spanning every column, so the
            // heading reads as a label.
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = heading->font(0);
            bold.setBold(true);
            heading->setFont(0, bold);
            heading->setFirstColumnSpanned(true);
        }
        addRow(r, heading);
    }
    // Expanded here because every row sits under a heading, and setItemsExpandable(false) leaves
    // the user no way to open them.
    list_->expandAll();
    // One height for every row, that of a row's edit boxes, so the list reads evenly.
    const int height = QLineEdit().sizeHint().height() + 2;
    // setUniformRowHeights below lets the view use one row's height for all of them.
    for (QTreeWidgetItemIterator it(list_); *it; ++it) (*it)->setSizeHint(Watched, QSize(0, height));
    list_->setUniformRowHeights(true);

    // Whole texts where they fit; the list scrolls sideways in a narrow window.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(40);
    for (int c : {Now, Threshold, Limits}) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The check boxes carry their text themselves, which the header does not measure.
    int watchWidth = header->sectionSizeHint(Watched);
    // The widest check box text plus the indentation and 4 pixels, never less than the header's
    // own width: a box 120 pixels wide with indentation 10 gives 134.
    for (const Row& row : rows_) watchWidth = std::max(watchWidth, row.watch->sizeHint().width() + list_->indentation() + 4);
    list_->setColumnWidth(Watched, watchWidth);
    list_->setColumnWidth(Name, 150);
    // Until a listing arrives, each Now cell shows what valueText gives for none.
    showValues(std::nullopt);
}

void OtherSensorsPage::addRow(int r, QTreeWidgetItem* heading) {
    const auto& row = rules_.rows()[static_cast<std::size_t>(r)];
    auto* item = new QTreeWidgetItem(heading);
    item->setFlags(Qt::ItemIsEnabled);
    item->setText(Limits, limitsText(row.limits));
    item->setText(Why, text(row.why));
    item->setToolTip(Why, text(row.why));

    // The driver's label, else the sensor's own ("intrusion0"); the whole ID is in the tooltip.
    const std::string feature = row.id.substr(row.id.rfind('/') + 1);
    auto* watch = new QCheckBox(text(row.label.empty() ? feature : row.label), list_);
    watch->setChecked(row.watched);
    // Captures the row index rather than a Row reference, because rows_ may reallocate as later
    // rows are added.
    QObject::connect(watch, &QCheckBox::toggled, this, [this, r](bool on) {
        rules_.setWatched(r, on);
        // showWatch rereads the rules, so if they refuse the change the box springs back.
        showWatch(r);
    });
    list_->setItemWidget(item, Watched, watch);

    auto* name = new QLineEdit(text(row.name), list_);
    name->setPlaceholderText(text(row.libraryName));
    // Typing stops at kExtraNameLimit characters.
    name->setMaxLength(static_cast<int>(kExtraNameLimit));
    name->setToolTip(QStringLiteral("The Name Warnings and the Panel Use; Empty for \"%1\"").arg(text(row.libraryName)));
    // textEdited fires only on user edits, not on setText from code, so filling the box does not
    // rename the sensor.
    QObject::connect(name, &QLineEdit::textEdited, this, [this, r](const QString& now) { rules_.rename(r, now.toStdString()); });
    list_->setItemWidget(item, Name, name);

    QLineEdit* threshold = nullptr;
    // Sensors of kind Other get no threshold cell; their Row keeps a null threshold, which
    // thresholdEdit then returns.
    if (row.kind != ExtraKind::Other) {
        auto* cell = new QWidget(list_);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 4, 0);
        line->setSpacing(3);
        threshold = new QLineEdit(text(row.threshold), cell);
        threshold->setPlaceholderText(QStringLiteral("none"));
        // A voltage takes a range such as 0.90..1.30, hence the wider box.
        threshold->setFixedWidth(row.kind == ExtraKind::Volt ? 76 : 46);
        threshold->setToolTip(row.kind == ExtraKind::Volt ? QStringLiteral("Lower..Upper Volts, as 0.90..1.30")
                              : row.kind == ExtraKind::Fan ? QStringLiteral("Warns at or below this speed")
                                                           : QStringLiteral("Warns at or above this temperature"));
        QObject::connect(threshold, &QLineEdit::textEdited, this, [this, r](const QString& now) {
            rules_.setThreshold(r, now.toStdString());
            // A typed threshold can make the sensor watchable or not, so the box's state and tip
            // are refreshed on each edit.
            showWatch(r);
        });
        line->addWidget(threshold);
        line->addWidget(new QLabel(QString::fromUtf8(dialogs::extraUnit(row.kind)), cell));
        line->addStretch(1);
        list_->setItemWidget(item, Threshold, cell);
    }
    // Pushed before showWatch, which looks the row up by index with at and would throw otherwise.
    rows_.push_back(Row{item, watch, name, threshold});
    showWatch(r);
}

void OtherSensorsPage::showWatch(int r) {
    const Row& row = rows_.at(static_cast<std::size_t>(r));
    // Blocked so that setting the box from the rules does not fire toggled and write back to them.
    const QSignalBlocker block(row.watch);
    row.watch->setChecked(rules_.rows()[static_cast<std::size_t>(r)].watched);
    row.watch->setEnabled(rules_.canWatch(r));
    const QString tip = text(rules_.tip(r));
    row.watch->setToolTip(tip);
    for (int c : {Watched, Now, Limits}) row.item->setToolTip(c, tip);
}

void OtherSensorsPage::showValues(const std::optional<dialogs::SensorListing>& listing) {
    // Row r of rows_ is row r of the rules, so valueText gets the matching index.
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        rows_[static_cast<std::size_t>(r)].item->setText(Now, text(rules_.valueText(r, listing)));
}

}  // namespace velmon
