// The Sensors dialog's other sensors: the rows a desktop of today gives, what
// may be ticked and why, and OK sending only the changes; Reset to Default
// in Settings taking their thresholds back.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeExtras.h"
#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "OtherSensorsRules.h"
#include "SettingsRules.h"

namespace velmon::dialogs {
namespace {

using namespace testing;

// Keeps only the log entries that begin with "extra " (rfind at position 0 is a prefix test), so a
// test can compare the calls made for extra sensors, in order, while ignoring everything else the
// fake monitor logs.
std::vector<std::string> extraCalls(const Log& log) {
    std::vector<std::string> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.rfind("extra ", 0) == 0; });
    return out;
}

// Fixture with a fake monitor and rules built over it on demand; the rules sit in an optional so a
// test can first put values in the store that the rules then read when they are built.
class OtherSensorsRulesTest : public ::testing::Test {
protected:
    // Loads the desktop catalogue, builds the rules over it, then clears the log and the record of
    // written keys, so later assertions see only what the test itself causes and not what loading
    // or building wrote. Every test must call it before touching rules.
    OtherSensorsRules& open() {
        m.loadExtras(kDesktopCatalog);
        rules.emplace(m);
        m.log.clear();
        m.store.writtenKeys.clear();
        return *rules;
    }
    FakeMonitor m;
    std::optional<OtherSensorsRules> rules;
};

// Walks the eight catalogue rows in order, checking each one's id, device group, default tick,
// whether it may be ticked and the library's threshold text; in this table every row with an empty
// threshold is also one that cannot be ticked.
TEST_F(OtherSensorsRulesTest, RowsByDeviceWithTheLibrarysAdvice) {
    const auto& r = open();
    struct Want {
        const char* id;
        ExtraDevice device;
        bool watched, canWatch;
        const char* threshold;
    };
    const std::vector<Want> want{
        {"k10temp-pci-00c3/temp3", ExtraDevice::Cpu, true, true, "97"},
        {"amdgpu-pci-0300/temp1", ExtraDevice::Gpu, true, true, "100"},
        {"amdgpu-pci-0300/fan1", ExtraDevice::Gpu, true, true, "300"},
        {"nvme-pci-0100/temp1", ExtraDevice::Drive, true, true, "84.85"},
        {"nvme-pci-0200/temp1", ExtraDevice::Drive, false, false, ""},
        {"nct6798-isa-0290/temp7", ExtraDevice::Board, false, false, ""},
        {"nct6798-isa-0290/intrusion0", ExtraDevice::Board, false, false, ""},
        {"nct6798-isa-0290/fan4", ExtraDevice::Board, true, true, "300"},
    };
    // The size is asserted first so the indexed loop below cannot read past the rows.
    ASSERT_EQ(r.rows().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& row = r.rows()[i];
        EXPECT_EQ(row.id, want[i].id) << i;
        EXPECT_EQ(row.device, want[i].device) << i;
        EXPECT_EQ(row.watched, want[i].watched) << i;
        // canWatch is asked of the rules by index rather than read from the row, hence the cast
        // from the loop's size_t.
        EXPECT_EQ(r.canWatch(static_cast<int>(i)), want[i].canWatch) << i;
        EXPECT_EQ(row.threshold, want[i].threshold) << i;
        EXPECT_TRUE(row.name.empty()) << i << ": the library's name is no name of the user's";
    }
    // The reason a row is off by default travels with the row in its why field.
    EXPECT_EQ(r.rows()[Auxtin3].why, "reads 127 C: not connected");
}

// A tip joins the row's state to its reason: a row without a threshold asks for one and says why
// the drive gives none, a switch says it is never watched, and a watched row says it is so by
// default.
TEST_F(OtherSensorsRulesTest, TipsSayWhyARowCannotBeTickedOrIsNotWatched) {
    const auto& r = open();
    EXPECT_NE(r.tip(Nvme2).find("No threshold: type one"), std::string::npos) << r.tip(Nvme2);
    EXPECT_NE(r.tip(Nvme2).find("65261.85 C: the drive sets no limit"), std::string::npos);
    EXPECT_NE(r.tip(Intrusion).find("never watched"), std::string::npos) << r.tip(Intrusion);
    EXPECT_NE(r.tip(Intrusion).find("intrusion switch"), std::string::npos);
    EXPECT_NE(r.tip(GpuEdge).find("Watched by default"), std::string::npos);
}

