// What the frame gives each page of the main window: the way back to the
// core's handlers and the table in which the core's control names resolve.
// A page enters its own controls there, so a new control touches its page only.
#pragma once

#include "Art.h"
#include "ControlsView.h"
#include "MonitorState.h"
#include "PictureBox.h"
#include "Ports.h"
#include "ThresholdDrag.h"

#include <QString>
#include <QWidget>

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace velmon::window {

struct PageHooks {
    MainWindowEvents* events = nullptr;
    // Where the threshold pictures' pointer rows go to become values.
    ThresholdPointer* drags = nullptr;
    // A pointer or marker drag sends its moves and release to whatever lies
    // under the pointer; the frame does the routing.
    std::function<void()> beginRoutedDrag;
    // A click on a channel's dial, gauge, bar or Summary row: its history.
    std::function<void(SensorChannel)> showHistory;
    // A click on a row of the Sensors page: that sensor's, by its ID.
    std::function<void(const std::string&)> showExtraHistory;
};

// The onClick of a control that stands for channel: its history.
inline PictureBox::PointHandler historyClick(PageHooks& hooks, SensorChannel channel) {
    return [&hooks, channel](Qt::MouseButton, QPointF) {
    if (hooks.showHistory) hooks.showHistory(channel);
    };
}

class ControlTable {
public:
    void add(Ctl kind, int index, QWidget* widget) { widgets_[{kind, index}] = widget; }
    [[nodiscard]] QWidget* find(ControlRef ref) const {
        const auto it = widgets_.find({ref.ctl, ref.index});
        return it == widgets_.end() ? nullptr : it->second;
    }
    // Every control of a kind with its index, in index order.
    template <typename Visit>
    void forEach(Ctl kind, Visit visit) const {
        for (auto it = widgets_.lower_bound({kind, INT_MIN}); it != widgets_.end() && it->first.first == kind; ++it)
            visit(it->first.second, it->second);
    }

private:
    std::map<std::pair<Ctl, int>, QWidget*> widgets_;
};

// What the window asks of each of its pages. A page answers for its own
// controls and lets pass what is not its own, so the window tells every page
// the same things and a new page needs no word in the window but its place
// in the list.
class WindowPage {
public:
    virtual ~WindowPage() = default;
    // Controls placed in device-independent units keep their pixel positions.
    virtual void placeForDensity() {}
    // Which fans are fitted (0 = not fitted).
    virtual void layOut(const std::array<int, 3>& fanConfiguration, bool dense) {
        static_cast<void>(fanConfiguration);
        static_cast<void>(dense);
    }
    virtual void showPresence(const ChannelPresence&) {}
    virtual void setAlarmMark(SensorChannel, bool) {}
    // The steady mark of a channel on this page, if it has one.
    [[nodiscard]] virtual QWidget* alarmMark(SensorChannel) const { return nullptr; }
    // No reading for the channel until its next drawing.
    virtual void showLost(SensorChannel) {}
    // The page on show now (a Page value): a page with an opener of its own
    // draws it held down while its page is on show.
    virtual void pageOnShow(int page) { static_cast<void>(page); }
};

// A page of one kind's channels, which speaks of them by their index within
// the kind: the window's word about a channel reaches it for its kind only.
template <ChannelKind Kind>
class KindPage : public WindowPage {
public:
    void setAlarmMark(SensorChannel c, bool on) final {
        if (kindOf(c) == Kind) setMark(indexOf(c), on);
    }
    [[nodiscard]] QWidget* alarmMark(SensorChannel c) const final {
        return kindOf(c) == Kind ? mark(indexOf(c)) : nullptr;
    }
    void showLost(SensorChannel c) final {
        if (kindOf(c) == Kind) drawLost(indexOf(c));
    }

    // The steady red frame around the picture of a channel in warning.
    virtual void setMark(int index, bool on) = 0;
    [[nodiscard]] virtual QWidget* mark(int index) const = 0;
    // No reading: the picture without its value until the next drawing.
    virtual void drawLost(int index) = 0;
};

// What the gauge and the Summary row of a missing temperature sensor say.
inline constexpr std::array<const char*, 2> kNoTemperatureSensorTips{
    "This machine has no CPU temperature sensor", "This machine has no mainboard temperature sensor"};

// A picture box of a piece of artwork, rendered when it is first shown.
inline PictureBox* artBox(QWidget* parent, art::Art id) {
    auto* box = new PictureBox(parent, [id] { return art::image(id); }, art::size(id));
    box->setSharpSource([id](qreal ratio) { return art::image(id, ratio); });
    return box;
}

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace velmon::window
