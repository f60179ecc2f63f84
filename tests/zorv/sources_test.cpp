/*
 * Tests the sensor sources behind the library: the simulated board (its bounds, its determinism
 * per seed, its scenario overrides and its extra catalogue sensors), the parsing of "name = value"
 * text into clamped 16-bit readings and channel masks, the file source that rereads its file on
 * each call, and how the config files and the environment pick a source name. SimSource takes a
 * seed and a clock callback. The tests move time by assigning to a captured variable, so nothing
 * sleeps. Filesystem tests use the TempDir fixture, which gives each test its own directory.
 * Config tests set and unset XDG_CONFIG_HOME and ZORV_SOURCE before each lookup, so the order of
 * those edits within a test decides what is expected.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Source.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Inclusive band [low, high] that one simulated channel must stay in; both test suites of
// SimSource walk this table.
struct Range {
    Channel channel;
    int low, high;  // both inside the default thresholds' safe side
};

// The simulated board must stay plausible and never cross a default threshold
// (fans above 2800/2700/1800 RPM, temperatures below 80/50 °C, voltages strictly
// inside their default windows).
const Range kSafe[] = {
    {Channel::CpuFan, 4200, 4800},   {Channel::PowerFan, 3000, 3600},  {Channel::ChassisFan, 2100, 2700},
    {Channel::CpuTemp, 40, 50},      {Channel::MbTemp, 30, 36},        {Channel::In0, 1900, 2100},
    {Channel::In1, 1900, 2100},      {Channel::In2, 3200, 3400},       {Channel::In3, 4900, 5100},
    {Channel::In4, 11800, 12200},    {Channel::In5, -12200, -11800},   {Channel::In6, -5100, -4900},
};

// Samples all twelve channels over a whole day for four seeds, including both ends of the 64-bit
// range. The clock callback is unused here because simulated() takes the time as an argument.
TEST(SimSource, StaysInsidePlausibleRangesForADay) {
    for (std::uint64_t seed : {0ull, 1ull, 1998ull, 0xFFFFFFFFFFFFFFFFull}) {
        SimSource sim(seed, [] { return 0.0; });
        for (const auto& r : kSafe) {
            for (double t = 0; t < 86400; t += 37) {
                const int v = sim.simulated(r.channel, t);
                // ASSERT rather than EXPECT stops at the first sample out of band. Otherwise one
                // drifting channel could log up to 2336 failures, since t runs 0, 37, ..., 86395.
                ASSERT_GE(v, r.low) << channelName(r.channel) << " seed " << seed << " t " << t;
                ASSERT_LE(v, r.high) << channelName(r.channel) << " seed " << seed << " t " << t;
            }
        }
    }
}

// Three properties are checked. Two sources with the same seed agree at every sampled second.
// Readings 5 seconds apart differ by at most 60. Across all channels, seed 8 differs from seed 7
// somewhere, and some reading moves away from its value at t = 0.
TEST(SimSource, DriftsSlowlyAndDeterministically) {
    SimSource a(7, [] { return 0.0; }), b(7, [] { return 0.0; }), c(8, [] { return 0.0; });
    bool seedsDiffer = false, drifts = false;
    for (const auto& r : kSafe) {
        for (double t = 0; t < 3600; t += 5) {
            ASSERT_EQ(a.simulated(r.channel, t), b.simulated(r.channel, t));
            // One polling interval never jumps by more than a few units.
            const int step = std::abs(a.simulated(r.channel, t + 5) - a.simulated(r.channel, t));
            ASSERT_LE(step, 60) << channelName(r.channel) << " at " << t;
            // Both flags only need to become true once, for any channel at any time; one changing
            // channel satisfies them.
            if (a.simulated(r.channel, t) != c.simulated(r.channel, t)) seedsDiffer = true;
            if (a.simulated(r.channel, t) != a.simulated(r.channel, 0)) drifts = true;
        }
    }
    EXPECT_TRUE(seedsDiffer);
    EXPECT_TRUE(drifts);
}

// Scenario lines apply from their own second on, and for a channel the latest started line wins:
// cpu_fan is 0 from second 12 and 4100 from 30. The "x" line has no numeric second and "no_such"
// names no channel. The first check shows the "x" line takes no effect at second 0, since cpu_fan
// still reads above 4000 there.
TEST(SimSource, ScenarioOverridesFromItsSecondOn) {
    // Captured by reference, so each assignment below moves the clock the source reads on its next
    // call.
    double now = 0;
    SimSource sim(1, [&] { return now; }, parseScenario("# the CPU fan stops at second 12\n"
                                                       "12 cpu_fan = 0\n"
                                                       "30 cpu_fan = 4100\n"
                                                       "5 in3 = 5600\n"
                                                       "x cpu_fan = 1\n"
                                                       "4 no_such = 1\n"));
    EXPECT_GT(sim.read(Channel::CpuFan), 4000);
    EXPECT_EQ(sim.read(Channel::In3), sim.simulated(Channel::In3, 0));
    now = 12;
    EXPECT_EQ(sim.read(Channel::CpuFan), 0);
    EXPECT_EQ(sim.read(Channel::In3), 5600);
    now = 31;
    EXPECT_EQ(sim.read(Channel::CpuFan), 4100);
    // power_fan has no scenario line, so it must equal the plain simulation at the same second.
    EXPECT_EQ(sim.read(Channel::PowerFan), sim.simulated(Channel::PowerFan, 31));
}

// A scenario may offer a GPU and an NVMe drive beside the twelve, which keep
// exactly the values they have without them.
TEST(SimSource, ScenarioExtrasAreOfferedAndScriptedWithoutTouchingTheTwelve) {
    double now = 0;
    const std::string text = "0 cpu_temp = 50\n"
                             "20 gpu_edge = 104.5\n"
                             "40 gpu_edge = 55\n"
                             "10 nvme = 86\n"
                             "3 gpu_edge = hot\n"
                             "y nvme = 40\n";
    // Of the six lines, "hot" is no value and "y" is no second. cpu_temp is a channel rather than
    // an extra. That leaves the two gpu_edge lines and the nvme line.
    const auto extras = parseScenarioExtras(text);
    ASSERT_EQ(extras.size(), 3u) << "lines that do not parse offer nothing";
    // plain gets the same channel scenario but no extras, so any difference in the twelve readings
    // can only come from the extras.
    SimSource plain(7, [&] { return now; }, parseScenario(text));
    SimSource sim(7, [&] { return now; }, parseScenario(text), extras);
    ASSERT_EQ(sim.catalog().size(), 2u);
    EXPECT_EQ(sim.catalog()[0].id, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(sim.catalog()[0].name, "GPU edge");
    EXPECT_EQ(sim.catalog()[0].threshold, "100");
    EXPECT_EQ(sim.catalog()[1].id, "nvme-pci-0100/temp1");
    EXPECT_EQ(sim.catalog()[1].threshold, "84.85");
    EXPECT_TRUE(plain.catalog().empty());
    for (double t : {0.0, 15.0, 600.0, 7200.0}) {
        now = t;
        for (int i = 0; i < kChannelCount; ++i)
            EXPECT_EQ(sim.read(static_cast<Channel>(i)), plain.read(static_cast<Channel>(i))) << i << " at " << t;
    }
    now = 5;
    // One result per requested index, in the caller's order. Index 2 is past the two-entry
    // catalogue and -1 is negative, so both come back empty.
    auto v = sim.readCatalog({0, 1, 2, -1});
    ASSERT_EQ(v.size(), 4u);
    ASSERT_TRUE(v[0] && v[1]);
    // At second 5 neither extra has a line that has started yet (gpu at 20, nvme at 10), so both
    // still drift near their base values.
    EXPECT_NEAR(*v[0], 46, 3.01) << "drifting gently below its limit";
    EXPECT_NEAR(*v[1], 38, 2.01);
    EXPECT_FALSE(v[2]);
    EXPECT_FALSE(v[3]);
    now = 25;
    // The order is reversed here, so v[0] is the nvme sensor (86 since second 10) and v[1] is the
    // GPU (104.5 since second 20).
    v = sim.readCatalog({1, 0});
    EXPECT_EQ(v[0], 86.0);
    EXPECT_EQ(v[1], 104.5);
    now = 41;
    EXPECT_EQ(sim.readCatalog({0})[0], 55.0);

    // "drift" hands the sensor back to the simulation.
    SimSource drifting(7, [&] { return now; }, {}, parseScenarioExtras("0 nvme = drift\n60 nvme = 90\n120 nvme = drift\n"));
    ASSERT_EQ(drifting.catalog().size(), 1u);
    EXPECT_EQ(drifting.catalog()[0].id, "nvme-pci-0100/temp1");
    for (double t : {0.0, 61.0, 121.0}) {
        now = t;
        const auto got = drifting.readCatalog({0})[0];
        ASSERT_TRUE(got);
        // Not bit for bit: a 32-bit x87 build may keep one of the two in a wider register.
        EXPECT_DOUBLE_EQ(*got, t == 61.0 ? 90.0 : drifting.simulated(SimSource::Extra::Nvme, t)) << t;
    }
}

// One parsing case: the input text, the channel asked for, and the reading expected.
struct TextCase {
    const char* text;
    Channel channel;
    int expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter.
// Only the text is printed, with \n and \r spelled out so that multi-line input stays on one line.
void PrintTo(const TextCase& c, std::ostream* os) {
    for (const char* p = c.text; *p; ++p) {
        if (*p == '\n') *os << "\\n";
        else if (*p == '\r') *os << "\\r";
        else *os << *p;
    }
}


class ReadingFromText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadingFromText, Reads) {
    EXPECT_EQ(readingFromText(GetParam().text, GetParam().channel), GetParam().expected) << GetParam().text;
}

// Worked cases: 1999.5 rounds to 2000. 4294967295 and 1e300 clamp to 32767 and -70000 clamps to
// -32768. An absent name, a non-number, trailing letters, an empty value or nan all read 0. A
// later line for the same name overrides an earlier one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingFromText,
    ::testing::Values(TextCase{"cpu_fan = 4500\n", Channel::CpuFan, 4500},
                      TextCase{"  cpu_fan=4500  \r\n", Channel::CpuFan, 4500},
                      TextCase{"cpu_fan = 4500\ncpu_fan = 10\n", Channel::CpuFan, 10},  // the last line wins
                      TextCase{"in5 = -12050\n", Channel::In5, -12050},
                      TextCase{"in0 = 1999.5\n", Channel::In0, 2000},
                      TextCase{"cpu_fan = 4500\n", Channel::PowerFan, 0},        // missing name
                      TextCase{"cpu_fan = fast\n", Channel::CpuFan, 0},          // garbage
                      TextCase{"cpu_fan = 12abc\n", Channel::CpuFan, 0},         // trailing garbage
                      TextCase{"cpu_fan =\n", Channel::CpuFan, 0},               // empty
                      TextCase{"cpu_fan = nan\n", Channel::CpuFan, 0},
                      TextCase{"cpu_fan = 4294967295\n", Channel::CpuFan, 32767},  // clamped, not wrapped
                      TextCase{"in6 = -70000\n", Channel::In6, -32768},
                      TextCase{"in4 = 1e300\n", Channel::In4, 32767},
                      TextCase{"# cpu_fan = 5\ncpu_fan = 6\n", Channel::CpuFan, 6},
                      TextCase{"mb_temp = 33", Channel::MbTemp, 33}));  // no final newline

// Gives each test a directory named after the process id and the test name, so concurrent runs and
// sibling tests do not share files; TearDown deletes it with its contents.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorv-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode writes "\n" unchanged. The temporary stream is flushed and closed at the end of
    // the statement, so the file is complete before the source reads it.
    void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir_;
};

using FileSourceTest = TempDir;

TEST_F(FileSourceTest, ReadsAnewAtEveryCall) {
    const fs::path f = dir_ / "readings";
    write(f, "cpu_fan = 4500\nmb_temp = 33\n");
    FileSource src(f.string());
    EXPECT_EQ(src.read(Channel::CpuFan), 4500);
    write(f, "cpu_fan = 0\nmb_temp = 33\n");
    EXPECT_EQ(src.read(Channel::CpuFan), 0);
    EXPECT_EQ(src.read(Channel::MbTemp), 33);
    fs::remove(f);
    // After the file is removed, a name it used to set reads 0 rather than a cached value.
    EXPECT_EQ(src.read(Channel::MbTemp), 0);  // a file that vanished reads 0
}

// "sensor" lines offer sensors beyond the twelve, judged as hwmon judges a chip's.
TEST_F(FileSourceTest, SensorLinesMakeACatalogueReadAnewAtEveryCall) {
    const fs::path f = dir_ / "readings";
    write(f, "cpu_temp = 48\n"
             "sensor amdgpu-pci-0300/temp1 = 41.5\n"
             "sensor_label amdgpu-pci-0300/temp1 = edge\n"
             "sensor_limit amdgpu-pci-0300/temp1 = crit=100, emergency=105\n"
             "sensor nvme-pci-0100/temp1 = 38.85\n"
             "sensor_limit nvme-pci-0100/temp1 = max=65261.85,min=-273.15\n"
             "sensor nct6798-isa-0290/fan4 = 0\n"
             "sensor_drive nct6798-isa-0290/fan4 = 0\n"
             "sensor nct6798-isa-0290/temp3 = -62\n"
             "sensor nonsense = 5\n");
    FileSource src(f.string());
    // Only cpu_temp (channel 3) sets a bit; "sensor" lines never add to the channel mask.
    EXPECT_EQ(src.channelMask(), 1u << 3) << "sensor lines are no channels";
    const auto& c = src.catalog();
    // Five "sensor" lines give four entries; "nonsense" has no CHIP/FEATURE slash and is dropped.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].id, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(c[0].name, "GPU edge");
    EXPECT_EQ(c[0].threshold, "100");
    // Spaces after the commas in the limit line are dropped.
    EXPECT_EQ(c[0].limits, "crit=100,emergency=105");
    // The nvme limits are -273.15 and 65261.85, values the header treats as no limit, so the
    // sensor is shown but not watched.
    EXPECT_EQ(c[1].watch, "show") << c[1].why;
    EXPECT_EQ(c[2].watch, "watch") << "stopped by its drive";
    // A temperature reading -62 counts as not connected and is junk.
    EXPECT_EQ(c[3].watch, "junk");
    EXPECT_EQ(src.readCatalog({0, 1, 9}), (std::vector<std::optional<double>>{41.5, 38.85, std::nullopt}));
    EXPECT_EQ(src.catalogDrive(2), 0);
    EXPECT_EQ(src.catalogDrive(0), std::nullopt);

    // The rewritten file drops the nvme line and sets the fan's drive to 300.
    write(f, "cpu_temp = 48\nsensor amdgpu-pci-0300/temp1 = 104\nsensor_drive nct6798-isa-0290/fan4 = 300\n");
    EXPECT_EQ(src.readCatalog({0, 1}), (std::vector<std::optional<double>>{104.0, std::nullopt}))
        << "a line gone is a failed read";
    // 300 is out of the 0..255 duty range and comes back as 255.
    EXPECT_EQ(src.catalogDrive(2), 255);
    EXPECT_EQ(src.catalog().size(), 4u) << "the catalogue is the file's at the first call";
}

TEST_F(FileSourceTest, MaskFollowsTheFile) {
    const fs::path f = dir_ / "readings";
    write(f, "cpu_fan = 4500\n");
    FileSource src(f.string());
    EXPECT_EQ(src.channelMask(), 0x1u);
    write(f, "cpu_fan = 4500\nin4 = 12000\n");
    // 0x201 is bit 0 (cpu_fan) plus bit 9 (in4), taken from the file as it stands at this call.
    EXPECT_EQ(src.channelMask(), 0x201u);
    fs::remove(f);
    EXPECT_EQ(src.channelMask(), 0u);
}

TEST_F(FileSourceTest, UnreadableFileReadsZero) {
    FileSource missing((dir_ / "nothing-here").string());
    EXPECT_EQ(missing.read(Channel::CpuTemp), 0);
    FileSource directory(dir_.string());
    // A path that is a directory reads 0, the same as a missing file.
    EXPECT_EQ(directory.read(Channel::CpuTemp), 0);
}

using ConfigTest = TempDir;

// Shows the lookup order. The user's XDG file is used only while the library directory has no
// zorv.conf. ZORV_SOURCE overrides both files. A library zorv.conf without a "source =" line
// yields "hwmon" rather than the user's file:/user.
TEST_F(ConfigTest, LibraryDirectoryComesBeforeTheUserConfig) {
    fs::create_directories(dir_ / "lib");
    fs::create_directories(dir_ / "xdg/zorv");
    write(dir_ / "xdg/zorv/zorv.conf", "source = file:/user\n");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").string().c_str(), 1);
    ::unsetenv("ZORV_SOURCE");
    EXPECT_EQ(chooseSourceName(loadConfig((dir_ / "lib").string())), "file:/user");
    write(dir_ / "lib/zorv.conf", "# next to the library\nsource = sim\n");
    EXPECT_EQ(chooseSourceName(loadConfig((dir_ / "lib").string())), "sim");
    ::setenv("ZORV_SOURCE", "file:/env", 1);
    EXPECT_EQ(chooseSourceName(loadConfig((dir_ / "lib").string())), "file:/env");
    ::unsetenv("ZORV_SOURCE");
    write(dir_ / "lib/zorv.conf", "cpu_fan = nct6798-isa-0290/fan2\n");
    EXPECT_EQ(chooseSourceName(loadConfig((dir_ / "lib").string())), "hwmon");
}

TEST(MakeSource, UnknownSourceNameReadsZeroEverywhere) {
    auto src = makeSource("bogus", Config{});
    for (int i = 0; i < kChannelCount; ++i) EXPECT_EQ(src->read(static_cast<Channel>(i)), 0);
    EXPECT_EQ(src->channelMask(), 0u);
}

TEST(MakeSource, SimulatedBoardHasEveryChannel) {
    // 0xFFF has all twelve channel bits set.
    EXPECT_EQ(makeSource("sim", Config{})->channelMask(), 0xFFFu);
}

struct MaskCase {
    const char* text;
    std::uint32_t expected;
};

// A channel's bit is set when its last line gives any non-empty value, even 0 or an unparsable
// one. An empty last value clears it. Comments, unknown names and wrong case ("IN2") set nothing.
// The last case has no final newline.
TEST(ChannelsSetInText, NamesWithAValue) {
    const MaskCase cases[] = {
        {"", 0},
        {"cpu_fan = 4500\nmb_temp = 33\n", 0x1 | 0x10},
        {"in6 = -5000\nin0 = 1.5\n", 0x800 | 0x20},
        {"chassis_fan = 0\n", 0x4},                     // a fan that stands still is there
        {"cpu_temp = hot\n", 0x8},                     // named, reads 0
        {"cpu_fan =\n", 0},                            // no value
        {"cpu_fan = 1\ncpu_fan =\n", 0},              // the last line wins
        {"cpu_fan =\ncpu_fan = 1\n", 0x1},
        {"# in2 = 3300\nIN2 = 3300\nfan = 1\n", 0},  // comments and unknown names
        {"cpu_fan=1\npower_fan=1\nchassis_fan=1\ncpu_temp=1\nmb_temp=1\nin0=1\nin1=1\nin2=1\nin3=1\nin4=1\nin5=1\nin6=1",
         0xFFF},
    };
    // PrintToString quotes and escapes the text, so a failing case shows its line ends.
    for (const auto& c : cases) EXPECT_EQ(channelsSetInText(c.text), c.expected) << testing::PrintToString(c.text);
}

// Matching is exact: case, trailing spaces and empty paths after "sim:" or "file:" all fail.
TEST(MakeSource, KnowsExactlyTheFourForms) {
    for (const char* name : {"sim", "sim:/tmp/scenario", "file:/tmp/readings", "hwmon"})
        EXPECT_TRUE(isKnownSourceName(name)) << name;
    for (const char* name : {"bogus", "", "Sim", "hwmon ", "sim:", "file:", "file", "simulated", "hw"})
        EXPECT_FALSE(isKnownSourceName(name)) << '"' << name << '"';
}

// The origin is shown in parentheses only when it is non-empty.
TEST(MakeSource, UnknownSourceTextNamesTheSourceWhereItWasSetAndTheKnownOnes) {
    EXPECT_EQ(unknownSourceText("bogus", "ZORV_SOURCE"),
              "Unknown sensor source \"bogus\" (from ZORV_SOURCE). The sources are: sim, sim:FILE, file:FILE, hwmon.");
    EXPECT_EQ(unknownSourceText("hwnom", ""),
              "Unknown sensor source \"hwnom\". The sources are: sim, sim:FILE, file:FILE, hwmon.");
}

// The origin is empty when nothing sets the source. It is the library's zorv.conf path when that
// file does, and "ZORV_SOURCE" when the variable is set. The name is recorded even when it names
// no source.
TEST_F(ConfigTest, OriginOfTheSourceName) {
    fs::create_directories(dir_ / "lib");
    ::unsetenv("ZORV_SOURCE");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").string().c_str(), 1);
    EXPECT_EQ(sourceOrigin(loadConfig((dir_ / "lib").string())), "");
    write(dir_ / "lib/zorv.conf", "source = hwnom\n");
    EXPECT_EQ(sourceOrigin(loadConfig((dir_ / "lib").string())), (dir_ / "lib" / "zorv.conf").string());
    ::setenv("ZORV_SOURCE", "bogus", 1);
    EXPECT_EQ(sourceOrigin(loadConfig((dir_ / "lib").string())), "ZORV_SOURCE");
    ::unsetenv("ZORV_SOURCE");
}

}  // namespace
}  // namespace zorv
