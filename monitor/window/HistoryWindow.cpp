/*
 * Shows a window with the plot of one channel, or of every channel sharing a unit, over one of
 * four ranges, beside a summary of the extremes, a pointer readout and exports to CSV and PNG. The
 * combo box lists the channels first, by number, and then the unit groups, and shown() turns the
 * choice into channel numbers. While the window is visible a one-second timer calls refresh, which
 * rewrites the summary, brings the cached plot up to now and asks for a repaint. paintEvent draws
 * the cached image, its legend and axes drawn with the scale and end the cache last used. Hiding
 * stops the timer and calls the closed callback once.
 */
#include "HistoryWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "HistoryFile.h"

namespace velmon::window {
namespace {

// Gives the current time in Unix seconds, the same clock the history's times are compared against.
std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The name of a choice that shows every channel of a unit together.
QString groupName(const std::string& unit) {
    if (unit == "RPM") return QStringLiteral("All fans");
    if (unit == "°C") return QStringLiteral("All temperatures");
    if (unit == "V") return QStringLiteral("All voltages");
    return QStringLiteral("All in %1").arg(QString::fromStdString(unit));
}

// Gives a value at the channel's scale, followed by its unit.
QString valueText(const History& history, int c, float v) {
    const HistoryChannel& ch = history.channel(c);
    return QString::fromStdString(historyValueText(v, ch.scale)) + ' ' + QString::fromStdString(ch.unit);
}

// "Lowest 45 °C, highest 61 °C", naming whose when several channels are shown.
QString extremesText(const History& history, const HistoryExtremes& e, bool named) {
    // Formats one extreme, adding the channel's caption when several channels are shown so the
    // reader can tell whose it was.
    const auto one = [&](float v, int c) {
        QString t = valueText(history, c, v);
        if (named) t += QStringLiteral(" (%1)").arg(QString::fromStdString(history.channel(c).caption));
        return t;
    };
    return QStringLiteral("lowest %1, highest %2").arg(one(e.lo, e.loChannel), one(e.hi, e.hiChannel));
}

}  // namespace

// thresholds may be empty; updatePlot checks it before asking for any channel's lines.
HistoryWindow::HistoryWindow(const History& history, std::function<std::vector<float>(int)> thresholds,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), thresholds_(std::move(thresholds)) {
    setWindowTitle(QStringLiteral("History"));
    // Makes the window wide enough for the plot's columns, the value axis and a margin.
    resize(HistoryPlotCache::kColumns + 1 + valueAxisWidth() + 24, 400);
    setMinimumWidth(HistoryPlotCache::kColumns + 1 + valueAxisWidth() + 16);
    auto* top = new QHBoxLayout;
    channels_ = new QComboBox(this);
    // Combo index c is channel c. A channel with a nonzero absentSince is marked absent.
    for (int c = 0; c < history_.channelCount(); ++c)
        channels_->addItem(QString::fromStdString(history_.channel(c).caption) +
                           (history_.channel(c).absentSince != 0 ? QStringLiteral(" (absent)") : QString()));
    // After the channels, so a channel's place in the list stays its number:
    // each unit that more than one channel has, all on one plot.
    std::vector<std::string> units;
    // Collects the distinct units in the order they are first seen.
    for (int c = 0; c < history_.channelCount(); ++c)
        if (std::find(units.begin(), units.end(), history_.channel(c).unit) == units.end())
            units.push_back(history_.channel(c).unit);
    for (const std::string& unit : units) {
        std::vector<int> group;
        for (int c = 0; c < history_.channelCount(); ++c)
            if (history_.channel(c).unit == unit) group.push_back(c);
        // A unit held by a single channel gets no group. Group g sits at combo index channelCount
        // + g: with 5 channels and 2 groups, these are indices 5 and 6.
        if (group.size() < 2) continue;
        channels_->addItem(groupName(unit));
        groups_.push_back(std::move(group));
    }
    top->addWidget(channels_);
    top->addStretch();
    ranges_ = new QButtonGroup(this);
    ranges_->setExclusive(true);
    const std::array<const char*, 4> names{"10 min", "1 h", "24 h", "7 days"};
    // The button ids 0 to 3 follow the order of HistoryRange, so idClicked can cast an id straight
    // to a range.
    for (int r = 0; r < 4; ++r) {
        auto* button = new QPushButton(QString::fromLatin1(names[static_cast<std::size_t>(r)]), this);
        button->setCheckable(true);
        ranges_->addButton(button, r);
        top->addWidget(button);
    }
    ranges_->button(0)->setChecked(true);
    summary_ = new QLabel(this);
    // Long texts (several channels named) wrap rather than widen the window.
    summary_->setWordWrap(true);
    // Keeps room for two lines, so that adding the "Since start" line does not move the plot.
    summary_->setMinimumHeight(2 * summary_->fontMetrics().height());
    auto* save = new QPushButton(QStringLiteral("Save as CSV…"), this);
    QObject::connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
    auto* picture = new QPushButton(QStringLiteral("Save as PNG…"), this);
    QObject::connect(picture, &QPushButton::clicked, this, [this] { askPicture(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(save);
    bottom->addWidget(picture);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(bottom);
    setMouseTracking(true);
    // Any new choice, whether made by the user or by showChannel, repaints through refresh.
    QObject::connect(channels_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    QObject::connect(ranges_, &QButtonGroup::idClicked, this,
                     [this](int id) { setRange(static_cast<HistoryRange>(id)); });
    // The timer is started in showEvent and stopped in hideEvent, so a hidden window does no work.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    QObject::connect(clock_, &QTimer::timeout, this, [this] { refresh(); });
}

void HistoryWindow::showChannel(int c, std::function<void()> closed) {
    // An empty callback leaves the one already held in place.
    if (closed) closed_ = std::move(closed);
    // An index outside the list leaves the current choice as it is.
    if (c >= 0 && c < channels_->count()) channels_->setCurrentIndex(c);
    show();
    raise();
    activateWindow();
}

int HistoryWindow::channel() const { return channels_->currentIndex(); }

// An index of -1 (an empty list) gives no channels. An index past the channels picks a group, and
// one past the groups gives none.
std::vector<int> HistoryWindow::shown() const {
    const int choice = channel();
    if (choice < 0) return {};
    if (choice < history_.channelCount()) return {choice};
    const auto g = static_cast<std::size_t>(choice - history_.channelCount());
    return g < groups_.size() ? groups_[g] : std::vector<int>{};
}

void HistoryWindow::setRange(HistoryRange range) {
    range_ = range;
    // Checks the matching button, so that a range set from code agrees with the buttons.
    if (QAbstractButton* b = ranges_->button(static_cast<int>(range))) b->setChecked(true);
    refresh();
}

bool HistoryWindow::painting() const { return clock_->isActive(); }

// Wide enough for the label "-0000.00" plus 10 px of room for the ticks.
int HistoryWindow::valueAxisWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 10; }

QRect HistoryWindow::plotArea() const {
    const int line = fontMetrics().height();
    // Above the plot its unit, below it the times.
    const int top = channels_->geometry().bottom() + 8 + line + 4;
    const int bottom = summary_->geometry().top() - 8 - line - 6;
    const int wide = HistoryPlotCache::kColumns + 1;
    const int left = valueAxisWidth();
    // Centres the plot in the space right of the value axis. For example, a width of 700 with a
    // left of 60 and a plot 601 wide gives (700 - 60 - 601 - 8) / 2 = 15, so the plot starts at
    // 75. The height is at least 2.
    return {left + std::max(0, (width() - left - wide - 8) / 2), top, wide, std::max(2, bottom - top)};
}

QRect HistoryWindow::pictureArea() const {
    const int line = fontMetrics().height();
    const QRect area = plotArea();
    const int halfLabel = fontMetrics().horizontalAdvance(QStringLiteral("Wed 30")) / 2 + 2;
    // Widens the plot by the value axis on the left, the unit line above, half a time label on the
    // right and the time labels below, so a saved PNG holds its axes.
    return area.adjusted(-valueAxisWidth(), -line - 4, halfLabel, line + 6);
}

void HistoryWindow::paintAxes(QPainter& p, QRect area) const {
    const QFontMetrics metrics = fontMetrics();
    p.setPen(palette().color(QPalette::WindowText));
    const std::vector<int> channels = shown();
    if (!channels.empty())
        p.drawText(QRect(area.left() - valueAxisWidth(), area.top() - metrics.height() - 4, valueAxisWidth() - 6,
                         metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(history_.channel(channels.front()).unit));
    // The same scale and times the plot was painted with.
    const float lo = plot_.lo(), hi = plot_.hi();
    // With h one less than the height, hi falls on the top row and lo on the bottom row. For
    // example, with lo 0, hi 100 and a height of 201, the value 50 lands 100 rows down.
    const int h = area.height() - 1;
    const ValueTicks values = plotValueTicks(lo, hi, area.height());
    for (const double v : values.values) {
        const int y = area.top() + static_cast<int>(std::lround((hi - v) * h / (hi - lo)));
        p.drawLine(area.left() - 4, y, area.left() - 1, y);
        p.drawText(QRect(area.left() - valueAxisWidth(), y - metrics.height() / 2, valueAxisWidth() - 6,
                         metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(valueTickText(v, values.decimals)));
    }
    // Times are placed the same way: start goes to the left column and the plot's end to the
    // rightmost.
    const std::int64_t span = rangeSeconds(range_), start = plot_.end() - span;
    for (const TimeTick& t : plotTimeTicks(range_, plot_.end())) {
        const int x = area.left() +
                      static_cast<int>(std::lround(static_cast<double>(t.at - start) * (area.width() - 1) /
                                                   static_cast<double>(span)));
        p.drawLine(x, area.bottom() + 1, x, area.bottom() + 4);
        const QString label = QString::fromStdString(t.label);
        const int wide = metrics.horizontalAdvance(label);
        p.drawText(QRect(x - wide / 2 - 1, area.bottom() + 5, wide + 2, metrics.height()), Qt::AlignCenter, label);
    }
}

void HistoryWindow::refresh() {
    // Timer ticks and choices made while hidden do nothing; showEvent refreshes on showing.
    if (!isVisible()) return;
    const std::vector<int> channels = shown();
    const bool named = channels.size() > 1;
    QString text = QStringLiteral("No readings in the range shown");
    if (const auto range = extremesInRange(history_, channels, range_, nowSeconds())) {
        text = extremesText(history_, *range, named) + QStringLiteral(" over the range shown");
        // extremesText begins in lower case, for use within a sentence, so the first letter is
        // raised here.
        text[0] = text[0].toUpper();
    }
    // A startedAt_ of zero means no start time, and the "Since start" line is left out.
    if (startedAt_ > 0)
        if (const auto since = extremesSince(history_, channels, startedAt_))
            text += QStringLiteral("\nSince start %1").arg(extremesText(history_, *since, named));
    summary_->setText(text);
    updatePlot();
    // The axes change with the plot; a plot that moved (the summary grew a
    // line) leaves its old axes behind unless the whole window is painted.
    if (plotArea() == paintedArea_) update(pictureArea());
    else update();
}

void HistoryWindow::updatePlot() {
    HistoryPlotCache::View view;
    view.channels = shown();
    view.range = range_;
    view.height = plotArea().height();
    // Only a single channel gets warning shading and plain threshold lines. Several channels get
    // each one's lines, in the same order as the channels.
    if (view.channels.size() == 1) {
        const int c = view.channels.front();
        if (thresholds_) view.thresholds = thresholds_(c);
        // Binds the channel number, so the rule the cache keeps asks about the channel that was
        // drawn.
        if (warns_) view.warns = [this, c](float v) { return warns_(c, v); };
    } else if (thresholds_) {
        for (const int c : view.channels) view.groupThresholds.push_back(thresholds_(c));
    }
    plot_.update(history_, view, nowSeconds());
}

void HistoryWindow::historyCleared() {
    // The cache would otherwise scroll columns painted from readings that are now gone.
    plot_.invalidate();
    refresh();
}

void HistoryWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = plotArea();
    // Laid out anew since the last paint: the old axes go too.
    if (area != paintedArea_ && !event->rect().contains(rect())) update();
    // Laid out anew (shown, resized): the plot at its new height.
    if (plot_.image().height() != area.height()) updatePlot();
    // The cached image is drawn as it stands, without repainting.
    p.drawImage(area.topLeft(), plot_.image());
    // Remembered so that refresh can tell whether the plot has moved since this paint.
    paintedArea_ = area;
    drawLegend(p, area.topLeft() + QPoint(4, 4), plot_.legend());
    paintAxes(p, area);
}

void HistoryWindow::mouseMoveEvent(QMouseEvent* event) {
    const QRect area = plotArea();
    const QPoint pos = event->position().toPoint();
    if (!area.contains(pos)) {
        QToolTip::hideText();
        return;
    }
    // Divides by width - 1, so the rightmost column reads as fraction 1 (now). The max guards
    // against a width of 1.
    const double fraction = static_cast<double>(pos.x() - area.left()) / std::max(1, area.width() - 1);
    // Several channels together: each that has readings, by its name.
    const std::vector<int> channels = shown();
    QStringList lines;
    for (const int c : channels) {
        const QString said = historyPointText(history_, c, range_, nowSeconds(), fraction);
        // A channel with no readings in the range is left out, rather than given an empty line.
        if (said.isEmpty()) continue;
        lines.push_back(channels.size() > 1 ? QString::fromStdString(history_.channel(c).caption) + QStringLiteral(": ") + said
                                            : said);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void HistoryWindow::saveAs() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save history as CSV"),
                                                      QStringLiteral("velmon-history.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (file.isEmpty()) return;
    // said checks self, so a report that comes after the window is gone shows nothing. An empty
    // message means the export succeeded.
    QPointer<HistoryWindow> self(this);
    const auto said = [self](const std::string& why) {
        if (!why.empty() && self) QMessageBox::warning(self, QStringLiteral("History"), QString::fromStdString(why));
    };
    // A supplied exporter takes the work and reports through said. Otherwise the file is written
    // here, and any message returned is shown.
    if (exporter_) exporter_(file.toStdString(), said);
    else said(exportHistoryCsv(history_, file.toStdString()));
}

bool HistoryWindow::savePicture(const QString& file) {
    // At the screen's own density: as crisp as the window shows it.
    return grab(pictureArea()).save(file, "PNG");
}

void HistoryWindow::askPicture() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save history as PNG"),
                                                      QStringLiteral("velmon-history.png"),
                                                      QStringLiteral("PNG pictures (*.png)"));
    if (file.isEmpty()) return;
    if (!savePicture(file))
        QMessageBox::warning(this, QStringLiteral("History"), QStringLiteral("%1 could not be written.").arg(file));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clock_->start();
    // Runs after the base event, when isVisible is already true, so refresh does not return early.
    refresh();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    clock_->stop();
    QWidget::hideEvent(event);
    // Clears closed_ before calling it, so each callback runs at most once per time it is given.
    if (auto closed = std::exchange(closed_, nullptr)) closed();
}

}  // namespace velmon::window
