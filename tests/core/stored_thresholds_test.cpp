// What an unload stores, per machine: the board every threshold, a machine
// of today and the simulated board only the user's own, the simulated
// board under keys of its own. Files of earlier versions; and every stored
// value that is not taken is said once, with its key and its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "Fakes.h"

namespace velmon {
namespace {

using test::Rig;

enum class Machine { Board, Today, Simulated };

void make(Rig& r, Machine m) {
    r.sensor.today = m == Machine::Today;
    r.sensor.sim = m == Machine::Simulated;
}

// Every key the board's unload writes, with every fan configured.
std::set<std::string> everyKey(const std::string& prefix = {}) {
    std::set<std::string> keys;
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& info = channelInfo(static_cast<SensorChannel>(c));
        for (const char* k : {info.lowerKey, info.upperKey, info.installedKey})
            if (k != nullptr) keys.insert(prefix + k);
    }
    return keys;
}

std::set<std::string> writtenAtUnload(Rig& r) {
    r.settings.writtenKeys.clear();
    r.monitor.unload();
    return {r.settings.writtenKeys.begin(), r.settings.writtenKeys.end()};
}

struct UnloadCase {
    const char* name;
    Machine machine;
    std::map<std::string, std::string> stored;
    std::function<void(Rig&)> user;  // what the user did while it ran
    std::set<std::string> written;
};

void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class WhatAnUnloadStores : public ::testing::TestWithParam<UnloadCase> {};

TEST_P(WhatAnUnloadStores, OnlyWhatTheRuleOfTheMachineSays) {
    const UnloadCase& c = GetParam();
    Rig r;
    make(r, c.machine);
    for (const auto& [k, v] : c.stored) r.settings.values[k] = v;
    ASSERT_TRUE(r.taskbar.startup());
    if (c.user) c.user(r);
    EXPECT_EQ(writtenAtUnload(r), c.written);
    // Nothing that was not written changed.
    for (const auto& [k, v] : c.stored) {
        if (c.written.count(k) == 0) {
            EXPECT_EQ(r.settings.values[k], v) << k;
        }
    }
    // Nothing changed since: the board stores every key again, the others nothing.
    EXPECT_EQ(writtenAtUnload(r), c.machine == Machine::Board ? everyKey() : std::set<std::string>{});
}

const auto spinCpuFanUp = [](Rig& r) { r.monitor.fanSpinChanged(0, true); };
const auto resetCpuTemp = [](Rig& r) {
    r.monitor.thresholds().temp[0] = 80;
    r.monitor.thresholdsChosen(SensorChannel::CpuTemp);
};

INSTANTIATE_TEST_SUITE_P(
    Machines, WhatAnUnloadStores,
    ::testing::Values(
        UnloadCase{"BoardStoresEveryThreshold", Machine::Board, {}, nullptr, everyKey()},
        UnloadCase{"BoardStoresEveryThresholdWhatever", Machine::Board, {{"CPUTemp", "70"}}, spinCpuFanUp, everyKey()},
        UnloadCase{"TodayStoresNothingUntouched", Machine::Today, {}, nullptr, {}},
        // The file's own stay as they are; a fan found turning is installed after all.
        UnloadCase{"TodayKeepsWhatTheFileHeld", Machine::Today, {{"CPUTemp", "70"}, {"CPUInst", "False"}}, nullptr,
                   {"CPUInst"}},
        UnloadCase{"TodayStoresAClampedValueAsTaken", Machine::Today, {{"VolUp3", "3e8"}}, nullptr, {"VolUp3"}},
        UnloadCase{"TodayStoresWhatTheUserChanged", Machine::Today, {}, spinCpuFanUp, {"CPUFan"}},
        UnloadCase{"TodayStoresAResetAsTheUsers", Machine::Today, {}, resetCpuTemp, {"CPUTemp"}},
        UnloadCase{"TodayLeavesATypoAsItStands", Machine::Today, {{"CPUTemp", "90C"}}, nullptr, {}},
        UnloadCase{"SimulatedStoresNothingUntouched", Machine::Simulated, {{"CPUTemp", "70"}}, nullptr, {}},
        UnloadCase{"SimulatedStoresUnderItsOwnKeys", Machine::Simulated,
                   {{"CPUTemp", "70"}, {"Simulated.MBTemp", "40"}}, spinCpuFanUp, {"Simulated.CPUFan"}},
        UnloadCase{"SimulatedReset", Machine::Simulated, {}, resetCpuTemp, {"Simulated.CPUTemp"}}),
    [](const ::testing::TestParamInfo<UnloadCase>& p) { return std::string(p.param.name); });

// The simulated board reads its own keys only: a real machine's and its own
// stay apart both ways.
TEST(StoredThresholds, TheSimulatedBoardAndAMachineReadTheirOwnKeys) {
    for (const Machine m : {Machine::Simulated, Machine::Today, Machine::Board}) {
        Rig r;
        make(r, m);
        r.settings.values["CPUTemp"] = "70";
        r.settings.values["Simulated.CPUTemp"] = "60";
        ASSERT_TRUE(r.taskbar.startup());
        EXPECT_EQ(r.monitor.thresholds().temp[0], m == Machine::Simulated ? 60 : 70) << static_cast<int>(m);
    }
}

// zorv.conf names another source while Velmon runs: what the user set on the
// simulated board stays in its keys, and the machine reads its own.
TEST(StoredThresholds, ASourceOfAnotherKindTakesItsOwnKeys) {
    Rig r;
    make(r, Machine::Simulated);
    r.settings.values["CPUTemp"] = "70";
    r.settings.values["Simulated.CPUTemp"] = "60";
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.fanSpinChanged(0, true);
    make(r, Machine::Today);
    r.monitor.sensorsChanged();
    EXPECT_EQ(r.settings.values["Simulated.CPUFan"], "2900");
    EXPECT_EQ(r.settings.values.count("CPUFan"), 0U);
    EXPECT_EQ(r.monitor.thresholds().temp[0], 70);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 2800);
    r.settings.writtenKeys.clear();
    r.monitor.unload();
    EXPECT_TRUE(r.settings.writtenKeys.empty()) << r.settings.writtenKeys.front();
    make(r, Machine::Simulated);
    r.monitor.sensorsChanged();
    EXPECT_EQ(r.monitor.thresholds().fan[0], 2900) << "back on the simulated board, its own again";
}

