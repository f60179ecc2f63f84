/*
 * Tests SettingsRules, the logic behind the settings dialog, against fakes of the monitor, the
 * prompter, the autostart entry and the window. All of the fakes append to one shared log, m.log,
 * so the order of their effects can be checked. Each test opens the form with formLoad and edits
 * it through the rules' setters and their text and spin handlers. It then closes with okClicked,
 * cancelClicked, formUnload or resetClicked and inspects the fake monitor's intervals, thresholds,
 * store and view. Typed or spun intervals live only in the form until the dialog closes, and
 * alarm-timing edits reach the monitor only on OK and only when some were made.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeMonitor.h"
#include "SettingsRules.h"

namespace velmon::dialogs {
namespace {

using testing::FakeAutostart;
using testing::FakeMonitor;
using testing::FakePrompter;
using testing::FakeWindow;

// The fields are built in declaration order, so m exists before prompter, autostart, rules and
// window take its log, and rules exists before window is bound to it. Reordering the fields would
// hand them an object not yet constructed.
class SettingsRulesTest : public ::testing::Test {
protected:
    SettingsRulesTest() : prompter(m.log), autostart(m.log), rules(m, prompter, autostart, "/opt/v/velmon"),
                          window(rules, m.log) {}

    // Opens the form and then clears the log, so later position and emptiness checks see only what
    // the test's own steps logged.
    void load() {
        rules.formLoad();
        m.log.clear();
    }
    // Unticks every reset row by casting each index 0..kResetRows-1 to ResetRow, so a test can
    // then tick only the rows it means to reset.
    void untickAll() {
        for (int r = 0; r < kResetRows; ++r) {
            rules.setResetChecked(static_cast<ResetRow>(r), false);
        }
    }
    // Gives the index of the first log entry equal to entry, or the log's size when it is absent.
    // An absent entry therefore sorts after every present one, and EXPECT_LT(position(a),
    // position(b)) fails when a was never logged.
    std::size_t position(const std::string& entry) const {
        const auto it = std::find(m.log.begin(), m.log.end(), entry);
        return it == m.log.end() ? m.log.size() : static_cast<std::size_t>(it - m.log.begin());
    }

    FakeMonitor m;
    FakePrompter prompter;
    FakeAutostart autostart;
    SettingsRules rules;
    FakeWindow<SettingsRules> window;
};

// Load copies the monitor's intervals into both the text boxes and the numeric array and ticks
// every reset box. It sets chkRun from whether the autostart entry exists, and shows a fan's box
// only where m.configured marks that fan fitted: {true, false, true} hides row 1.
TEST_F(SettingsRulesTest, LoadFillsTheForm) {
    m.intervals = {3, 17, 60};
    m.configured = {true, false, true};
    autostart.exists = true;
    rules.formLoad();
    EXPECT_EQ(rules.form().txtSec, (std::array<std::string, 3>{"3", "17", "60"}));
    EXPECT_EQ(rules.form().intervals, (std::array<std::int16_t, 3>{3, 17, 60}));
    EXPECT_TRUE(rules.form().chkRun);
    for (int r = 0; r < kResetRows; ++r) {
        EXPECT_TRUE(rules.form().resetChecked[static_cast<std::size_t>(r)]) << r;
    }
    EXPECT_TRUE(rules.form().resetVisible[0]);
    EXPECT_FALSE(rules.form().resetVisible[1]);
    EXPECT_TRUE(rules.form().resetVisible[2]);
}

// Absent channels are treated one way: a fan the machine lacks has no box,
// as a rail or a temperature it lacks has none; each keeps its tick. After a
// change of sensors the rows are asked anew.
TEST_F(SettingsRulesTest, AbsentChannelsHaveNoResetBoxAndFollowAChangeOfSensors) {
    // present holds twelve channels: fans at 0-2, temperatures at 3-4 and voltage inputs at 5-11.
    // The expectations below tie index 1 to PowerFan, 4 to MbTemp, 8 to V5 and 9 to V12.
    m.present = {true, false, true, true, false, true, true, true, false, true, true, true};
    load();
    // f is a reference, so the checks after refreshChannels read the updated form through it; they
    // pass only if form() returns the rules' own state rather than a copy.
    const auto& f = rules.form();
    using R = ResetRow;
    for (R r : {R::CpuFan, R::ChassisFan, R::CpuTemp, R::Vcore, R::V33, R::V12, R::VMinus12, R::VMinus5})
        EXPECT_TRUE(f.resetVisible[static_cast<std::size_t>(r)]) << static_cast<int>(r);
    for (R r : {R::PowerFan, R::MbTemp, R::V5}) {
        EXPECT_FALSE(f.resetVisible[static_cast<std::size_t>(r)]) << static_cast<int>(r);
        EXPECT_TRUE(f.resetChecked[static_cast<std::size_t>(r)]) << static_cast<int>(r);
    }
    // Sensors… chose a sensor for the board and took the +12V rail's away.
    m.present[4] = true;
    m.present[9] = false;
    // The rows are re-evaluated without another formLoad: MbTemp now gets a box and V12 loses its
    // box.
    rules.refreshChannels();
    EXPECT_TRUE(f.resetVisible[static_cast<std::size_t>(R::MbTemp)]);
    EXPECT_FALSE(f.resetVisible[static_cast<std::size_t>(R::V12)]);
    // A fan that is not fitted stays without a box, present or not.
    m.configured = {true, true, false};
    // The chassis fan (index 2) is still present but is now marked unfitted, so configured
    // outweighs present.
    rules.refreshChannels();
    EXPECT_FALSE(f.resetVisible[static_cast<std::size_t>(R::ChassisFan)]);
}

// The fixture's autostart fake starts without an entry, so the Run box loads unticked.
TEST_F(SettingsRulesTest, AbsentEntryLeavesRunUnticked) {
    rules.formLoad();
    EXPECT_FALSE(rules.form().chkRun);
}

// What the boxes say is the form's until the dialog closes: the watch goes on
// meanwhile with the intervals in force at its opening (a "1" typed on the way
// to "15" never polls every second).
TEST_F(SettingsRulesTest, TypedTextChangesOnlyItsOwnIntervalAndKeepsTheText) {
    load();
    // The fake monitor starts every interval at 5 s. "12s" gives 12 from its leading digits, "abc"
    // keeps the last good value while the box keeps the text, and "3.5" rounds to 4.
    rules.textChanged(1, "12s");
    EXPECT_EQ(rules.form().intervals, (std::array<std::int16_t, 3>{5, 12, 5}));
    rules.textChanged(1, "abc");
    EXPECT_EQ(rules.form().intervals[1], 12);
    EXPECT_EQ(rules.form().txtSec[1], "abc");
    rules.textChanged(2, "3.5");
    EXPECT_EQ(rules.form().intervals[2], 4);
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{5, 5, 5})) << "not in force before the dialog closes";
    // OK puts the form's last valid values, {5, 12, 4}, in force.
    rules.okClicked(window);
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{5, 12, 4}));
}

TEST_F(SettingsRulesTest, SpinStepsTheBoxAndSetsTheInterval) {
    m.intervals = {60, 1, 5};
    load();
    // Spins clamp to 1..60: up from 60 stays "60", and down from 1 stays "1".
    EXPECT_EQ(rules.spinPressed(0, true), "60");
    EXPECT_EQ(rules.spinPressed(0, false), "59");
    EXPECT_EQ(rules.form().intervals[0], 59);
    EXPECT_EQ(rules.spinPressed(1, false), "1");
    EXPECT_EQ(rules.form().intervals[1], 1);
    rules.textChanged(2, "20");
    // A spin steps from the typed value, 20 → 21, not from the monitor's 5.
    EXPECT_EQ(rules.spinPressed(2, true), "21");
    EXPECT_EQ(rules.form().intervals[2], 21);
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{60, 1, 5}));
    // Unloading alone puts the form's intervals in force, as OK does.
    rules.formUnload();
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{59, 1, 21}));
}

TEST_F(SettingsRulesTest, ClosingPutsTheIntervalsInForceAndWritesThemAndTheEntry) {
    load();
    rules.textChanged(0, "7");
    // Ticking Run where no entry exists makes closing write an entry naming the program path given
    // to the rules.
    rules.setRunChecked(true);
    EXPECT_EQ(position("interval 0 7"), m.log.size()) << "typed, not yet in force";
    rules.okClicked(window);
    EXPECT_EQ(m.intervals[0], 7);
    // The store keeps each interval as decimal text under FanInterval, TempInterval and
    // VoltInterval.
    EXPECT_EQ(m.store.values.at("FanInterval"), "7");
    EXPECT_EQ(m.store.values.at("TempInterval"), "5");
    EXPECT_EQ(m.store.values.at("VoltInterval"), "5");
    EXPECT_TRUE(autostart.exists);
    EXPECT_EQ(autostart.written, "/opt/v/velmon");
    // The close is logged before the interval takes force, and the interval is logged before the
    // store write.
    EXPECT_LT(position("close"), position("interval 0 7"));
    EXPECT_LT(position("interval 0 7"), position("store FanInterval=7"));
}

// Cancel takes back what the user typed, spun and ticked, for both states of
// the entry at opening, and then closes as OK does.
TEST_F(SettingsRulesTest, CancelPutsBackIntervalsAndTheEntryAsTheyWereAtOpening) {
    // Both opening states run on one fixture, so the entry path, store and log are cleared on each
    // pass. Clearing the store also makes .at fail if cancel wrote nothing.
    for (const bool present : {false, true}) {
        autostart.exists = present;
        autostart.written.clear();
        m.store.values.clear();
        m.log.clear();
        load();
        rules.textChanged(0, "7");
        // The form's voltage interval goes 5 → 6, and cancel must drop the change.
        rules.spinPressed(2, true);
        // Run is flipped away from its opening state so that cancel has something to put back.
        rules.setRunChecked(!present);
        rules.cancelClicked(window);
        EXPECT_EQ(m.store.values.at("FanInterval"), "5") << present;
        EXPECT_EQ(m.store.values.at("VoltInterval"), "5") << present;
        EXPECT_EQ(m.intervals[0], 5);
        EXPECT_EQ(m.intervals[2], 5);
        EXPECT_EQ(autostart.exists, present);
    }
}

TEST_F(SettingsRulesTest, ClosingWithRunUntickedRemovesTheEntry) {
    autostart.exists = true;
    load();
    rules.setRunChecked(false);
    // Closing with Run unticked deletes the existing entry.
    rules.formUnload();
    EXPECT_FALSE(autostart.exists);
    // A second unload (the widget closing again) does nothing more.
    m.log.clear();
    rules.formUnload();
    EXPECT_TRUE(m.log.empty());
}

TEST_F(SettingsRulesTest, UnknownProgramPathLeavesTheEntryAlone) {
    FakeAutostart entry(m.log);
    entry.exists = true;
    entry.written = "/old/velmon";
    // A second SettingsRules is built with an empty program path and its own autostart fake; the
    // fixture's rules are not used here. With no path to write, closing neither removes nor
    // rewrites the entry, even though Run loads ticked.
    SettingsRules noPath(m, prompter, entry, "");
    noPath.formLoad();
    ASSERT_TRUE(noPath.form().chkRun);
    noPath.formUnload();
    EXPECT_TRUE(entry.exists);
    EXPECT_EQ(entry.written, "/old/velmon");
}

TEST_F(SettingsRulesTest, ResetOfEveryRowSetsDefaultsAndLabelsInOrder) {
    load();
    // Every box is ticked after load, so reset writes the default of each row.
    rules.resetClicked(window);
    EXPECT_EQ(m.fanThreshold, (std::array<std::int16_t, 3>{2800, 2700, 1800}));
    EXPECT_EQ(m.tempThreshold, (std::array<std::int16_t, 2>{80, 50}));
    // Voltage input 1 has no reset row, so it keeps 9 and -9.
    const std::array<float, 7> up{3.7F, 9, 3.9F, 5.5F, 13.0F, -10.3F, -4.3F};
    const std::array<float, 7> dn{1.5F, -9, 2.9F, 4.5F, 11.0F, -13.7F, -5.7F};
    EXPECT_EQ(m.voltUp, up);  // input 1 untouched
    EXPECT_EQ(m.voltDn, dn);

    const auto& v = m.view;
    EXPECT_EQ(v.text(Ctl::FanWarnLabel, 0), "2800");
    EXPECT_EQ(v.text(Ctl::FanWarnLabel, 1), "2700");
    EXPECT_EQ(v.text(Ctl::FanWarnLabel, 2), "1800");
    // A temperature label pairs the Celsius value with its Fahrenheit one: 80 × 9/5 + 32 = 176,
    // and 50 gives 122.
    EXPECT_EQ(v.text(Ctl::TempWarnLabel, 0), "80/176");
    EXPECT_EQ(v.text(Ctl::TempWarnLabel, 1), "50/122");
    // Voltage labels keep one decimal ("13.0"), and input 1 gets no label, read back as nullopt.
    const std::array<const char*, 7> upText{"3.7", nullptr, "3.9", "5.5", "13.0", "-10.3", "-4.3"};
    const std::array<const char*, 7> dnText{"1.5", nullptr, "2.9", "4.5", "11.0", "-13.7", "-5.7"};
    for (int i = 0; i < 7; ++i) {
        const auto u = upText[static_cast<std::size_t>(i)];
        const auto d = dnText[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.text(Ctl::VoltUpLabel, i), u ? std::optional<std::string>(u) : std::nullopt) << i;
        EXPECT_EQ(v.text(Ctl::VoltDnLabel, i), d ? std::optional<std::string>(d) : std::nullopt) << i;
    }
    // Rows in the table's order, then the flag, the message, the close.
    const std::vector<std::string> order{"fan 0", "fan 1", "fan 2", "temp 0", "temp 1", "volt 0",
                                         "volt 2", "volt 3", "volt 4", "volt 5", "volt 6",
                                         "reset pending", "message", "close", "interval 0 5"};
    // Every step must be logged, and each step's first occurrence must come at or after the
    // previous one's. The intervals take force after the close, as they do on OK.
    std::size_t last = 0;
    for (const auto& step : order) {
        const auto at = position(step);
        ASSERT_LT(at, m.log.size()) << step;
        EXPECT_GE(at, last) << step;
        last = at;
    }
    // Gauges and bars wait for the main window's activation.
    EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "draw"), 0);
}

TEST_F(SettingsRulesTest, ResetWithEveryBoxUntickedOnlySetsTheFlagShowsAndCloses) {
    load();
    untickAll();
    rules.resetClicked(window);
    // With nothing ticked, the thresholds keep the fake's starting values (fans 1000, temperatures
    // 99, volts 9) and no label is written. The pending flag, the message, the unload and the
    // interval store still happen.
    EXPECT_EQ(m.fanThreshold, (std::array<std::int16_t, 3>{1000, 1000, 1000}));
    EXPECT_EQ(m.tempThreshold, (std::array<std::int16_t, 2>{99, 99}));
    EXPECT_EQ(m.voltUp[0], 9.0F);
    EXPECT_TRUE(m.view.texts.empty());
    EXPECT_TRUE(m.resetPending);
    EXPECT_EQ(prompter.title, "Velmora");
    EXPECT_EQ(prompter.message, "All select warning thresholds have been reset to default thresholds.");
    EXPECT_FALSE(rules.loaded());
    EXPECT_EQ(m.store.values.count("FanInterval"), 1U);
}

TEST_F(SettingsRulesTest, HiddenCpuFanBoxStillResetsItsThreshold) {
    m.configured = {false, true, true};
    load();
    // An unfitted CPU fan has no visible box, but its tick still counts: reset sets 2800 and its
    // label, while the unticked fan 1 keeps 1000.
    ASSERT_FALSE(rules.form().resetVisible[0]);
    untickAll();
    rules.setResetChecked(ResetRow::CpuFan, true);
    rules.resetClicked(window);
    EXPECT_EQ(m.fanThreshold[0], 2800);
    EXPECT_EQ(m.fanThreshold[1], 1000);
    EXPECT_EQ(m.view.text(Ctl::FanWarnLabel, 0), "2800");
}

TEST_F(SettingsRulesTest, MainboardResetLabelReads50Over122) {
    load();
    untickAll();
    rules.setResetChecked(ResetRow::MbTemp, true);
    rules.resetClicked(window);
    EXPECT_EQ(m.tempThreshold, (std::array<std::int16_t, 2>{99, 50}));
    EXPECT_EQ(m.view.text(Ctl::TempWarnLabel, 1), "50/122");
    // Only the mainboard row is ticked, so the CPU temperature keeps 99 and its label is never
    // written.
    EXPECT_EQ(m.view.text(Ctl::TempWarnLabel, 0), std::nullopt);
}

}  // namespace
}  // namespace velmon::dialogs

namespace velmon::dialogs {
namespace {

// The alarm timing of a machine of today: clamped as typed, handed over at
// closing only when changed, dropped by Cancel; the board offers none.
TEST(SettingsAlarmTiming, KeptByOkDroppedByCancelAbsentOnTheBoard) {
    // The four flags per case are: today, meaning the monitor offers alarm timing; cancel, meaning
    // close by Cancel instead of OK; change, meaning make the edits; and handedOver, meaning
    // "alarm timing" is expected in the log.
    const struct {
        bool today;
        bool cancel;
        bool change;
        bool handedOver;
    } cases[] = {
        {true, false, true, true},
        {true, true, true, false},
        {true, false, false, false},  // untouched: the machine's defaults stay defaults
        {false, false, true, false},
    };
    for (const auto& c : cases) {
        // Fresh fakes and rules are built for each case, so nothing carries over from the previous
        // one.
        FakeMonitor m;
        if (c.today) m.timing = todaysTiming();
        testing::FakePrompter prompter(m.log);
        testing::FakeAutostart autostart(m.log);
        SettingsRules rules(m, prompter, autostart, "/opt/v/velmon");
        testing::FakeWindow<SettingsRules> window(rules, m.log);
        rules.formLoad();
        EXPECT_EQ(rules.form().timing.has_value(), c.today);
        if (c.change) {
            // Setters return the value they keep: an on-delay of 99 clamps to kMaxOnDelay, a
            // negative deadband clamps to 0, and without timing each setter returns 0.
            EXPECT_EQ(rules.setOnDelay(ChannelKind::Temperature, 99), c.today ? kMaxOnDelay : 0);
            EXPECT_EQ(rules.setDeadband(ChannelKind::Fan, 250), c.today ? 250 : 0);
            EXPECT_NEAR(rules.setDeadband(ChannelKind::Voltage, -1), 0.0, 1e-6);
        }
        if (c.cancel)
            rules.cancelClicked(window);
        else
            rules.okClicked(window);
        const bool handed = std::find(m.log.begin(), m.log.end(), "alarm timing") != m.log.end();
        EXPECT_EQ(handed, c.handedOver) << c.today << c.cancel << c.change;
        if (c.handedOver) {
            // onDelay[1] is the temperature delay set above, while onDelay[0], left untouched,
            // keeps 3.
            EXPECT_EQ(m.timing->onDelay[1], kMaxOnDelay);
            EXPECT_EQ(m.timing->fanDeadband, 250);
            EXPECT_EQ(m.timing->voltDeadband, 0.0F);
            EXPECT_EQ(m.timing->onDelay[0], 3);
        } else if (c.today) {
            // When nothing is handed over, the monitor's timing stays exactly as todaysTiming()
            // built it.
            EXPECT_EQ(m.timing, todaysTiming());
        }
    }
}

}  // namespace
}  // namespace velmon::dialogs
