// frmStart: the shaped, always-on-top main window. The frame holds the page
// buttons, the ovals, the navigation and the routing of drags; each of the
// pages (pages/) owns its controls, its layout and its painting. What
// the core tells the window through MainView goes to the page that owns it;
// presses, moves and releases go to the core's MainWindowEvents.
#pragma once

#include "Controls.h"
#include "ControlsView.h"
#include "PictureBox.h"
#include "SharpLayer.h"
#include "WindowMover.h"
#include "pages/FanPage.h"
#include "pages/PageParts.h"
#include "pages/SensorsPage.h"
#include "pages/SummaryPage.h"
#include "pages/TemperaturePage.h"
#include "pages/VoltagePage.h"

#include "MonitorState.h"
#include "Ports.h"

#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmon::window {

// What the Setting and System ovals open, modally.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;
    virtual void showSettings() = 0;
    virtual void showSystemInfo() = 0;
    // The warning log's last entries, beside the window (not modal).
    virtual void showWarnings() {}
    // One channel's history, beside the window (not modal).
    virtual void showHistory(SensorChannel /*channel*/) {}
    // A sensor's beyond the twelve, by its ID.
    virtual void showExtraHistory(const std::string& /*id*/) {}
};

// Opens the History window on a channel; closed runs once when that window
// is closed again.
using HistoryOpener = std::function<void(SensorChannel channel, std::function<void()> closed)>;
// The same for a sensor beyond the twelve, by its ID.
using ExtraHistoryOpener = std::function<void(const std::string& id)>;

// The window's shape: the full 600 x 381 rectangle less a 10 x 16 notch at
// each bottom corner.
QRegion windowShape();

// Top-left corner of the window centred on a screen of that size, computed
// with the window's size scaled by the display density.
QPoint centredTopLeft(QSize screen, double dpiFactor);

class MainWindow final : public QWidget, public ControlsView {
public:
    // mover: how the window is dragged (null: the window manager's move).
    explicit MainWindow(WindowMover* mover = nullptr);
    ~MainWindow() override;

    void setEvents(MainWindowEvents* events) {
        hooks_.events = events;
        drags_.setCore(events);
    }
    // The threshold pictures' pointer rows go elsewhere than to the window's
    // own drag piece (null: back to it); a test records them there.
    void setThresholdPointer(ThresholdPointer* drags) { hooks_.drags = drags != nullptr ? drags : &drags_; }
    void setDialogLauncher(DialogLauncher* launcher) { launcher_ = launcher; }

    // The load-time layout: centres the window for the display density,
    // places the fan dials for the board's fan configuration (CPU, power,
    // chassis; 0 = not fitted), hides what belongs to absent fans and, on
    // another density, moves the controls that keep their pixel positions.
    void layOut(const std::array<int, 3>& fanConfiguration, double dpiFactor);
    // Shows the temperatures and voltage inputs the machine does not have as
    // absent: a gauge that says so, an unlit bar without numbers, no Summary
    // value. Runs once, before the first reading; absent fans are left out by
    // the fan configuration that layOut gets.
    void showPresence(const ChannelPresence& presence);
    // The channels watched changed while running: laid out anew at the density of the load.
    void showChannels(const std::array<int, 3>& fanConfiguration,
                      const std::array<bool, kChannelCount>& present) override;

    // The controls (ControlsView) and the drawings (MainView)
    void setText(ControlRef control, const std::string& text) override;
    void setVisible(ControlRef control, bool visible) override;
    [[nodiscard]] bool isVisible(ControlRef control) const override;
    void setEnabled(ControlRef control, bool enabled) override;
    void setToolTip(ControlRef control, const std::string& text) override;
    void setChecked(int fan, bool checked) override;
    void drawFanDial(int fan, int threshold, int speed) override;
    void drawFanNeedle(int fan, int speed) override;
    void drawFanZone(int fan, int threshold) override;
    void clearFanDial(int fan) override;
    void drawTemperatureGauge(int gauge, int current, int threshold, int base) override;
    void drawVoltageBar(int input, int base, float upper, float lower, float value) override;
    void setAlarmMark(SensorChannel channel, bool on) override;
    void setFanScale(int fan, int fullScale) override;
    void setTemperatureStep(int gauge, int degreesPerStep) override;
    void showLost(SensorChannel channel) override;
    [[nodiscard]] bool isWindowVisible() const override;
    void showWindow() override;
    void hideWindow() override;
    void setTopmost(bool topmost) override;
    void extrasChanged(const ExtraChannels& extras, int channel) override { sensorsPage_->show(extras, channel); }