// A file an earlier version wrote at exit on the simulated board, read on
// a machine of today: its 1997 defaults are no choice of the user's.
class EarlierFile : public ::testing::Test {
protected:
    // Every key as the earlier unload wrote it, with the system's defaults.
    static std::map<std::string, std::string> boardExit() {
        return {{"CPUInst", "True"},    {"CPUFan", "2800"},   {"PowerInst", "True"}, {"PowerFan", "2700"},
                {"ChassisInst", "True"}, {"ChassisFan", "1800"}, {"CPUTemp", "80"},  {"MBTemp", "50"},
                {"VolUp0", "3.7"},      {"VolUp1", "3.7"},    {"VolUp2", "3.9"},     {"VolUp3", "5.5"},
                {"VolUp4", "13"},       {"VolUp5", "-10.3"},  {"VolUp6", "-4.3"},    {"VolDn0", "1.5"},
                {"VolDn1", "1.3"},      {"VolDn2", "2.9"},    {"VolDn3", "4.5"},     {"VolDn4", "11"},
                {"VolDn5", "-13.7"},    {"VolDn6", "-5.7"},   {"ShowLogo", "0"}};
    }
    // A desktop of today idling: fans near 1000 RPM, a CPU at 85 C under
    // load, all within its own defaults and below the board's.
    static void today(Rig& r) {
        make(r, Machine::Today);
        r.sensor[SensorChannel::CpuFan] = 1150;
        r.sensor[SensorChannel::PowerFan] = 900;
        r.sensor[SensorChannel::ChassisFan] = 700;
        r.sensor[SensorChannel::CpuTemp] = 85;
        r.sensor[SensorChannel::MbTemp] = 55;
        r.sensor.defaults[0] = ChannelDefault{DefaultOrigin::Today, 300, 0};
        r.sensor.defaults[1] = ChannelDefault{DefaultOrigin::Today, 300, 0};
        r.sensor.defaults[2] = ChannelDefault{DefaultOrigin::Today, 300, 0};
        r.sensor.defaults[3] = ChannelDefault{DefaultOrigin::Chip, 0, 95};
        r.sensor.defaults[4] = ChannelDefault{DefaultOrigin::Today, 0, 75};
    }
    static bool anyAlarm(Rig& r) { return r.monitor.alarms().any(); }
};

