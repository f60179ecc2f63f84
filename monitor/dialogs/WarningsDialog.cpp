/*
 * Shows the warning log as a read-only table, with a channel filter and copying to the clipboard.
 * Each time the window is shown, showEvent calls refresh and then fitWidth. refresh rebuilds every
 * row from warningEntries, rebuilds the filter while keeping the chosen channel, and reapplies the
 * filter. fitWidth then sizes the window to the columns. The filter hides rows rather than
 * removing them, and copy leaves hidden rows out.
 */
#include "WarningsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "WarningEntries.h"

namespace velmon {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The viewer's local time, whatever zone the line was written in.
QString localTime(const std::optional<WallTime>& when) {
    // A missing time gives an empty cell.
    if (!when) return {};
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString valueText(const WarningEntry& e) {
    // An entry turned off for an hour shows when it comes back on, as hours and minutes only, in
    // place of its value.
    if (e.event == EntryEvent::OffForHour && e.until) {
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(e.until->time_since_epoch()).count();
        return QStringLiteral("On again at %1").arg(QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("HH:mm")));
    }
    // The peak is appended only when there is one, giving for example "5 (peak 7)".
    if (e.peak.empty()) return text(e.value);
    return QStringLiteral("%1 (peak %2)").arg(text(e.value), text(e.peak));
}

// One static list serves as the table's headers and as the first line of every copy.
const QStringList& headers() {
    static const QStringList h{QStringLiteral("Time"),  QStringLiteral("Channel"),   QStringLiteral("Event"),
                               QStringLiteral("Value"), QStringLiteral("Threshold"), QStringLiteral("Lasted")};
    return h;
}

}  // namespace