// Ticking is refused while a row has no threshold, and a switch stays unwatchable even after a
// number is typed; once a drive row gets a threshold the tick takes, and apply sends the threshold
// before the watch.
TEST_F(OtherSensorsRulesTest, ARowWithoutAThresholdIsTickedOnlyOnceOneIsTyped) {
    auto& r = open();
    r.setWatched(Nvme2, true);
    EXPECT_FALSE(r.rows()[Nvme2].watched);
    r.setWatched(Intrusion, true);
    EXPECT_FALSE(r.rows()[Intrusion].watched) << "a switch is never watched";
    r.setThreshold(Intrusion, "1");
    EXPECT_FALSE(r.canWatch(Intrusion));

    // Spaces around the number are trimmed: " 70 " is stored as "70" below.
    r.setThreshold(Nvme2, " 70 ");
    ASSERT_TRUE(r.canWatch(Nvme2));
    r.setWatched(Nvme2, true);
    EXPECT_TRUE(r.rows()[Nvme2].watched);
    // An empty problem means every typed threshold reads, so apply has something to send.
    ASSERT_EQ(r.problem(), "");
    r.apply();
    // The threshold first: without it the monitor would not watch it.
    EXPECT_EQ(extraCalls(m.log), (std::vector<std::string>{"extra threshold nvme-pci-0200/temp1",
                                                          "extra watch nvme-pci-0200/temp1 on"}));
    // The threshold is stored under the key Sensor.<id>.Threshold.
    EXPECT_EQ(m.store.values["Sensor.nvme-pci-0200/temp1.Threshold"], "70");
    EXPECT_TRUE(m.extras().at(m.extras().find("nvme-pci-0200/temp1")).state.watched);

    // A threshold cleared again takes the tick away with it.
    r.setThreshold(Nvme2, "");
    // Clearing the threshold unticks the row at once, keeping the rule that a watched row always
    // has a threshold.
    EXPECT_FALSE(r.rows()[Nvme2].watched);
}

// Of these edits only the GPU edge untick and the Fan 4 rename differ from what was there before,
// so only those two reach the monitor and the store; renames to the library's name, equal
// thresholds and ticks toggled back send nothing.
TEST_F(OtherSensorsRulesTest, OkSendsOnlyWhatChanged) {
    auto& r = open();
    r.setWatched(GpuEdge, false);
    // The name is trimmed: "  Rear fan " goes out as 'Rear fan'.
    r.rename(Fan4, "  Rear fan ");
    r.rename(Tccd1, "CPU Tccd1");  // the library's own name
    r.setThreshold(GpuFan, "300");  // as it was
    r.setWatched(Nvme, false);
    r.setWatched(Nvme, true);  // and back
    r.apply();
    EXPECT_EQ(extraCalls(m.log), (std::vector<std::string>{"extra watch amdgpu-pci-0300/temp1 off",
                                                          "extra name nct6798-isa-0290/fan4 'Rear fan'"}));
    // Each change writes exactly one store key, named Sensor.<id>.<field>.
    EXPECT_EQ(m.store.writtenKeys, (std::vector<std::string>{"Sensor.amdgpu-pci-0300/temp1.Watch",
                                                            "Sensor.nct6798-isa-0290/fan4.Name"}));
    EXPECT_EQ(m.extras().at(m.extras().find("nct6798-isa-0290/fan4")).name(), "Rear fan");
    // After apply the sent values become the new starting point, so a second apply with no edits
    // has no changes to send.
    m.log.clear();
    r.apply();
    EXPECT_TRUE(extraCalls(m.log).empty()) << "a second OK sends nothing again";
}

// A threshold that does not read unticks the row and sets a problem naming the row by its shown
// name, with the unit and an example for its kind; apply sends nothing while a problem stands.
TEST_F(OtherSensorsRulesTest, AThresholdThatDoesNotReadIsSaidAndNothingIsSent) {
    auto& r = open();
    r.rename(GpuEdge, "Graphics card");
    r.setThreshold(GpuEdge, "hot");
    EXPECT_FALSE(r.rows()[GpuEdge].watched);
    EXPECT_EQ(r.problem(), "Graphics card: \"hot\" is no threshold (a temperature in \u00b0C, as 95).");
    r.apply();
    EXPECT_TRUE(extraCalls(m.log).empty());
    r.setThreshold(Fan4, "-5");
    // Fixing the GPU row leaves the fan's negative value as the reported problem.
    r.setThreshold(GpuEdge, "100");
    EXPECT_NE(r.problem().find("Fan 4: \"-5\""), std::string::npos) << r.problem();
    // A threshold of spaces only counts as empty, which gets its own message rather than the
    // unreadable one.
    r.setThreshold(Fan4, " ");
    EXPECT_EQ(r.problem(), "Fan 4: a threshold is needed (a fan's lowest speed in RPM, as 300).");
}