TEST_F(EarlierFile, OnAMachineOfTodayTheBoardsDefaultsGiveWayAndGoAtTheNextSave) {
    Rig r;
    today(r);
    r.settings.values = boardExit();
    ASSERT_TRUE(r.taskbar.startup());
    r.tick(6);
    EXPECT_FALSE(anyAlarm(r)) << "no warning on a healthy machine";
    EXPECT_EQ(r.monitor.thresholds().fan[0], 300);
    EXPECT_EQ(r.monitor.thresholds().temp[0], 95);
    ASSERT_EQ(r.settings.notes.size(), 1U);
    for (const char* said : {"CPUFan=2800", "PowerFan=2700", "ChassisFan=1800", "CPUTemp=80", "MBTemp=50"})
        EXPECT_NE(r.settings.notes[0].find(said), std::string::npos) << r.settings.notes[0];
    EXPECT_EQ(r.settings.notes[0].find("VolUp3"), std::string::npos) << "a board default this machine shares is not said";

    r.monitor.unload();
    std::set<std::string> removed(r.settings.removedKeys.begin(), r.settings.removedKeys.end());
    std::set<std::string> thresholds = everyKey();
    for (const char* inst : {"CPUInst", "PowerInst", "ChassisInst"}) thresholds.erase(inst);
    EXPECT_EQ(removed, thresholds);
    EXPECT_TRUE(r.settings.writtenKeys.empty());

    // The next start reads a file of the user's own: quiet, and nothing to say.
    Rig next;
    today(next);
    next.settings.values = r.settings.values;
    ASSERT_TRUE(next.taskbar.startup());
    next.tick(6);
    EXPECT_FALSE(anyAlarm(next));
    EXPECT_TRUE(next.settings.notes.empty()) << next.settings.notes.front();
}

TEST_F(EarlierFile, AValueTheUserSetInItStays) {
    Rig r;
    today(r);
    r.settings.values = boardExit();
    r.settings.values["CPUTemp"] = "90";
    r.settings.values["CPUFan"] = "600";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.thresholds().temp[0], 90);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 600);
    r.monitor.thresholds().temp[1] = 70;  // the user moves another one
    r.monitor.unload();
    EXPECT_EQ(r.settings.values["CPUTemp"], "90");
    EXPECT_EQ(r.settings.values["CPUFan"], "600");
    EXPECT_EQ(r.settings.values["MBTemp"], "70") << "changed since: stored, not removed";
    EXPECT_EQ(r.settings.values.count("PowerFan"), 0U);
}

// 80 C is a threshold a user may choose on a machine of today: in a file that
// is not an earlier exit's (not every input's band in it), it holds.
TEST_F(EarlierFile, ABoardsValueInAFileOfTheUsersOwnHolds) {
    Rig r;
    today(r);
    r.sensor[SensorChannel::CpuTemp] = 50;
    r.settings.values = {{"CPUTemp", "80"}, {"VolUp2", "3.9"}, {"VolDn2", "2.9"}};
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.thresholds().temp[0], 80);
    EXPECT_TRUE(r.settings.notes.empty());
    r.monitor.unload();
    EXPECT_TRUE(r.settings.removedKeys.empty());
    EXPECT_EQ(r.settings.values["CPUTemp"], "80");
}

TEST_F(EarlierFile, TheBoardAndTheSimulatedBoardLeaveItAsItIs) {
    for (const Machine m : {Machine::Board, Machine::Simulated}) {
        Rig r;
        make(r, m);
        r.settings.values = boardExit();
        r.settings.values["CPUTemp"] = "70";
        ASSERT_TRUE(r.taskbar.startup());
        EXPECT_EQ(r.monitor.thresholds().temp[0], m == Machine::Board ? 70 : 80);
        r.monitor.unload();
        EXPECT_TRUE(r.settings.removedKeys.empty());
        EXPECT_TRUE(r.settings.notes.empty());
        for (const auto& [k, v] : boardExit()) {
            if (k != "CPUTemp") {
                EXPECT_EQ(r.settings.values[k], v) << k;
            }
        }
    }
}

// ---- Said, never dropped ---------------------------------------------------

struct BadKey {
    const char* key;
    const char* text;
    const char* what;  // what the note says the text is not
    std::function<double(Rig&)> used;
    double expected;  // the value Velmon uses instead
};

void PrintTo(const BadKey& c, std::ostream* os) { *os << c.key << "=" << c.text; }

class StoredValueNotTaken : public ::testing::TestWithParam<std::tuple<BadKey, Machine>> {};

// Each channel goes and comes back, and the library is asked anew: what
// is read again is not said again.
void readAgain(Rig& r) {
    const std::int32_t mask = r.sensor.mask;
    r.sensor.mask = 0;
    r.monitor.sensorsChanged();
    r.sensor.mask = mask;
    r.monitor.sensorsChanged();
}

