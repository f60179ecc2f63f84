// The tray icon of the hidden tray window: QSystemTrayIcon driven by the
// record and the add / modify / delete operations the core uses, and the
// popup menu "Show Monitor", "On", "Off", "Off for 1 hour", "Acknowledge",
// "Warnings", "History", "Clear history", "Temperature in Icon", "Exit".
// With a temperature in the record's readout the icon shows it as digits.
#pragma once

#include "Ports.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>

namespace velmon::window {

// The tooltip text of a record: szTip up to its first NUL.
QString trayTip(const TrayIconRecord& record);
// What the tooltip shows: that text, then the lines of what is in warning.
QString trayToolTip(const TrayIconRecord& record);

// The mouse message number the core expects for a tray activation (0: none).
std::uint32_t trayMessageFor(QSystemTrayIcon::ActivationReason reason);

class TrayIcon final : public QObject, public TrayPort {
public:
    TrayIcon();
    ~TrayIcon() override;

    void setEvents(TaskbarEvents* events) { events_ = events; }
    // Whether the menu may be used now: the logo not shown, no modal dialog,
    // no earlier click being handled.
    void setMenuAllowed(std::function<bool()> allowed) { menuAllowed_ = std::move(allowed); }
    // What "Warnings" opens.
    void setOnWarnings(std::function<void()> show) { onWarnings_ = std::move(show); }
    // What "History" opens.
    void setOnHistory(std::function<void()> show) { onHistory_ = std::move(show); }
    // What "Clear history" does.
    void setOnClearHistory(std::function<void()> clear) { onClearHistory_ = std::move(clear); }
    // What "Temperature in Icon" does: told the state the user asks for.
    void setOnDigits(std::function<void(bool)> chosen) { onDigits_ = std::move(chosen); }
    // Its check mark, as the setting stands.
    void setDigitsChecked(bool on);

    void add(const TrayIconRecord& record) override;
    void modify(const TrayIconRecord& record) override;
    void remove(const TrayIconRecord& record) override;
    void popupMenu() override;
    void setMenuChecks(bool on, bool off) override;

    // For the tests.
    [[nodiscard]] bool isShown() const { return shown_; }
    [[nodiscard]] QString toolTip() const;
    [[nodiscard]] TrayImage image() const { return image_; }
    [[nodiscard]] QMenu* menu() { return &menu_; }
    [[nodiscard]] QSystemTrayIcon* icon() { return &icon_; }
    [[nodiscard]] bool menuExported() const { return exported_; }

private:
    void apply(const TrayIconRecord& record);
    [[nodiscard]] QIcon iconFor(const TrayIconRecord& record);
    void exportMenu();
    void chosen(QAction* action);

    TaskbarEvents* events_ = nullptr;
    QSystemTrayIcon icon_;
    std::array<QIcon, 4> images_;
    TrayImage image_ = TrayImage::Normal;
    bool shown_ = false;
    QMenu menu_;
    QAction* show_ = nullptr;
    QAction* on_ = nullptr;
    QAction* off_ = nullptr;
    QAction* offForHour_ = nullptr;
    QAction* acknowledge_ = nullptr;
    QAction* warnings_ = nullptr;
    QAction* history_ = nullptr;
    QAction* clearHistory_ = nullptr;
    QAction* digits_ = nullptr;
    QAction* exit_ = nullptr;
    std::function<bool()> menuAllowed_;
    std::function<void()> onWarnings_;
    std::function<void()> onHistory_;
    std::function<void()> onClearHistory_;
    std::function<void(bool)> onDigits_;
    bool digitsChecked_ = false;
    // The digit icons last made: the warning's flip goes between two.
    struct MadeIcon {
        std::string digits;
        int look = -1;
        QIcon icon;
    };
    std::array<MadeIcon, 2> made_;
    std::size_t nextMade_ = 0;
    bool exported_ = false;
    bool inPopup_ = false;
    bool checkedOn_ = true, checkedOff_ = false;  // as the core last set them
};

}  // namespace velmon::window
