#include "HistoryWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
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

// A pause longer than this between two readings (or minutes) breaks the trace.
constexpr std::int64_t kReadingBreak = 15;
constexpr std::int64_t kMinuteBreak = 1;

struct Point {
    std::int64_t at;  // seconds
    float lo, hi, mean;
};

bool byMinute(HistoryRange range) { return range == HistoryRange::Day || range == HistoryRange::Week; }

std::vector<Point> pointsOf(const History& history, int c, HistoryRange range, std::int64_t now) {
    std::vector<Point> points;
    const std::int64_t start = now - rangeSeconds(range);
    if (c < 0 || c >= history.channelCount()) return points;
    if (byMinute(range)) {
        history.forEachMinute(c, [&](const History::Minute& m) {
            if (m.minute * 60 > start && m.minute * 60 <= now) points.push_back({m.minute * 60, m.min, m.max, m.mean});
        });
    } else {
        history.forEachReading(c, [&](const History::Reading& r) {
            if (r.second > start && r.second <= now) points.push_back({r.second, r.value, r.value, r.value});
        });
    }
    return points;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::int64_t rangeSeconds(HistoryRange range) {
    switch (range) {
    case HistoryRange::TenMinutes: return 600;
    case HistoryRange::Hour: return 3600;
    case HistoryRange::Day: return 86400;
    case HistoryRange::Week: return 7 * 86400;
    }
    return 600;
}

QImage paintHistory(const History& history, int c, HistoryRange range, std::int64_t now,
                    const std::vector<float>& thresholds, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPlotBackground);
    if (size.width() < 2 || size.height() < 2) return image;
    const std::vector<Point> points = pointsOf(history, c, range, now);
    float lo = INFINITY, hi = -INFINITY;
    for (const Point& p : points) {
        lo = std::min(lo, p.lo);
        hi = std::max(hi, p.hi);
    }
    for (const float t : thresholds) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    if (!(lo <= hi)) lo = 0, hi = 1;
    if (hi - lo < 1e-3F) lo -= 1, hi += 1;
    const float pad = (hi - lo) * 0.08F;
    lo -= pad;
    hi += pad;

    const int w = size.width() - 1, h = size.height() - 1;
    const std::int64_t span = rangeSeconds(range), start = now - span;
    const auto x = [&](std::int64_t at) {
        return static_cast<int>(std::lround(static_cast<double>(at - start) * w / static_cast<double>(span)));
    };
    const auto y = [&](float v) { return static_cast<int>(std::lround((hi - v) * h / (hi - lo))); };

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawRect(0, 0, w, h);
    const std::int64_t gap = byMinute(range) ? kMinuteBreak * 60 : kReadingBreak;
    if (byMinute(range)) {
        p.setPen(QColor::fromRgb(kBandColour));
        for (const Point& pt : points) p.drawLine(x(pt.at), y(pt.hi), x(pt.at), y(pt.lo));
    }
    p.setPen(QPen(QColor::fromRgb(kTraceColour), 2));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& pt = points[i];
        if (i > 0 && pt.at - points[i - 1].at <= gap) {
            const Point& before = points[i - 1];
            // A step, as the reading held until the next one came.
            p.drawLine(x(before.at), y(before.mean), x(pt.at), y(before.mean));
            p.drawLine(x(pt.at), y(before.mean), x(pt.at), y(pt.mean));
        } else {
            p.drawPoint(x(pt.at), y(pt.mean));
        }
    }
    p.setPen(QPen(QColor::fromRgb(kThresholdColour), 1, Qt::DashLine));
    for (const float t : thresholds) p.drawLine(0, y(t), w, y(t));
    return image;
}

QString historyPointText(const History& history, int c, HistoryRange range, std::int64_t now, double fraction) {
    const std::vector<Point> points = pointsOf(history, c, range, now);
    if (points.empty()) return {};
    const std::int64_t span = rangeSeconds(range);
    const auto at = now - span + static_cast<std::int64_t>(std::llround(std::clamp(fraction, 0.0, 1.0) * span));
    const Point* nearest = &points.front();
    for (const Point& p : points)
        if (std::llabs(p.at - at) < std::llabs(nearest->at - at)) nearest = &p;
    const std::time_t t = nearest->at;
    std::tm parts{};
    ::localtime_r(&t, &parts);
    char clock[32];
    std::strftime(clock, sizeof clock, byMinute(range) ? "%Y-%m-%d %H:%M" : "%H:%M:%S", &parts);
    const HistoryChannel& ch = history.channel(c);
    const auto text = [&](float v, std::uint16_t scale) { return QString::fromStdString(historyValueText(v, scale)); };
    const QString unit = QString::fromStdString(ch.unit);
    if (!byMinute(range)) return QStringLiteral("%1  %2 %3").arg(QString::fromLatin1(clock), text(nearest->mean, ch.scale), unit);
    return QStringLiteral("%1  %2 to %3 %4, mean %5")
        .arg(QString::fromLatin1(clock), text(nearest->lo, ch.scale), text(nearest->hi, ch.scale), unit,
             text(nearest->mean, static_cast<std::uint16_t>(std::min(ch.scale * 10, 100))));
}