TEST_P(StoredValueNotTaken, IsSaidOnceWithItsKeyAndLineAndTheRestIsKept) {
    const auto& [c, machine] = GetParam();
    Rig r;
    make(r, machine);
    // The simulated board's thresholds are under keys of its own.
    const std::string own = machine == Machine::Simulated ? "Simulated." : "";
    const std::string prefix = everyKey().count(c.key) != 0 ? own : "";
    r.settings.values[prefix + c.key] = c.text;
    r.settings.lines[prefix + c.key] = 7;
    r.settings.values["FanInterval"] = "2";  // the rest of the file
    r.settings.values[own + "ChassisFan"] = "1500";
    ASSERT_TRUE(r.taskbar.startup());
    readAgain(r);
    r.monitor.unload();
    readAgain(r);

    ASSERT_EQ(r.settings.notes.size(), 1U) << (r.settings.notes.empty() ? "" : r.settings.notes.back());
    const std::string& note = r.settings.notes[0];
    EXPECT_NE(note.find(prefix + c.key + "=" + c.text + " in Velmon.ini is not " + c.what + " (line 7); "),
              std::string::npos)
        << note;
    EXPECT_DOUBLE_EQ(c.used(r), c.expected);
    EXPECT_EQ(r.monitor.intervals().fan, 2);
    EXPECT_EQ(r.monitor.thresholds().fan[2], 1500);
}

double cpuTemp(Rig& r) { return r.monitor.thresholds().temp[0]; }
double mbTemp(Rig& r) { return r.monitor.thresholds().temp[1]; }
double cpuFan(Rig& r) { return r.monitor.thresholds().fan[0]; }
double volUp3(Rig& r) { return r.monitor.thresholds().volUp[3]; }
double volDn0(Rig& r) { return r.monitor.thresholds().volDn[0]; }
double cpuInst(Rig& r) { return r.monitor.thresholds().installed[0] ? 1 : 0; }
double logoShows(Rig& r) { return r.logo.shows; }
double tempDeadband(Rig& r) { return r.monitor.alarmTiming().tempDeadband; }
double tempOnDelay(Rig& r) { return r.monitor.alarmTiming().onDelay[1]; }
double fanOnDelay(Rig& r) { return r.monitor.alarmTiming().onDelay[0]; }
double fanDeadband(Rig& r) { return r.monitor.alarmTiming().fanDeadband; }
double voltDeadband(Rig& r) { return r.monitor.alarmTiming().voltDeadband; }
double tempInterval(Rig& r) { return r.monitor.intervals().temp; }

INSTANTIATE_TEST_SUITE_P(
    Keys, StoredValueNotTaken,
    ::testing::Combine(
        ::testing::Values(BadKey{"CPUTemp", "90C", "a number", cpuTemp, 80},
                          BadKey{"MBTemp", "", "a number", mbTemp, 50},
                          BadKey{"CPUFan", "fast", "a number", cpuFan, 2800},
                          BadKey{"VolDn0", "nan", "a number", volDn0, 1.5F},
                          BadKey{"VolUp3", "3e8", "within the scale of 3.1 V to 7 V", volUp3, 7},
                          BadKey{"CPUInst", "yes", "True or False", cpuInst, 1},
                          BadKey{"ShowLogo", "maybe", "True or False", logoShows, 1},
                          BadKey{"TempInterval", "3600", "an interval of 1 to 60 seconds", tempInterval, 5},
                          BadKey{"TempDeadband", "500", "a deadband of 0 to 20 °C", tempDeadband, 0},
                          BadKey{"TempOnDelay", "nan", "an on-delay of 0 to 60 seconds", tempOnDelay, 0},
                          BadKey{"FanOnDelay", "-1", "an on-delay of 0 to 60 seconds", fanOnDelay, 0},
                          BadKey{"FanDeadband", "1e9", "a deadband of 0 to 1000 RPM", fanDeadband, 0},
                          BadKey{"VoltDeadband", "2", "a deadband of 0 to 1 V", voltDeadband, 0}),
        ::testing::Values(Machine::Board, Machine::Simulated)),
    [](const ::testing::TestParamInfo<std::tuple<BadKey, Machine>>& p) {
        std::string name = std::string(std::get<0>(p.param).key) +
                           (std::get<1>(p.param) == Machine::Simulated ? "OnTheSimulatedBoard" : "OnTheBoard");
        return name;
    });

// On a machine of today the timing's defaults are today's.
TEST(StoredValueNotTakenToday, ATimingPastItsRangeGivesTodaysDefault) {
    Rig r;
    make(r, Machine::Today);
    r.settings.values["TempDeadband"] = "500";
    r.settings.values["TempOnDelay"] = "nan";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.alarmTiming().tempDeadband, todaysTiming().tempDeadband);
    EXPECT_EQ(r.monitor.alarmTiming().onDelay[1], todaysTiming().onDelay[1]);
    ASSERT_EQ(r.settings.notes.size(), 2U);
    EXPECT_NE(r.settings.notes[0].find("TempOnDelay=nan"), std::string::npos) << r.settings.notes[0];
    EXPECT_NE(r.settings.notes[0].find("Velmon takes 3 seconds instead"), std::string::npos) << r.settings.notes[0];
    EXPECT_NE(r.settings.notes[1].find("Velmon takes 2 °C instead"), std::string::npos) << r.settings.notes[1];
}

}  // namespace
}  // namespace velmon
