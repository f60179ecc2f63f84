/*
 * Tests the settings layer. The text conversions for whole numbers, singles and booleans come
 * first. Then SettingsStore, which falls back to the caller's default for text it cannot take and
 * reports each refusal through the backend. Then the INI backend, on writing, reading other
 * groups, choosing its path and keeping damaged files. Last, the instance lock. Store tests use
 * test::FakeSettings, whose values map stands in for the file and whose notes collect what the
 * store reports.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "FileBytes.h"
#include "Fakes.h"
#include "IniSettingsBackend.h"
#include "SettingsStore.h"

namespace velmon {
namespace {

// Out-of-range and non-numeric text gives nullopt. Fractions round half to even: 2.5 gives 2 and
// 3.5 gives 4. Exponent form is taken, so 1e3 gives 1000.
TEST(SettingsConversions, Int16Table) {
    const std::pair<const char*, std::optional<std::int16_t>> cases[] = {
        {"5", 5},         {" 12 ", 12},       {"-3", -3},          {"+7", 7},           {"32767", 32767},
        {"-32768", -32768}, {"32768", std::nullopt}, {"-32769", std::nullopt}, {"99999999999", std::nullopt},
        {"2.5", 2},       {"3.5", 4},         {"abc", std::nullopt}, {"", std::nullopt}, {"12s", std::nullopt},
        {"1e3", 1000},    {"nan", std::nullopt}, {"inf", std::nullopt}, {"--1", std::nullopt}, {"+", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseInt16(text), expected) << '"' << text << '"';
}

TEST(SettingsConversions, SingleTable) {
    EXPECT_EQ(parseSingle("3.7"), 3.7F);
    EXPECT_EQ(parseSingle("-10.3"), -10.3F);
    EXPECT_EQ(parseSingle("13"), 13.0F);
    EXPECT_EQ(parseSingle(" -4.3 "), -4.3F);
    // 1e39 is beyond float range, so it is refused rather than made infinite. A comma is no
    // decimal point.
    EXPECT_EQ(parseSingle("1e39"), std::nullopt);
    EXPECT_EQ(parseSingle("3,7"), std::nullopt);
    EXPECT_EQ(parseSingle("x"), std::nullopt);
}

// Any whole number other than 0 is true, as -1 and 2 show. True and False match in any case. Words
// such as yes are refused.
TEST(SettingsConversions, BoolTable) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true}, {"False", false}, {"true", true}, {"FALSE", false}, {"1", true}, {"0", false},
        {"-1", true},   {"2", true},      {" True ", true}, {"yes", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseBool(text), expected) << '"' << text << '"';
}

TEST(SettingsConversions, WrittenTextsReadBack) {
    EXPECT_EQ(singleText(3.7F), "3.7");
    EXPECT_EQ(singleText(-10.3F), "-10.3");
    EXPECT_EQ(singleText(13.0F), "13");
    // Negative zero is written as plain 0.
    EXPECT_EQ(singleText(-0.0F), "0");
    EXPECT_EQ(boolText(true), "True");
    EXPECT_EQ(boolText(false), "False");
    // Each written text must parse back to exactly the same float, not a near one.
    for (float v : {0.1F, 3.3F, -13.7F, 11.0F, 1.5F, 123456.7F}) EXPECT_EQ(parseSingle(singleText(v)), v) << v;
}

TEST(SettingsStore, UnreadableTextGivesTheDefault) {
    test::FakeSettings backend;
    SettingsStore store(backend);
    // CPUFan=70000 is a whole number but over 32767, so it falls back like unreadable text.
    backend.values = {{"CPUInst", "maybe"}, {"CPUFan", "70000"}, {"VolUp3", "five"}, {"FanInterval", "7"}};
    // With no default given, unreadable text here reads as true.
    EXPECT_TRUE(store.readBool("CPUInst"));
    EXPECT_EQ(store.readInt("CPUFan", 2800), 2800);
    EXPECT_EQ(store.readSingle("VolUp3", 5.5F), 5.5F);
    EXPECT_EQ(store.readInt("FanInterval", 5), 7);
    EXPECT_EQ(store.readInt("Missing", 5), 5);
    // What was not taken is said, each with its key.
    ASSERT_EQ(backend.notes.size(), 3U);
    EXPECT_NE(backend.notes[0].find("CPUInst=maybe in Velmon.ini is not True or False"), std::string::npos);
    EXPECT_NE(backend.notes[1].find("CPUFan=70000 in Velmon.ini is not a whole number"), std::string::npos);
    EXPECT_NE(backend.notes[2].find("VolUp3=five in Velmon.ini is not a number"), std::string::npos);
    backend.values["CPUInst"] = "False";
    EXPECT_FALSE(store.readBool("CPUInst"));
}

// Only 1 through 60 are kept. Anything else, readable or not, gives the default 5 and one note.
// Rounding comes first, so 59.6 gives 60 and 0.4 gives 0, which is out of range.
TEST(SettingsStore, IntervalsAreHeldToWhatTheDialogTakes) {
    const std::pair<const char*, std::int16_t> cases[] = {
        {"1", 1}, {"60", 60}, {" 17 ", 17}, {"0", 5}, {"61", 5}, {"3600", 5}, {"-5", 5}, {"32767", 5},
        {"99999", 5}, {"five", 5}, {"", 5}, {"0.4", 5}, {"59.6", 60},
    };
    for (const auto& [text, expected] : cases) {
        test::FakeSettings backend;
        SettingsStore store(backend);
        backend.values["TempInterval"] = text;
        EXPECT_EQ(store.readInterval("TempInterval", 5), expected) << '"' << text << '"';
        // No case expects a kept 5, so expecting 5 means the default was used and one note was
        // made.
        EXPECT_EQ(backend.notes.size(), expected == 5 ? 1U : 0U) << '"' << text << '"';
    }
    test::FakeSettings none;
    SettingsStore store(none);
    EXPECT_EQ(store.readInterval("TempInterval", 5), 5);
    EXPECT_TRUE(none.notes.empty()) << "a missing key is no fault";
}

class IniBackend : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The Velmon folder is not made here, so the first write must make it.
    std::string path() const { return dir.path().toStdString() + "/Velmon/Velmon.ini"; }
    static std::string slurp(const std::string& p) { return velmon::test::fileBytes(p); }
};

// Scoped so the backend and store are gone before the file is read back.
TEST_F(IniBackend, WritesGroupAndReadsBack) {
    {
        IniSettingsBackend b(path());
        SettingsStore s(b);
        s.writeInt("CPUFan", 2800);
        s.writeSingle("VolUp0", 3.7F);
        s.writeBool("CPUInst", true);
    }
    const std::string text = slurp(path());
    EXPECT_NE(text.find("[ZORVMonitor]"), std::string::npos) << text;
    EXPECT_NE(text.find("CPUFan=2800"), std::string::npos) << text;
    EXPECT_NE(text.find("VolUp0=3.7"), std::string::npos) << text;
    EXPECT_NE(text.find("CPUInst=True"), std::string::npos) << text;
    IniSettingsBackend again(path());
    EXPECT_FALSE(again.damaged());
    EXPECT_EQ(again.read("CPUFan"), "2800");
    EXPECT_EQ(again.read("Nothing"), std::nullopt);
}

TEST_F(IniBackend, DesktopNotificationsSettingBesideTheMonitorsGroup) {
    // With no file at all, notifications are on.
    EXPECT_TRUE(desktopNotificationsEnabled(path())) << "no file: on";
    QDir().mkpath(dir.path() + "/Velmon");
    const struct {
        const char* value;
        bool enabled;
    } cases[] = {{"False", false}, {"false", false}, {"0", false}, {"True", true}, {"1", true}, {"maybe", true}, {"", true}};
    for (const auto& c : cases) {
        {
            std::ofstream out(path(), std::ios::binary);
            out << "[ZORVMonitor]\nNotifications=False\nCPUFan=2500\n[Desktop]\nNotifications=" << c.value << "\n";
        }
        std::vector<std::string> told;
        EXPECT_EQ(desktopNotificationsEnabled(path(), [&told](const std::string& l) { told.push_back(l); }), c.enabled)
            << c.value;
        // Text that is no boolean is said, with its line.
        const bool bad = std::string(c.value) == "maybe" || std::string(c.value).empty();
        ASSERT_EQ(told.size(), bad ? 1U : 0U) << c.value;
        if (bad) {
            EXPECT_NE(told[0].find(std::string("Notifications=") + c.value + " in Velmon.ini is not True or False (line 5)"),
                      std::string::npos)
                << told[0];
        }
    }
    // The monitor's own writes keep the desktop group.
    {
        // A write through the backend must keep the [Desktop] group it does not use.
        IniSettingsBackend b(path());
        EXPECT_EQ(b.read("CPUFan"), "2500");
        b.write("CPUFan", "2800");
    }
    EXPECT_NE(slurp(path()).find("[Desktop]"), std::string::npos) << slurp(path());
    EXPECT_TRUE(desktopNotificationsEnabled(path()));
    {
        std::ofstream out(path(), std::ios::binary);
        out << "[ZORVMonitor]\nNotifications=False\n";
    }
    // Notifications=False under ZORVMonitor has no effect.
    EXPECT_TRUE(desktopNotificationsEnabled(path())) << "only the Desktop group counts";
}

TEST_F(IniBackend, ReadsAnotherGroupAndKeepsItsOwn) {
    QDir().mkpath(dir.path() + "/Velmon");
    {
        std::ofstream out(path());
        out << "[Export]\nTextfileDirectory=/var/lib/prometheus/node-exporter\n"
               "[ZORVMonitor]\nCPUFan=2500\nTextfileDirectory=wrong-group\n";
    }
    IniSettingsBackend b(path());
    EXPECT_EQ(b.readFrom("Export", "TextfileDirectory"), "/var/lib/prometheus/node-exporter");
    // readFrom looks only in the named group, so CPUFan under ZORVMonitor is not found there.
    EXPECT_EQ(b.readFrom("Export", "CPUFan"), std::nullopt);
    // Afterwards reads and writes are in ZORVMonitor again.
    EXPECT_EQ(b.read("CPUFan"), "2500");
    b.write("CPUTemp", "70");
    IniSettingsBackend again(path());
    EXPECT_EQ(again.read("CPUTemp"), "70");
    EXPECT_EQ(again.readFrom("Export", "CPUTemp"), std::nullopt);
}

TEST_F(IniBackend, DefaultPathFollowsXdgConfigHome) {
    // With XDG_CONFIG_HOME set to the temporary folder, the path is that folder plus
    // Velmon/Velmon.ini.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(IniSettingsBackend::defaultPath(), path());
}

TEST_F(IniBackend, DamagedLinesCostOnlyThemselvesAndTheFileIsKept) {
    QDir().mkpath(dir.path() + "/Velmon");
    // A section header without its closing bracket and a line of control
    // bytes: both skipped, the settings around them kept, and the file as
    // found kept for the user before anything is written over it.
    const std::string damaged = "[ZORVMonitor]\nCPUFan=1234\n[broken\n\x01\x02=\xff\nCPUTemp=70\n";
    {
        std::ofstream out(path(), std::ios::binary);
        out << damaged;
    }
    IniSettingsBackend b(path());
    // Skipped lines do not make the file damaged. damaged() is kept for a file that could not be
    // read at all.
    EXPECT_FALSE(b.damaged());
    EXPECT_EQ(b.skippedLines(), (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(b.read("CPUFan"), "1234");
    EXPECT_EQ(b.read("CPUTemp"), "70");
    b.write("CPUFan", "2800");
    // The .bad copy holds the file as found. The new file holds only the kept and written keys.
    EXPECT_EQ(slurp(path() + ".bad"), damaged);
    EXPECT_EQ(slurp(path()), "[ZORVMonitor]\nCPUFan=2800\nCPUTemp=70\n");
}

TEST_F(IniBackend, UnreadablePathIsKeptAside) {
    // A folder holds the file's path, so the settings cannot be read as a file.
    QDir().mkpath(QString::fromStdString(path()));  // a folder in the file's place
    {
        std::ofstream keep(path() + "/keep.txt");
        keep << "mine";
    }
    IniSettingsBackend b(path());
    EXPECT_TRUE(b.damaged());
    EXPECT_EQ(b.read("CPUFan"), std::nullopt);
    b.write("CPUFan", "2800");
    // The write moved the folder aside whole, with its contents, before writing the new file.
    EXPECT_EQ(slurp(path() + ".bad/keep.txt"), "mine");
    // The write reached the file, and a fresh backend reads the value back.
    EXPECT_FALSE(b.unsaved());
    IniSettingsBackend again(path());
    EXPECT_EQ(again.read("CPUFan"), "2800");
}

TEST(InstanceLockTest, SecondHolderSeesTheFirst) {
    QTemporaryDir dir;
    InstanceLock first(dir.path().toStdString());
    EXPECT_FALSE(first.anotherInstanceRunning());
    // Asking again while holding the lock still does not count as another instance.
    EXPECT_FALSE(first.anotherInstanceRunning());  // holding it is not "another"
    InstanceLock second(dir.path().toStdString());
    // QLockFile counts the same process as a live holder.
    EXPECT_TRUE(second.anotherInstanceRunning());
}

}  // namespace
}  // namespace velmon