WarningsDialog::WarningsDialog(Lines lines, std::string where, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)) {
    setWindowTitle(QStringLiteral("Warnings"));
    setObjectName(QStringLiteral("warningsDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* show = new QLabel(QStringLiteral("&Channel:"), this);
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("warningFilter"));
    filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    show->setBuddy(filter_);
    top->addWidget(show);
    top->addWidget(filter_);
    top->addStretch(1);
    layout->addLayout(top);
    connect(filter_, &QComboBox::currentIndexChanged, this,
            [this](int i) { showChannel(i <= 0 ? QString() : filter_->itemText(i)); });

    table_ = new QTableWidget(0, Columns, this);
    table_->setObjectName(QStringLiteral("warningTable"));
    table_->setHorizontalHeaderLabels(headers());
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(table_, 1);
    // Shown in place of the table when the log has no entries.
    empty_ = new QLabel(QString::fromLatin1(kNoWarnings), this);
    empty_->setObjectName(QStringLiteral("noWarnings"));
    layout->addWidget(empty_);

    // Attached to the table, so the copy key works while the table has focus.
    auto* copyShortcut = new QShortcut(QKeySequence::Copy, table_);
    connect(copyShortcut, &QShortcut::activated, this, &WarningsDialog::copy);

    auto* bottom = new QHBoxLayout;
    if (!where.empty()) {
        auto* place = new QLabel(QStringLiteral("Logged in %1").arg(text(where)), this);
        place->setTextInteractionFlags(Qt::TextSelectableByMouse);
        bottom->addWidget(place, 1);
    } else {
        bottom->addStretch(1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copyButton = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyWarnings"));
    // Without auto-default, focusing Copy does not make it the button Enter presses.
    copyButton->setAutoDefault(false);
    connect(copyButton, &QPushButton::clicked, this, &WarningsDialog::copy);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

void WarningsDialog::refresh() {
    // Taken before the filter is cleared, so the choice can be restored afterwards.
    const QString chosen = filter_->currentIndex() > 0 ? filter_->currentText() : QString();
    // With no lines function the log reads as empty, and the window shows only its no-warnings
    // label.
    const std::vector<WarningEntry> entries = warningEntries(lines_ ? lines_() : std::vector<std::string>{});
    table_->clearContents();
    // Rows are reused across refreshes, so spans left from earlier rows would otherwise cover the
    // new ones.
    table_->clearSpans();
    table_->setRowCount(static_cast<int>(entries.size()));
    QStringList channels;
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const WarningEntry& e = entries[static_cast<std::size_t>(row)];
        const QString channel = text(e.channel);
        // Each channel is listed once, in first-seen order, and sorted after the loop.
        if (!channel.isEmpty() && !channels.contains(channel)) channels.push_back(channel);
        const bool unread = e.event == EntryEvent::Unread;
        // An unread line carries its raw text in the Channel column and has no event text.
        const QString cells[Columns] = {localTime(e.when),         unread ? text(e.line) : channel,
                                        unread ? QString() : text(entryEventText(e)), valueText(e),
                                        text(e.threshold),         text(e.lasted)};
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(text(e.line));
            table_->setItem(row, c, item);
        }
        // For the channel cell, the entry's id replaces the raw line as the tooltip.
        if (!e.id.empty()) table_->item(row, Channel)->setToolTip(text(e.id));
        // A line the table cannot read is shown whole, across the columns;
        // what an action said, across those after the event. The words run
        // on in the cells they span: they do not widen the first one and
        // push the threshold out of sight.
        if (unread || e.event == EntryEvent::Action) {
            const int from = unread ? Channel : Value;
            table_->setSpan(row, from, 1, Columns - from);
            table_->item(row, from)->setData(Qt::SizeHintRole, QSize(1, table_->fontMetrics().height()));
        }
    }
    channels.sort(Qt::CaseInsensitive);
    {
        const QSignalBlocker quiet(filter_);
        filter_->clear();
        filter_->addItem(QStringLiteral("All channels"));
        filter_->addItems(channels);
        // indexOf returns -1 when the chosen channel is gone, so the filter falls back to All
        // channels. Otherwise the +1 skips the "All channels" item: a channel at sorted index 2
        // becomes combo index 3.
        filter_->setCurrentIndex(std::max(0, static_cast<int>(channels.indexOf(chosen)) + 1));
    }
    // Applied by hand, because the blocked combo sent no currentIndexChanged while it was rebuilt.
    showChannel(filter_->currentIndex() > 0 ? filter_->currentText() : QString());
    table_->setVisible(!entries.empty());
    empty_->setVisible(entries.empty());
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
}

void WarningsDialog::showChannel(const QString& channel) {
    for (int row = 0; row < table_->rowCount(); ++row)
        table_->setRowHidden(row, !channel.isEmpty() && table_->item(row, Channel)->text() != channel);
}

void WarningsDialog::copy() {
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows.push_back(i.row());
    // Sorted so the copy follows table order, not the order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int row = 0; row < table_->rowCount(); ++row) rows.push_back(row);
    QStringList out{headers().join(QLatin1Char('\t'))};
    for (int row : rows) {
        if (table_->isRowHidden(row)) continue;
        QStringList cells;
        for (int c = 0; c < Columns; ++c) cells.push_back(table_->item(row, c)->text());
        out.push_back(cells.join(QLatin1Char('\t')));
    }
    // Ends with a newline, so each pasted row, the last one included, is a complete line.
    QApplication::clipboard()->setText(out.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The whole line readable at once, at any scale: as wide as its columns,
// within the screen; never narrower than the user made it.
void WarningsDialog::fitWidth() {
    // A little beyond the columns: no scroll bar for a pixel's rounding.
    int width = table_->frameWidth() * 2 + table_->verticalScrollBar()->sizeHint().width() +
                fontMetrics().averageCharWidth() * 3;
    for (int c = 0; c < Columns; ++c) width += table_->columnWidth(c);
    // Fourteen rows high when rows exist; otherwise sixteen text lines stand in for them.
    const int rowsHigh = table_->rowHeight(0) > 0 ? table_->rowHeight(0) * 14 : fontMetrics().height() * 16;
    QSize want(width + layout()->contentsMargins().left() + layout()->contentsMargins().right(),
               rowsHigh + table_->horizontalHeader()->height() + fontMetrics().height() * 5);
    // Capped at nine tenths of the screen's available area.
    if (const QScreen* s = screen()) want = want.boundedTo(s->availableGeometry().size() * 9 / 10);
    // A floor of 60 characters by 12 lines is applied after the cap, so the floor wins on a small
    // screen.
    want = want.expandedTo(QSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 12));
    // The first fit sets the whole size. Later fits only widen, and keep the height and any larger
    // width the user chose.
    resize(fitted_ ? size().expandedTo(QSize(want.width(), 0)) : want);
    fitted_ = true;
}

void WarningsDialog::showEvent(QShowEvent* event) {
    // Refreshed first, because fitWidth reads the column widths that refresh sets.
    refresh();
    fitWidth();
    QDialog::showEvent(event);
}

}  // namespace velmon
