// Every dialog's texts fit their widgets at the scale the run gives
// (QT_SCALE_FACTOR, or QT_FONT_DPI with Qt's scaling off): a label, check
// box, radio button or push button whose text is wider than the room it has,
// or that reaches past its window's or its frame's edge, is cut off on screen.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>

#include "FakeExtras.h"
#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "HistoryWindow.h"
#include "LogoWindow.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"
#include "SystemInfoDialog.h"
#include "WarningsDialog.h"

namespace velmon {
namespace {

// A stub sensor source. Each DmiText value picks one answer by its number, so the values must lie
// from 0 to 4. fill plus strncpy with size - 1 always leaves a terminator.
struct Sensors final : SensorPort {
    std::int16_t read(SensorChannel) override { return 0; }
    void text(DmiText q, TextBuffer& b) override {
        static const std::array<const char*, 5> answers{"ZV-440BX", "ZORV Computer Corp.",
                                                        "Award Software International", "4.51 PG",
                                                        "Pentium II "};
        b.fill('\0');
        std::strncpy(b.data(), answers[static_cast<std::size_t>(q)], b.size() - 1);
    }
    // A fixed bus clock of 400 for the dialog to show.
    std::int16_t mbClock() override { return 400; }
};

struct Memory final : dialogs::MemoryPort {
    // A fixed total memory size, so the System Information text has a set width.
    [[nodiscard]] std::uint64_t totalPhysicalBytes() const override { return 133038080; }
};

// "&&" is first turned into a placeholder so that removing single ampersands keeps it. "Save &&
// &Quit" becomes "Save & Quit".
QString shownText(QString text) {
    // "&OK" shows as "OK"; "&&" as one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Width of the widest line split at '\n'. Empty text gives 0.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The room a button gives its text, as the style lays the button out.
QRect textRoom(const QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (qobject_cast<const QCheckBox*>(&b))
        return b.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &b);
    if (qobject_cast<const QRadioButton*>(&b))
        return b.style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, &b);
    return b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b);
}

// Whether w and all its parents up to its window are shown (a hidden tab's
// widgets are checked when their tab is shown).
bool showing(const QWidget& w) { return w.isVisible() && w.visibleRegion().boundingRect().isValid(); }

// Rows of a list scroll out of sight: that is no clipping.
bool scrolled(const QWidget& w) {
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// Walks every descendant of the window. Only labels with plain text and buttons with text are
// measured, and each is counted in checked. Any widget measured is then also tested against the
// window's edges and its parent's.
std::vector<std::string> clipped(QWidget& window, int& checked) {
    std::vector<std::string> faults;
    const auto name = [](const QWidget& w, const QString& text) {
        return std::string(w.metaObject()->className()) + " \"" + text.toStdString() + "\"";
    };
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!showing(*w)) continue;
        const QRect at(w->mapTo(&window, QPoint(0, 0)), w->size());
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Rich text is skipped, since its width is not the width of its source.
            if (l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
            // A label with a buddy draws its '&' as the underline of the next letter.
            text = l->buddy() ? shownText(l->text()) : l->text();
            const QRect room = l->contentsRect();
            const QFontMetrics fm(l->font());
            if (l->wordWrap()) {
                // A wrapped label needs no more height for its width than it has.
                if (l->heightForWidth(l->width()) > l->height())
                    faults.push_back(name(*w, text) + ": wrapped text taller than its " + std::to_string(l->height()) +
                                     " px");
            } else if (widestLine(fm, text) > room.width() ||
                       fm.height() * (text.count(QLatin1Char('\n')) + 1) > room.height() + fm.descent()) {
                faults.push_back(name(*w, text) + ": " + std::to_string(widestLine(fm, text)) + " px of text in " +
                                 std::to_string(room.width()) + "x" + std::to_string(room.height()));
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty()) continue;
            text = shownText(b->text());
            const QRect room = textRoom(*b);
            const int wide = widestLine(QFontMetrics(b->font()), text);
            if (wide > room.width())
                faults.push_back(name(*w, text) + ": " + std::to_string(wide) + " px of text in " +
                                 std::to_string(room.width()));
        } else {
            continue;
        }
        ++checked;
        // Window coordinates are compared, so an overflow anywhere in the parent chain shows.
        if (!inside.contains(at))
            faults.push_back(name(*w, text) + ": reaches past the window's edge");
        else if (w->parentWidget() != &window && !scrolled(*w) && !w->parentWidget()->rect().contains(w->geometry()))
            faults.push_back(name(*w, text) + ": reaches past its frame's edge");
    }
    return faults;
}

void expectNoneClipped(QWidget& window, const char* what) {
    // Showing the window and processing events lets layouts and visibility settle before anything
    // is measured.
    window.show();
    QApplication::processEvents();
    int checked = 0;
    const std::vector<std::string> faults = clipped(window, checked);
    // At least two texts must be checked, so a walk that found nothing does not pass unnoticed.
    EXPECT_GE(checked, 2) << what << ": its texts were not found";
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << what << " at scale " << window.devicePixelRatioF() << ":" << all;
}

TEST(DialogTexts, SettingsFit) {
    dialogs::testing::FakeMonitor monitor;
    // The third fan is left unconfigured, so the dialog lays out that case.
    monitor.configured = {true, true, false};
    dialogs::testing::FakePrompter prompter(monitor.log);
    dialogs::testing::FakeAutostart autostart(monitor.log);
    SettingsDialog settings(monitor, prompter, autostart, "/usr/bin/velmon");
    settings.setSensorsLauncher([] {});
    expectNoneClipped(settings, "Settings");
}

TEST(DialogTexts, SensorsFitOnBothTabs) {
    dialogs::testing::FakeMonitor desktop;
    // The desktop catalogue and one hwmon listing fill both tabs with rows.
    desktop.loadExtras(dialogs::testing::kDesktopCatalog);
    dialogs::FakeChoice port;
    port.list = dialogs::listing("hwmon", "real", "sensor\ttemp\tamdgpu-pci-0300\ttemp1\tedge\t56.000\t-\n");
    SensorsDialog sensors(desktop, port);
    // Hidden tabs are skipped by showing, so each tab is made current and checked in turn.
    for (int tab = 0; tab < sensors.tabs()->count(); ++tab) {
        sensors.tabs()->setCurrentIndex(tab);
        expectNoneClipped(sensors, "Sensors");
    }
}

TEST(DialogTexts, SystemInformationFits) {
    Sensors sensors;
    Memory memory;
    SystemInfoDialog info(sensors, memory);
    expectNoneClipped(info, "System Information");
}

TEST(DialogTexts, WarningsFit) {
    WarningsDialog warnings([] { return std::vector<std::string>{"2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM"}; },
                            "/home/u/.local/state/Velmon/warnings.log");
    expectNoneClipped(warnings, "Warnings");
}

TEST(DialogTexts, BannerFits) {
    dialogs::testing::FakeMonitor monitor;
    LogoWindow logo;
    // The banner is attached to a monitor before it is measured and unloaded after.
    logo.attach(monitor);
    expectNoneClipped(logo, "banner");
    logo.unload();
}

TEST(DialogTexts, HistoryFits) {
    History history(boardHistoryChannels());
    window::HistoryWindow window(history, [](int) { return std::vector<float>{80}; });
    // Channel 3 is shown so the window has a channel's texts to measure.
    window.showChannel(3);
    expectNoneClipped(window, "History");
}

}  // namespace
}  // namespace velmon
