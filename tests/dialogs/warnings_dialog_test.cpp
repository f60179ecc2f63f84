#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "WarningsDialog.h"

namespace velmon {
namespace {

TEST(WarningsDialog, ListsTheLogNewestFirstAndReadsItAnewOnShow) {
    std::vector<std::string> lines{"2026-12-13T09:12:21+01:00 normal CPU Fan: 3100 RPM",
                                   "2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM"};
    WarningsDialog dialog([&] { return lines; }, "/home/u/.local/state/Velmon/warnings.log");
    EXPECT_EQ(dialog.windowTitle(), "Warnings");
    EXPECT_FALSE(dialog.isModal());
    dialog.show();
    ASSERT_EQ(dialog.list()->count(), 2);
    EXPECT_EQ(dialog.list()->item(0)->text().toStdString(), lines[0]);
    EXPECT_EQ(dialog.list()->item(1)->text().toStdString(), lines[1]);
    bool named = false;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        named = named || l->text() == "Logged in /home/u/.local/state/Velmon/warnings.log";
    EXPECT_TRUE(named);
    dialog.hide();
    lines.clear();
    dialog.show();
    ASSERT_EQ(dialog.list()->count(), 1);
    EXPECT_EQ(dialog.list()->item(0)->text(), "No warnings recorded.");
}

}  // namespace
}  // namespace velmon