HistoryWindow::HistoryWindow(const History& history, std::function<std::vector<float>(int)> thresholds,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), thresholds_(std::move(thresholds)) {
    setWindowTitle(QStringLiteral("History"));
    resize(640, 360);
    auto* top = new QHBoxLayout;
    channels_ = new QComboBox(this);
    for (int c = 0; c < history_.channelCount(); ++c)
        channels_->addItem(QString::fromStdString(history_.channel(c).caption));
    top->addWidget(channels_);
    top->addStretch();
    ranges_ = new QButtonGroup(this);
    ranges_->setExclusive(true);
    const std::array<const char*, 4> names{"10 min", "1 h", "24 h", "7 days"};
    for (int r = 0; r < 4; ++r) {
        auto* button = new QPushButton(QString::fromLatin1(names[static_cast<std::size_t>(r)]), this);
        button->setCheckable(true);
        ranges_->addButton(button, r);
        top->addWidget(button);
    }
    ranges_->button(0)->setChecked(true);
    summary_ = new QLabel(this);
    auto* save = new QPushButton(QStringLiteral("Save as CSV…"), this);
    QObject::connect(save, &QPushButton::clicked, this, [this] { saveAs(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(bottom);
    setMouseTracking(true);
    QObject::connect(channels_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    QObject::connect(ranges_, &QButtonGroup::idClicked, this,
                     [this](int id) { setRange(static_cast<HistoryRange>(id)); });
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    QObject::connect(clock_, &QTimer::timeout, this, [this] { refresh(); });
}

void HistoryWindow::showChannel(int c, std::function<void()> closed) {
    if (closed) closed_ = std::move(closed);
    if (c >= 0 && c < channels_->count()) channels_->setCurrentIndex(c);
    show();
    raise();
    activateWindow();
}

int HistoryWindow::channel() const { return channels_->currentIndex(); }

void HistoryWindow::setRange(HistoryRange range) {
    range_ = range;
    if (QAbstractButton* b = ranges_->button(static_cast<int>(range))) b->setChecked(true);
    refresh();
}

bool HistoryWindow::painting() const { return clock_->isActive(); }

QRect HistoryWindow::plotArea() const {
    const int top = channels_->geometry().bottom() + 8;
    const int bottom = summary_->geometry().top() - 8;
    return {8, top, std::max(2, width() - 16), std::max(2, bottom - top)};
}

void HistoryWindow::refresh() {
    if (!isVisible()) return;
    const int c = channel();
    float lo = INFINITY, hi = -INFINITY;
    for (const auto& p : pointsOf(history_, c, range_, nowSeconds())) {
        lo = std::min(lo, p.lo);
        hi = std::max(hi, p.hi);
    }
    if (c >= 0 && lo <= hi) {
        const HistoryChannel& ch = history_.channel(c);
        summary_->setText(QStringLiteral("Lowest %1 %3, highest %2 %3 over the range shown")
                              .arg(QString::fromStdString(historyValueText(lo, ch.scale)),
                                   QString::fromStdString(historyValueText(hi, ch.scale)),
                                   QString::fromStdString(ch.unit)));
    } else {
        summary_->setText(QStringLiteral("No readings in the range shown"));
    }
    update();
}

void HistoryWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = plotArea();
    const int c = channel();
    p.drawImage(area.topLeft(), paintHistory(history_, c, range_, nowSeconds(),
                                             thresholds_ && c >= 0 ? thresholds_(c) : std::vector<float>{},
                                             area.size()));
}

void HistoryWindow::mouseMoveEvent(QMouseEvent* event) {
    const QRect area = plotArea();
    const QPoint pos = event->position().toPoint();
    if (!area.contains(pos)) {
        QToolTip::hideText();
        return;
    }
    const double fraction = static_cast<double>(pos.x() - area.left()) / std::max(1, area.width() - 1);
    const QString text = historyPointText(history_, channel(), range_, nowSeconds(), fraction);
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void HistoryWindow::saveAs() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save history as CSV"),
                                                      QStringLiteral("velmon-history.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (file.isEmpty()) return;
    if (const std::string why = exportHistoryCsv(history_, file.toStdString()); !why.empty())
        QMessageBox::warning(this, QStringLiteral("History"), QString::fromStdString(why));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clock_->start();
    refresh();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    clock_->stop();
    QWidget::hideEvent(event);
    if (auto closed = std::exchange(closed_, nullptr)) closed();
}

}  // namespace velmon::window
