/*
 * Tests LogoRules, the banner's widget-free rules, against a FakeMonitor that records each call as
 * a line in m.log and keeps stored settings in m.store. formLoad only ticks the show-next-time
 * box. Hide and Show Monitor close the window first, then either store ShowLogo=0 (box cleared) or
 * show the main window. formUnload acts at most once per load.
 */
#include <gtest/gtest.h>

#include "FakeMonitor.h"
#include "LogoRules.h"

namespace velmon::dialogs {
namespace {

using testing::FakeMonitor;
using testing::FakeWindow;

class LogoRulesTest : public ::testing::Test {
protected:
    // rules is built on m before window, which drives those rules and logs into the same m.log;
    // the members are declared in that order, so both exist in time.
    LogoRulesTest() : rules(m), window(rules, m.log) {}
    FakeMonitor m;
    LogoRules rules;
    FakeWindow<LogoRules> window;
};

// The banner holds nothing of the watch: opening it changes nothing of the monitor's.
TEST_F(LogoRulesTest, LoadOnlyTicksTheBox) {
    rules.setShowNextTime(false);
    rules.formLoad();
    EXPECT_TRUE(m.log.empty());
    EXPECT_TRUE(rules.showNextTime());
}

TEST_F(LogoRulesTest, ClearedBoxStoresZeroOnHide) {
    rules.formLoad();
    rules.setShowNextTime(false);
    m.log.clear();
    rules.hideClicked(window);
    // "close" comes before the store: the window is gone before the setting is written.
    EXPECT_EQ(m.log, (std::vector<std::string>{"close", "store ShowLogo=0"}));
    EXPECT_FALSE(m.view.windowVisible);
}

TEST_F(LogoRulesTest, TickedBoxStoresNothing) {
    // An existing "True" stays as it was and no second key appears, because a ticked box writes
    // nothing on hide.
    m.store.values["ShowLogo"] = "True";
    rules.formLoad();
    rules.hideClicked(window);
    EXPECT_EQ(m.store.values.at("ShowLogo"), "True");
    EXPECT_EQ(m.store.values.size(), 1U);
}

TEST_F(LogoRulesTest, ShowMonitorClosesFirstThenShowsTheMainWindow) {
    rules.formLoad();
    m.log.clear();
    rules.showMonitorClicked(window);
    EXPECT_EQ(m.log, (std::vector<std::string>{"close", "show main"}));
    EXPECT_TRUE(m.view.windowVisible);
}

TEST_F(LogoRulesTest, UnloadWithoutLoadDoesNothing) {
    rules.setShowNextTime(false);
    // Before any load, unload logs nothing even with the box cleared. After one load it stores
    // once, and a second unload is again silent.
    rules.formUnload();
    EXPECT_TRUE(m.log.empty());
    rules.formLoad();
    rules.setShowNextTime(false);
    rules.formUnload();
    EXPECT_EQ(m.log, (std::vector<std::string>{"store ShowLogo=0"}));
    m.log.clear();
    rules.formUnload();
    EXPECT_TRUE(m.log.empty());
}

TEST_F(LogoRulesTest, EveryOpeningStartsTicked) {
    rules.formLoad();
    rules.setShowNextTime(false);
    rules.formUnload();
    // The cleared box from the earlier session does not carry over into the new load.
    rules.formLoad();
    EXPECT_TRUE(rules.showNextTime());
}

}  // namespace
}  // namespace velmon::dialogs
