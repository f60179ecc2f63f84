// Velmon's dialogs and questions as the panel sees them. While any stands
// (Settings, Sensors, System Information, Warnings, History, a question or a
// message), the always-on-top panel steps out of the topmost place, so none
// of them is ever behind it; it takes the place again once the last one has
// gone, however it was closed. The watch goes on under all of them; the
// panel that a warning brings up while a modal one waits for its answer
// comes up when that is answered, not over it.
#pragma once

#include <QObject>

#include <vector>

class QWidget;

namespace velmon::window {

class LazyMainWindow;

class StandingDialogs final : public QObject {
public:
    // Watches every window of the application from now on.
    explicit StandingDialogs(LazyMainWindow& panel);
    ~StandingDialogs() override;
    StandingDialogs(const StandingDialogs&) = delete;
    StandingDialogs& operator=(const StandingDialogs&) = delete;

    [[nodiscard]] int standing() const { return static_cast<int>(standing_.size()); }
    [[nodiscard]] bool modalStanding() const;

    // A dialog, or a framed window of its own (History): not the frameless
    // panel and banner, nor the tray's icon, menus and tooltips.
    static bool standsOverPanel(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrived(QWidget* window);
    void gone(QObject* window);

    LazyMainWindow& panel_;
    std::vector<QWidget*> standing_;
};

}  // namespace velmon::window
