/*
 * Builds the shaped main window, hands each of the core's requests to the page that owns the
 * control or drawing, and turns the window's own mouse, key and close events into calls on
 * MainWindowEvents. The constructor fills pageList_ through addPage and keeps a named pointer to
 * each of the five pages. A request for one page (a dial, a gauge, a bar) goes to that page;
 * presence, lost channels and alarm marks go to every page in pageList_ order. A routed drag grabs
 * the mouse and sends moves and the release to the PictureBox under the pointer.
 */
#include "MainWindow.h"

#include "Art.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace velmon::window {
namespace {

// The design size in pixels: setFixedSize keeps it at every density, and centredTopLeft scales it
// only to place the window.
constexpr int kWidth = 600, kHeight = 381;

}  // namespace

QRegion windowShape() {
    // QRect from two points includes both corners. The side strips are 10 wide and cover rows 0 to
    // 364, and the middle covers rows 0 to 380, so rows 365 to 380 are cut at each side: a 10 by
    // 16 notch.
    QRegion shape(QRect(QPoint(0, 0), QPoint(9, 364)));
    shape += QRect(QPoint(10, 0), QPoint(589, 380));
    shape += QRect(QPoint(590, 0), QPoint(599, 364));
    return shape;
}

QPoint centredTopLeft(QSize screen, double dpiFactor) {
    // The design size scaled to the density is a window of whole pixels
    // (381 at 1.25 is 476, not 476.25); it is centred as that window.
    const long w = std::lround(kWidth * dpiFactor), h = std::lround(kHeight * dpiFactor);
    // Example: a 1920 x 1080 screen at 1.25 gives a 750 x 476 window and a corner of (585, 302);
    // when the difference is odd, integer division drops the half pixel.
    return {static_cast<int>((screen.width() - w) / 2), static_cast<int>((screen.height() - h) / 2)};
}

MainWindow::MainWindow(WindowMover* mover)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // With no mover given, the window owns a SystemWindowMover in ownMover_ for its whole life.
    if (!mover) {
        ownMover_ = std::make_unique<SystemWindowMover>();
        mover = ownMover_.get();
    }
    mover_ = mover;
    installPanelAccessibility();
    // Drags go to the window's own ThresholdDrag until setThresholdPointer redirects them; the
    // history hooks do nothing while no launcher is set.
    hooks_.drags = &drags_;
    hooks_.beginRoutedDrag = [this] { beginRoutedDrag(); };
    hooks_.showHistory = [this](SensorChannel c) { if (launcher_) launcher_->showHistory(c); };
    hooks_.showExtraHistory = [this](const std::string& id) { if (launcher_) launcher_->showExtraHistory(id); };
    setWindowTitle(QStringLiteral("Velmora"));
    // Closing this window does not make Qt quit the application as a last closed window would.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The window keeps its pixel size whatever the display density.
    setFixedSize(kWidth, kHeight);
    setMask(windowShape());
    // The notches show the desktop where a compositor blends rather than cuts.
    setAttribute(Qt::WA_TranslucentBackground);
    // buildFrame runs before the pages, which are handed the pages_ entries.
    buildFrame();
    fanPage_ = addPage<FanPage>(pages_[0], hooks_, controls_);
    temperaturePage_ = addPage<TemperaturePage>(pages_[1], hooks_, controls_);
    voltagePage_ = addPage<VoltagePage>(pages_[2], hooks_, controls_);
    summaryPage_ = addPage<SummaryPage>(pages_[3], hooks_, controls_);
    // The Sensors page is handed the window itself rather than one of the four page boxes.
    sensorsPage_ = addPage<SensorsPage>(this, hooks_, controls_);
    // Only the first page box starts shown, with its button drawn held down.
    pages_[0]->show();
    for (int p = 1; p < 4; ++p) pages_[p]->hide();
    showActivePage(0);
    // A first layout, with every fan fitted at density 1, stands until the core sends its own.
    layOut({1, 1, 1}, 1.0);
}

void MainWindow::layOut(const std::array<int, 3>& fanConfiguration, double dpiFactor) {
    // A density of zero or below counts as 1.
    dpiFactor_ = dpiFactor > 0 ? dpiFactor : 1.0;
    // With no primary screen the window keeps its place. The screen's origin is added so that a
    // screen not at (0,0) still centres it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().topLeft() + centredTopLeft(screen->geometry().size(), dpiFactor_));
    const bool dense = dpiFactor_ != 1.0;
    // placeForDensity runs on every page before any layOut, and only when the density is not 1.
    if (dense)
        for (const auto& page : pageList_) page->placeForDensity();
    for (const auto& page : pageList_) page->layOut(fanConfiguration, dense);
}