    // For the tests and the screenshots.
    [[nodiscard]] QWidget* control(ControlRef control) const;
    // Once asked to keep them, the text the core last set on each control
    // (nothing where it set none), as the end-to-end tests' dump reads it.
    void keepTexts() { keepTexts_ = true; }
    [[nodiscard]] const std::string* textSet(ControlRef control) const {
        const auto it = textsSet_.find({control.ctl, control.index});
        return it == textsSet_.end() ? nullptr : &it->second;
    }
    [[nodiscard]] const QImage& layer() const;
    [[nodiscard]] QWidget* pageButton(int item) const;
    [[nodiscard]] QWidget* oval(int item) const;
    [[nodiscard]] QWidget* spin(int fan) const { return fanPage_->spin(fan); }
    // Label1 … Label12 by number
    [[nodiscard]] QWidget* summaryCaption(int row) const { return summaryPage_->caption(row); }
    [[nodiscard]] QWidget* voltTitle() const { return voltagePage_->title(); }
    // The notes for a machine without fans (Fan page, Summary) or voltages (Summary).
    [[nodiscard]] QWidget* noFanPageNote() const { return fanPage_->noFanNote(); }
    [[nodiscard]] QWidget* noFanSummaryNote() const { return summaryPage_->noFanNote(); }
    [[nodiscard]] QWidget* noVoltSummaryNote() const { return summaryPage_->noVoltNote(); }
    [[nodiscard]] QWidget* degreeLegend(int gauge) const { return temperaturePage_->degreeLegend(gauge); }
    [[nodiscard]] QWidget* scaleLabel(int gaugeOrBar, int k, bool voltage) const;
    [[nodiscard]] bool isTopmost() const;
    // The steady mark of a channel on its page (a frame) and on the Summary.
    [[nodiscard]] QWidget* alarmMark(SensorChannel channel) const;
    [[nodiscard]] bool summaryAlarmMarkOn(SensorChannel channel) const;
    [[nodiscard]] SensorsPage& sensorsPage() const { return *sensorsPage_; }
    // The page whose button is shown held down.
    [[nodiscard]] int activePage() const { return activePage_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Escape hides the window as the Hide oval does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFrame();
    // The frame's pictures are rendered when first needed and let go of while
    // the window is hidden, with the pictures of the pages.
    struct FrameArt {
        QImage background;
        std::array<QImage, 4> buttonDown;
        std::array<QImage, 3> ovalDown;
        QImage ovalMask;
    };
    const FrameArt& frameArt() const;
    QImage& frameLayer();
    void releaseArt();
    // The button of the page on show stays drawn pressed, over the frame's
    // own picture, so the pressed images of a click keep their rules.
    void showActivePage(int page);

    // Pressed-button feedback: the area under the button is saved first.
    void paintPressed(QRect area, QImage& saveTo, const QImage& pressed);
    void restore(QPoint at, const QImage& saved);

    void pageButtonPress(int item);
    void pageButtonRelease();
    void pageButtonDoubleClick(int item);
    void ovalPress(int item, Qt::MouseButton button, QPoint pos);
    void ovalRelease(int item);
    void ovalDoubleClick(int item);
    [[nodiscard]] bool insideOval(QPoint pos) const;

    // A pointer or marker drag sends moves and releases to whatever lies
    // under the pointer, as a control that gave up the mouse would.
    void beginRoutedDrag();
    void startMove(QPoint globalPress);

    ThresholdDrag drags_;
    PageHooks hooks_;
    ControlTable controls_;
    bool keepTexts_ = false;
    std::map<std::pair<Ctl, int>, std::string> textsSet_;
    DialogLauncher* launcher_ = nullptr;
    std::unique_ptr<SystemWindowMover> ownMover_;
    WindowMover* mover_ = nullptr;
    double dpiFactor_ = 1.0;
    bool routing_ = false;

    mutable std::unique_ptr<FrameArt> art_;
    mutable QImage layer_;
    // The frame at device pixels on a screen of a ratio above 1.
    SharpLayer sharpFrame_;
    QImage btnTmp_, ovalTmp_;
    bool ovalPressed_ = false;
    int ovalLeft_ = 518;
    int buttonTop_ = 31;

    std::array<HotArea*, 4> pageButtons_{};
    std::array<HotArea*, 3> ovals_{};
    std::array<PictureBox*, 4> pages_{};
    QLabel* activeButton_ = nullptr;
    int activePage_ = 0;

    // Every page, in the order the window tells them things; the pages the
    // window also speaks to one by one are named below.
    std::vector<std::unique_ptr<WindowPage>> pageList_;
    template <typename P, typename... Args>
    P* addPage(Args&&... args) {
        auto page = std::make_unique<P>(std::forward<Args>(args)...);
        P* named = page.get();
        pageList_.push_back(std::move(page));
        return named;
    }
    FanPage* fanPage_ = nullptr;
    TemperaturePage* temperaturePage_ = nullptr;
    VoltagePage* voltagePage_ = nullptr;
    SummaryPage* summaryPage_ = nullptr;
    SensorsPage* sensorsPage_ = nullptr;
};

}  // namespace velmon::window
