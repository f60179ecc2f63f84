// The tray port passes on a modification only when it changes what the icon
// shows; adding and removing always go through.
#include "TrayChanges.h"
#include "TrayRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmon::app {
namespace {

// Records each port call as one string, so a test can compare the exact sequence TrayChanges
// forwards. Add and modify carry the icon index and the tip, while remove carries nothing of its
// record. That way the remove in the first test matches whichever record it was given.
struct RecordingTray final : TrayPort {
    std::vector<std::string> calls;
    void add(const TrayIconRecord& r) override { calls.push_back("add " + describe(r)); }
    void modify(const TrayIconRecord& r) override { calls.push_back("modify " + describe(r)); }
    void remove(const TrayIconRecord&) override { calls.emplace_back("remove"); }
    void popupMenu() override { calls.emplace_back("menu"); }
    void setMenuChecks(bool on, bool off) override {
        calls.push_back(std::string("checks ") + (on ? "on" : "-") + (off ? "off" : "-"));
    }
    // Prints the icon enum as its integer (Normal gives 0 and Alert gives 1 in the expectations)
    // followed by the tip. The tip is built from the buffer's data pointer, so it ends at its
    // first NUL.
    static std::string describe(const TrayIconRecord& r) {
        return std::to_string(static_cast<int>(r.hIcon)) + ' ' + r.szTip.data();
    }
};

const auto record = test::trayRecord;

// Traced: add always passes. The two repeats of normal are dropped. flipped passes, since its icon
// changes to 1. warning passes, since its icon goes back to 0. The repeat of warning is dropped,
// and normal passes because its tip differs. The modify after remove passes because nothing is
// known to be shown. Menu and checks are forwarded untouched, with (true, false) printed as "on-".
TEST(TrayChanges, PassesOnOnlyWhatChangesTheIcon) {
    RecordingTray tray;
    TrayChanges changes(tray);
    const auto normal = record(TrayImage::Normal, "System is in normal state");
    const auto warning = record(TrayImage::Normal, "System is in warning state");
    const auto flipped = record(TrayImage::Alert, "System is in warning state");

    changes.add(normal);
    changes.modify(normal);  // the alert timer's normal-state tick
    changes.modify(normal);
    changes.modify(flipped);
    changes.modify(warning);  // flipped back: a change
    changes.modify(warning);
    changes.modify(normal);
    changes.remove(normal);
    changes.modify(normal);  // after a removal nothing is known to be shown
    changes.add(normal);     // always added
    changes.popupMenu();
    changes.setMenuChecks(true, false);

    EXPECT_EQ(tray.calls, (std::vector<std::string>{
                              "add 0 System is in normal state",
                              "modify 1 System is in warning state",
                              "modify 0 System is in warning state",
                              "modify 0 System is in normal state",
                              "remove",
                              "modify 0 System is in normal state",
                              "add 0 System is in normal state",
                              "menu",
                              "checks on-",
                          }));
}

// Four calls: the add, the detail change, the digits change and the warning flag. Each identical
// repeat in between is dropped.
TEST(TrayChanges, ANewReadingInTheTipOrTheIconsDigitsIsAChange) {
    RecordingTray tray;
    TrayChanges changes(tray);
    auto warning = record(TrayImage::Alert, "System is in warning state");
    warning.readout.detail = "CPU Fan 0 RPM";
    changes.add(warning);
    changes.modify(warning);
    warning.readout.detail = "CPU Fan 200 RPM";
    changes.modify(warning);
    warning.readout.digits = "47";
    changes.modify(warning);
    changes.modify(warning);
    warning.readout.warning = true;
    changes.modify(warning);
    EXPECT_EQ(tray.calls.size(), 4U);
}

}  // namespace
}  // namespace velmon::app