// Stored values put in before open() win over the catalogue: a stored name, a Watch of "0" and a
// stored threshold all show in the rows.
TEST_F(OtherSensorsRulesTest, TheUsersStoredChoicesShow) {
    m.store.values["Sensor.nct6798-isa-0290/fan4.Name"] = "Rear fan";
    m.store.values["Sensor.amdgpu-pci-0300/temp1.Watch"] = "0";
    m.store.values["Sensor.nvme-pci-0100/temp1.Threshold"] = "75";
    const auto& r = open();
    EXPECT_EQ(r.rows()[Fan4].name, "Rear fan");
    EXPECT_FALSE(r.rows()[GpuEdge].watched);
    EXPECT_EQ(r.rows()[Nvme].threshold, "75");
}

// valueText takes the live listing's reading for the row's id, so 61.000 shows as "61.0 °C"; with
// no listing, or where the listing has no line for the row (Fan 4 here), it falls back to the
// catalogue's value.
TEST_F(OtherSensorsRulesTest, ValuesComeFromTheLiveListWhereItHasThem) {
    const auto& r = open();
    const auto listing = parseSensorListing(dialogs::listing("hwmon", "real",
                                                             "sensor\ttemp\tamdgpu-pci-0300\ttemp1\tedge\t61.000\t-\n"));
    EXPECT_EQ(r.valueText(GpuEdge, listing), "61.0 \u00b0C");
    EXPECT_EQ(r.valueText(GpuEdge, std::nullopt), "55.0 \u00b0C") << "the catalogue's, before any poll";
    EXPECT_EQ(r.valueText(Fan4, listing), "812 RPM");
}

// Reset to Default: the twelve as always, and every extra sensor's threshold
// back to the library's, whatever boxes are ticked; the board has none.
class ResetWithExtrasTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the monitor exists before the prompter and
    // autostart that share its log, and the rules exist before the window that wraps them; one log
    // thus records every call in order.
    ResetWithExtrasTest() : prompter(m.log), autostart(m.log), rules(m, prompter, autostart, "/opt/v/velmon"),
                            window(rules, m.log) {}
    FakeMonitor m;
    FakePrompter prompter;
    FakeAutostart autostart;
    SettingsRules rules;
    FakeWindow<SettingsRules> window;
};

// Even with every reset box unticked, reset puts each extra sensor's threshold back to the
// library's (100 for the GPU edge), empties the stored threshold and keeps the user's name; the
// extras reset is logged before the pending board reset, and that before the message.
TEST_F(ResetWithExtrasTest, ResetTakesTheExtrasThresholdsBack) {
    m.store.values["Sensor.amdgpu-pci-0300/temp1.Threshold"] = "90";
    m.store.values["Sensor.amdgpu-pci-0300/temp1.Name"] = "Graphics card";
    m.loadExtras(kDesktopCatalog);
    rules.formLoad();
    for (int r = 0; r < kResetRows; ++r) rules.setResetChecked(static_cast<ResetRow>(r), false);
    rules.resetClicked(window);
    const auto& gpu = m.extras().at(m.extras().find("amdgpu-pci-0300/temp1"));
    ASSERT_TRUE(gpu.state.threshold);
    EXPECT_EQ(gpu.state.threshold->upper, 100.0F);
    EXPECT_EQ(m.store.values["Sensor.amdgpu-pci-0300/temp1.Threshold"], "");
    EXPECT_EQ(gpu.name(), "Graphics card") << "names stay";
    // Position of the first matching log entry; an entry that is missing gives the log's size, so
    // the ordering checks below then fail.
    const auto at = [this](const std::string& e) { return std::find(m.log.begin(), m.log.end(), e) - m.log.begin(); };
    EXPECT_LT(at("extra reset"), at("reset pending"));
    EXPECT_LT(at("reset pending"), at("message"));
}

// With no extras loaded, reset logs no extras reset and still marks the board's reset pending.
TEST_F(ResetWithExtrasTest, TheBoardsResetIsAsBefore) {
    rules.formLoad();
    rules.resetClicked(window);
    EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "extra reset"), 0);
    EXPECT_TRUE(m.resetPending);
}

}  // namespace
}  // namespace velmon::dialogs