void MainWindow::showPresence(const ChannelPresence& presence) {
    for (const auto& page : pageList_) page->showPresence(presence);
}

void MainWindow::showChannels(const std::array<int, 3>& fanConfiguration,
                              const std::array<bool, kChannelCount>& present) {
    // Lays out at the density of the last layOut, without moving the window or placing for density
    // again.
    for (const auto& page : pageList_) page->layOut(fanConfiguration, dpiFactor_ != 1.0);
    showPresence(ChannelPresence{present});
}

MainWindow::~MainWindow() = default;

void MainWindow::startMove(QPoint globalPress) { mover_->beginMove(*this, globalPress, nullptr); }

void MainWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region() & mask());  // Wayland paints what the shape leaves out
    // Above a ratio of 1, sharpFrame_ paints the frame at device pixels, with the panel art
    // rendered for that ratio; otherwise the frame layer is drawn as it is.
    if (const qreal ratio = devicePixelRatioF(); ratio > 1)
        return sharpFrame_.paint(p, frameLayer(), frameArt().background,
                                 [](qreal r) { return art::image(art::Art::Panel, r); }, ratio);
    p.drawImage(0, 0, frameLayer());
}

void MainWindow::showEvent(QShowEvent* event) {
    // Pressed images are not kept: a fresh showing paints the background.
    layer_ = frameArt().background;
    // Draws the active page's held button again over the fresh background.
    showActivePage(activePage_);
    QWidget::showEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event) {
    // A window in the tray holds no pictures; they come back when it shows.
    releaseArt();
    QWidget::hideEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (Alt+F4, a taskbar's close): as the Close
    // oval, which also acknowledges the warnings that stand. A close the
    // program asks for itself (an application quitting) goes its usual way.
    if (!event->spontaneous() || !hooks_.events) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    hooks_.events->windowClosedByOval();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Without a launcher there is no menu.
    if (!launcher_) return;
    // Buttons, ovals, pointers and markers take any button themselves; a menu
    // over them would swallow the release that ends their press or drag.
    if (auto* box = dynamic_cast<PictureBox*>(childAt(event->pos())); box && box->onPress) return;
    // exec blocks until the menu closes and returns the chosen action or null, so only choosing
    // Warnings opens the log.
    QMenu menu(this);
    QAction* warnings = menu.addAction(QStringLiteral("Warnings"));
    if (menu.exec(event->globalPos()) == warnings) launcher_->showWarnings();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags the window; the mover gets the press in screen coordinates.
    if (event->button() != Qt::LeftButton) return;
    startMove(event->globalPosition().toPoint());
}

void MainWindow::beginRoutedDrag() {
    // grabMouse sends every later move and the release to this window, wherever the pointer goes,
    // until mouseReleaseEvent lets go.
    routing_ = true;
    grabMouse();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Outside a routed drag, moves are ignored here.
    if (!routing_) return;
    const QPoint global = event->globalPosition().toPoint();
    // Each move goes to the PictureBox under the pointer, in that box's coordinates and always as
    // the left button, if the box takes moves.
    if (auto* box = dynamic_cast<PictureBox*>(mouseTargetAt(this, global)); box && box->onMove)
        box->onMove(Qt::LeftButton, box->mapFromGlobal(event->globalPosition()));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    // A routed release ends the grab first and then goes to the child under the pointer. A release
    // off the window is dropped, and one over the window's own background falls through to the
    // report below.
    if (routing_) {
        routing_ = false;
        releaseMouse();
        QWidget* target = mouseTargetAt(this, event->globalPosition().toPoint());
        if (target && target != this) {
            if (auto* box = dynamic_cast<PictureBox*>(target); box->onRelease)
                box->onRelease(event->button(), box->mapFromGlobal(event->globalPosition()));
            return;
        }
        if (!target) return;  // released outside the window
    }
    // Any button released over the background, routed or not, is reported to the core.
    if (hooks_.events) hooks_.events->backgroundReleased();
}

bool MainWindow::event(QEvent* event) {
    // Activation is reported before the base class handles the event.
    if (event->type() == QEvent::WindowActivate && hooks_.events) hooks_.events->formActivated();
    return QWidget::event(event);
}

// ---- MainView ----------------------------------------------------------------------

QWidget* MainWindow::control(ControlRef c) const { return controls_.find(c); }

void MainWindow::setText(ControlRef c, const std::string& text) {
    // Recorded before the lookup, so the dump holds the text even for a control that is missing or
    // not a TextLabel; the screen is left unchanged in that case.
    if (keepTexts_) textsSet_[{c.ctl, c.index}] = text;
    if (auto* l = dynamic_cast<TextLabel*>(control(c))) l->setLabelText(q(text));
}

void MainWindow::setVisible(ControlRef c, bool visible) {
    QWidget* w = control(c);
    if (!w) return;
    w->setVisible(visible);
    // Showing a page panel hides the other panels and moves the held button to it; hiding one
    // changes nothing else.
    if (c.ctl != Ctl::PagePanel || !visible) return;
    // The pages take turns.
    controls_.forEach(Ctl::PagePanel, [&c](int index, QWidget* page) {
        if (index != c.index) page->hide();
    });
    showActivePage(c.index);
}

bool MainWindow::isVisible(ControlRef c) const {
    // The control's own setting, whether or not the window is on screen.
    const QWidget* w = control(c);
    return w && !w->isHidden();
}

void MainWindow::setEnabled(ControlRef c, bool enabled) {
    // Unknown controls are ignored, as in setVisible and setToolTip.
    if (QWidget* w = control(c)) w->setEnabled(enabled);
}

void MainWindow::setToolTip(ControlRef c, const std::string& text) {
    if (QWidget* w = control(c)) w->setToolTip(q(text));
}

// Fan calls go to the Fan page alone.
void MainWindow::setChecked(int fan, bool checked) { fanPage_->setChecked(fan, checked); }
void MainWindow::drawFanDial(int fan, int threshold, int speed) { fanPage_->drawDial(fan, threshold, speed); }
void MainWindow::drawFanNeedle(int fan, int speed) { fanPage_->drawNeedle(fan, speed); }
void MainWindow::drawFanZone(int fan, int threshold) { fanPage_->drawZone(fan, threshold); }
void MainWindow::clearFanDial(int fan) { fanPage_->clearDial(fan); }

void MainWindow::drawTemperatureGauge(int gauge, int current, int threshold, int base) {
    temperaturePage_->draw(gauge, current, threshold, base);
}

void MainWindow::drawVoltageBar(int input, int base, float upper, float lower, float value) {
    voltagePage_->draw(input, base, upper, lower, value);
}

void MainWindow::setAlarmMark(SensorChannel channel, bool on) {
    // Every page in pageList_ is told.
    for (const auto& page : pageList_) page->setAlarmMark(channel, on);
}

void MainWindow::setFanScale(int fan, int fullScale) { fanPage_->setScale(fan, fullScale); }
void MainWindow::setTemperatureStep(int gauge, int degreesPerStep) { temperaturePage_->setStep(gauge, degreesPerStep); }

void MainWindow::showLost(SensorChannel channel) {
    for (const auto& page : pageList_) page->showLost(channel);
}

QWidget* MainWindow::alarmMark(SensorChannel channel) const {
    // The first page in pageList_ order that gives a mark wins: Fan, Temperature, Voltage,
    // Summary, then Sensors.
    for (const auto& page : pageList_)
        if (QWidget* mark = page->alarmMark(channel)) return mark;
    return nullptr;
}

bool MainWindow::summaryAlarmMarkOn(SensorChannel channel) const { return summaryPage_->alarmMarkOn(channel); }

// QWidget::isVisible is named explicitly, since isVisible(ControlRef) hides it.
bool MainWindow::isWindowVisible() const { return QWidget::isVisible(); }

void MainWindow::showWindow() {
    // raise and activateWindow bring a window that is already shown to the front and give it
    // focus.
    show();
    raise();
    activateWindow();
}

void MainWindow::hideWindow() { hide(); }

bool MainWindow::isTopmost() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void MainWindow::setTopmost(bool topmost) {
    // A call that would change nothing returns before the flags are touched.
    if (isTopmost() == topmost) return;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // QWidget::setWindowFlags would recreate and hide the window; telling the
    // native window alone changes only its stacking.
    overrideWindowFlags(flags);
    // Before the native window exists, only the stored flags change.
    if (QWindow* handle = windowHandle()) handle->setFlags(flags);
}

QWidget* MainWindow::pageButton(int item) const {
    // Out of range gives null: there are four page buttons and three ovals.
    return item >= 0 && item < 4 ? pageButtons_[static_cast<std::size_t>(item)] : nullptr;
}
QWidget* MainWindow::oval(int item) const {
    return item >= 0 && item < 3 ? ovals_[static_cast<std::size_t>(item)] : nullptr;
}
QWidget* MainWindow::scaleLabel(int gaugeOrBar, int k, bool voltage) const {
    return voltage ? voltagePage_->scaleLabel(gaugeOrBar, k) : temperaturePage_->scaleLabel(gaugeOrBar, k);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class.
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (hooks_.events) hooks_.events->windowClosedByOval();
    // Escape is accepted whether or not events are set.
    event->accept();
}

}  // namespace velmon::window
