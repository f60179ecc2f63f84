// libzorv.so over real libsensors on the fake trees of today's machines
// (tests/hwmon/trees/make_tree.sh): per machine, which channels are there,
// what they read, and the default thresholds that keep a healthy machine
// quiet and make a fault warn. Each test gets a private mount namespace with
// a tmpfs over /sys/class.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TreeFixture.h"
#include "ZorvCopy.h"

namespace {

namespace fs = std::filesystem;

// Channel names in channel order; index i is bit 1 << i of every mask in this file and the name
// the tree script prints for that channel.
const char* const kChannels[] = {"cpu_fan", "power_fan", "chassis_fan", "cpu_temp", "mb_temp", "in0",
                                 "in1",     "in2",       "in3",         "in4",      "in5",     "in6"};

using hwmon_test::run;
using hwmon_test::script;

// What a machine reads: the value per channel, or nothing when it is absent.
struct Readings {
    // Holds one entry per channel, nullopt where the channel is absent; mask sets bit i for each
    // present channel, and == compares both.
    std::vector<std::optional<int>> values;
    int mask = 0;
    bool operator==(const Readings&) const = default;
};

// Prints the mask in hex and each channel by name, so a failed comparison shows which channel
// differs.
std::ostream& operator<<(std::ostream& os, const Readings& r) {
    os << "mask 0x" << std::hex << r.mask << std::dec << ":";
    for (std::size_t i = 0; i < r.values.size(); ++i)
        os << " " << kChannels[i] << "=" << (r.values[i] ? std::to_string(*r.values[i]) : "absent");
    return os;
}

// The tree script's own statement of what the machine reads.
Readings expected(const std::string& machine) {
    Readings r;
    std::istringstream in(run(script() + " --expect " + machine));
    std::string channel, value;
    // The i-th CHANNEL VALUE pair must name kChannels[i]; for example, "cpu_fan 1200" then
    // "power_fan absent" give values {1200, nullopt} and mask 0x1.
    for (int i = 0; in >> channel >> value; ++i) {
        EXPECT_EQ(channel, kChannels[i]) << machine;
        if (value == "absent") {
            r.values.push_back(std::nullopt);
        } else {
            r.values.push_back(std::stoi(value));
            r.mask |= 1 << i;
        }
    }
    return r;
}

// Owns one dlopen'd copy of libzorv.so for the test's lifetime; the destructor closes the handle,
// and copying is deleted so that it is closed only once.
class Zorv {
public:
    Zorv(const fs::path& dir, const std::string& conf) {
        handle_ = hwmon_test::openZorvCopy(dir, conf, fns_);
        if (!handle_) return;
        // GetChannelMask and GetChannelDefault are looked up beside the twelve reads; a missing
        // one stays null, and loaded() then reports false.
        mask_ = reinterpret_cast<std::int32_t (*)()>(dlsym(handle_, "GetChannelMask"));
        default_ = reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t*, std::int32_t*)>(
            dlsym(handle_, "GetChannelDefault"));
    }
    ~Zorv() {
        if (handle_) dlclose(handle_);
    }
    Zorv(const Zorv&) = delete;
    Zorv& operator=(const Zorv&) = delete;

    // Callers check this before mask(), read() or channelDefault(), which call through their
    // pointers unchecked.
    [[nodiscard]] bool loaded() const { return handle_ && fns_[11] && mask_ && default_; }
    int mask() { return mask_(); }
    // GetChannelDefault's answer: origin, lower, upper.
    std::array<int, 3> channelDefault(int channel) {
        // Both outputs start at -7, so an output the call leaves unwritten shows up as -7 in the
        // comparison.
        std::int32_t lower = -7, upper = -7;
        const int origin = default_(channel, &lower, &upper);
        return {origin, lower, upper};
    }
    int read(int channel) { return fns_[channel](); }
    // An export by name, for the optional ones.
    template <typename Fn>
    Fn fn(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(handle_, name));
    }

    // Presence first, as Velmon asks it; an absent channel must read 0.
    Readings readAll() {
        Readings r;
        // The mask is taken once, before any channel is read, and decides for all twelve channels
        // which readings count.
        r.mask = mask();
        for (int i = 0; i < 12; ++i) {
            const int v = read(i);
            // Present channels keep whatever they read, 0 included; absent ones must read exactly
            // 0 and are recorded as nullopt.
            if (r.mask & (1 << i))
                r.values.push_back(v);
            else {
                EXPECT_EQ(v, 0) << kChannels[i] << " is absent but reads " << v;
                r.values.push_back(std::nullopt);
            }
        }
        return r;
    }

private:
    void* handle_ = nullptr;
    // Indexed by channel and filled by openZorvCopy in kExports order.
    std::int16_t (*fns_[12])() = {};
    std::int32_t (*mask_)() = nullptr;
    std::int32_t (*default_)(std::int32_t, std::int32_t*, std::int32_t*) = nullptr;
};

class Machine : public hwmon_test::TreeFixture {
protected:
    // The tag names this suite's tmpfs zorvboards, which the remount in the zorvread test reuses.
    Machine() : TreeFixture("boards") {}
};

// Each instance runs with one machine name from kMachines.
class EveryMachine : public Machine, public testing::WithParamInterface<const char*> {};

// "CHANNEL FILE VALUE" lines of the tree script (--fault, --load, --hot).
struct Change {
    int channel;
    std::string file, value;
};

// Runs the script with an option such as --load and turns each CHANNEL FILE VALUE triple into a
// channel index; an unknown channel name fails and is dropped. Callers join FILE onto /sys/class.
std::vector<Change> changes(const std::string& option, const std::string& machine) {
    std::vector<Change> out;
    std::istringstream in(run(script() + " " + option + " " + machine));
    std::string channel, file, value;
    while (in >> channel >> file >> value) {
        const auto at = std::find(std::begin(kChannels), std::end(kChannels), channel) - std::begin(kChannels);
        EXPECT_LT(at, 12) << option << " " << machine << ": " << channel;
        if (at < 12) out.push_back({static_cast<int>(at), file, value});
    }
    return out;
}

// The thresholds Velmon keeps where the library gives none (the 1997 board's).
constexpr std::array<std::array<int, 2>, 12> kSystemThresholds = {{{2800, 0}, {2700, 0}, {1800, 0}, {0, 80}, {0, 50},
                                                                   {1500, 3700}, {1300, 3700}, {2900, 3900},
                                                                   {4500, 5500}, {11000, 13000}, {-13700, -10300},
                                                                   {-5700, -4300}}};

// Velmon's warning rules: a fan at or below its threshold, a temperature at or
// above, a voltage (rounded to 0.1 V) not strictly between its two.
bool warns(int channel, int value, std::array<int, 3> def) {
    // Origin 0 means the library gave no default, so the system pair applies; otherwise the
    // library's lower and upper are used. Fans (0 to 2) use only lower, and temperatures (3 and 4)
    // use only upper.
    const auto [lower, upper] = def[0] == 0 ? kSystemThresholds[static_cast<std::size_t>(channel)]
                                            : std::array<int, 2>{def[1], def[2]};
    if (channel <= 2) return value <= lower;
    if (channel <= 4) return value >= upper;
    // Rounds millivolts to tenths of a volt: 3349 gives floor(33.99)/10 = 3.3, and 3351 gives
    // floor(34.01)/10 = 3.4.
    const float rounded = std::floor((static_cast<float>(value) / 1000.0f + 0.05f) * 10.0f) / 10.0f;
    // A reading equal to either bound warns: against 1500..3700, a reading of 1500 rounds to 1.5,
    // which is not strictly above 1.5.
    return !(rounded > static_cast<float>(lower) / 1000.0f && rounded < static_cast<float>(upper) / 1000.0f);
}

// The channels that warn now, by name.
std::vector<std::string> warnings(Zorv& zorv, const std::array<std::array<int, 3>, 12>& defs) {
    std::vector<std::string> out;
    // The mask is read once; a warning channel is read twice, once to test and once to format, so
    // the listed value is the second reading.
    const int mask = zorv.mask();
    for (int i = 0; i < 12; ++i)
        if ((mask & (1 << i)) && warns(i, zorv.read(i), defs[static_cast<std::size_t>(i)]))
            out.push_back(std::string(kChannels[i]) + "=" + std::to_string(zorv.read(i)));
    return out;
}

TEST_P(EveryMachine, DefaultsKeepItQuietAtIdleAndUnderLoadAndWarnWhenHotOrBroken) {
    const std::string machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeTree(machine));
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();

    // What the script says GetChannelDefault answers; absent channels keep the caller's.
    std::istringstream in(run(script() + " --defaults " + machine));
    std::array<std::array<int, 3>, 12> defs{};
    std::string line;
    int i = 0;
    // Reads one CHANNEL LOWER UPPER ORIGIN line per channel, in order. The origin word maps to
    // GetChannelDefault's return value: system 0, chip 1, today 2. An absent channel expects an
    // all-zero triple.
    for (; i < 12 && std::getline(in, line); ++i) {
        std::istringstream words(line);
        std::string channel, lower, upper, origin;
        words >> channel >> lower >> upper >> origin;
        ASSERT_EQ(channel, kChannels[i]) << machine << ": " << line;
        const bool absent = lower == "absent";
        // The script's "absent" must agree with the library's own mask bit.
        EXPECT_EQ(absent, !(zorv.mask() & (1 << i))) << machine << ": " << line;
        const std::array<int, 3> want =
            absent ? std::array<int, 3>{0, 0, 0}
                   : std::array<int, 3>{origin == "chip" ? 1 : origin == "today" ? 2 : 0, std::stoi(lower), std::stoi(upper)};
        ASSERT_TRUE(absent || origin == "system" || origin == "chip" || origin == "today") << line;
        // The library's answers are kept in defs so that warns() judges every later reading
        // against them.
        defs[static_cast<std::size_t>(i)] = zorv.channelDefault(i);
        EXPECT_EQ(defs[static_cast<std::size_t>(i)], want) << machine << ": " << line;
    }
    // Fewer than twelve lines ends the test here, before any warning is checked.
    ASSERT_EQ(i, 12) << "make_tree.sh --defaults " << machine;

    EXPECT_EQ(warnings(zorv, defs), std::vector<std::string>{}) << machine << " at idle";
    // Writes the script's load values into the tmpfs tree; the same thresholds must still keep
    // every channel quiet.
    for (const auto& c : changes("--load", machine)) put(fs::path("/sys/class") / c.file, c.value);
    EXPECT_EQ(warnings(zorv, defs), std::vector<std::string>{}) << machine << " under full load";
    // Runs only when cpu_temp is present: asking again after the load must give the same answer.
    if (zorv.mask() & (1 << 3)) {
        EXPECT_EQ(zorv.channelDefault(3), defs[3]) << "defaults are worked out once, not from the readings";
    }

    const auto hot = changes("--hot", machine);
    const auto fault = changes("--fault", machine);
    // A machine with no channels has nothing to heat or break, so the script must give neither
    // change.
    if (zorv.mask() == 0) {
        EXPECT_TRUE(hot.empty() && fault.empty()) << machine << " has no sensor to make hot or break";
        return;
    }
    // Exactly one hot change is expected, on cpu_temp, and it must make that channel read 99.
    ASSERT_EQ(hot.size(), 1u) << machine;
    ASSERT_EQ(hot[0].channel, 3) << machine;
    put(fs::path("/sys/class") / hot[0].file, hot[0].value);
    EXPECT_EQ(zorv.read(3), 99) << machine;
    EXPECT_EQ(warnings(zorv, defs), std::vector<std::string>{"cpu_temp=99"}) << machine << " with the CPU at 99 C";

    ASSERT_EQ(fault.size(), 1u) << machine;
    // Writing 50000 millidegrees back makes cpu_temp read 50, so only the fault's channel should
    // warn.
    put(fs::path("/sys/class") / hot[0].file, "50000");  // cooled down again: the fault alone warns
    put(fs::path("/sys/class") / fault[0].file, fault[0].value);
    // The expected entry uses the faulty channel's current reading, so this check holds whatever
    // value the fault produces.
    const std::string faulty = std::string(kChannels[fault[0].channel]) + "=" + std::to_string(zorv.read(fault[0].channel));
    EXPECT_EQ(warnings(zorv, defs), std::vector<std::string>{faulty}) << machine << " with its fault";
}

TEST_P(EveryMachine, ReadsTheChannelsItHasAndOnlyThose) {
    const std::string machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeTree(machine));
    const Readings want = expected(machine);
    ASSERT_EQ(want.values.size(), 12u) << "make_tree.sh --expect " << machine;
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    EXPECT_EQ(zorv.readAll(), want) << machine;

    // The fault the end-to-end runs make shows at the next reading.
    std::istringstream fault(run(script() + " --fault " + machine));
    std::string channel, file, value;
    // Only the first --fault line is used; having no line at all is allowed only for a machine
    // with no channels.
    if (!(fault >> channel >> file >> value)) {
        EXPECT_EQ(want.mask, 0) << machine << " has sensors but no fault to make";
        return;
    }
    const auto at = std::find(std::begin(kChannels), std::end(kChannels), channel) - std::begin(kChannels);
    ASSERT_LT(at, 12) << channel;
    ASSERT_TRUE(want.values[static_cast<std::size_t>(at)]) << machine << ": the fault is on an absent channel";
    ASSERT_TRUE(fs::exists(fs::path("/sys/class") / file)) << file;
    put(fs::path("/sys/class") / file, value);
    // A cpu_temp fault must read 95; a fault on any other channel must read 0.
    EXPECT_EQ(zorv.read(static_cast<int>(at)), channel == "cpu_temp" ? 95 : 0) << machine;
}

// The machines of the tree script, each with the mask its channels give:
// stated here too, so that a change of the script's expectations shows.
const char* const kMachines[] = {"lm78",     "amd-nct6798", "intel-nct6775",   "ite-it8686", "ite-it8686-labelled",
                                 "thinkpad", "dell",        "arm-cpu-thermal", "none",       "desktop-today",
                                 "laptop-today"};

// Test names cannot contain dashes, so amd-nct6798 becomes amd_nct6798.
INSTANTIATE_TEST_SUITE_P(Trees, EveryMachine, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<const char*>& machine) {
                             std::string n = machine.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_F(Machine, TheScriptListsEveryMachineWithItsMask) {
    std::string listed;
    for (const char* m : kMachines) listed += std::string(m) + "\n";
    // The script's --list output must equal kMachines, in order, one per line.
    EXPECT_EQ(run(script() + " --list"), listed);
    const std::pair<const char*, int> masks[] = {
        {"lm78", 0xFFF},          {"amd-nct6798", 0x09D}, {"intel-nct6775", 0x09D},   {"ite-it8686", 0x09D},
        {"ite-it8686-labelled", 0x39D}, {"thinkpad", 0x019}, {"dell", 0x019}, {"arm-cpu-thermal", 0x008},
        {"none", 0},              {"desktop-today", 0x09D}, {"laptop-today", 0x019}};
    // For example, thinkpad's 0x019 sets bits 0, 3 and 4, which are cpu_fan, cpu_temp and mb_temp;
    // lm78's 0xFFF sets all twelve bits.
    for (auto [m, mask] : masks) EXPECT_EQ(expected(m).mask, mask) << m;
}

TEST_F(Machine, AHeaderThatReadsZeroAtStartIsPresentAndAFaultShowsAtTheNextCall) {
    ASSERT_NO_FATAL_FAILURE(makeTree("amd-nct6798"));
    const fs::path nct = "/sys/class/hwmon/hwmon0";
    put(nct / "fan1_input", "0");  // nothing turns on the chassis header yet
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    // 0x09D sets bits 0, 2, 3, 4 and 7, so the chassis header (bit 2) counts as present even
    // though it reads 0 when the library opens.
    EXPECT_EQ(zorv.mask(), 0x09D);
    EXPECT_EQ(zorv.read(2), 0);
    put(nct / "fan2_input", "0");         // the CPU fan stops
    put("/sys/class/hwmon/hwmon1/temp1_input", "95250");  // k10temp Tctl
    EXPECT_EQ(zorv.read(0), 0);
    EXPECT_EQ(zorv.read(3), 95);
    EXPECT_EQ(zorv.mask(), 0x09D) << "presence does not follow the readings";
}

TEST_F(Machine, ZorvConfMapsWhatTheBuiltInMapLeavesOutAndUnmapsWhatItHas) {
    ASSERT_NO_FATAL_FAILURE(makeTree("amd-nct6798"));
    // Maps power_fan through a wildcard chip name and in0 to a chip input, unmaps mb_temp, and
    // points in6 at an input the tree lacks, which leaves in6 absent as before.
    Zorv zorv(work / "lib", "power_fan = nct6798-*/fan3\n"
                            "in0 = nct6798-isa-0290/in0\n"
                            "mb_temp = none\n"
                            "in6 = nct6798-isa-0290/in99\n");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    auto want = expected("amd-nct6798");
    want.values[1] = 0;  // the header reads 0 and is there
    want.values[4] = std::nullopt;
    want.values[5] = 984;
    // 0x09D | 0x2 | 0x20 is 0x0BF, adding power_fan and in0; clearing 0x10 removes mb_temp, which
    // gives 0x0AF.
    want.mask = (want.mask | 0x2 | 0x20) & ~0x10;
    EXPECT_EQ(zorv.readAll(), want);
}

TEST_F(Machine, ARailLabelInSensorsDBringsItInWithItsComputeLine) {
    ASSERT_NO_FATAL_FAILURE(makeTree("ite-it8686"));
    // Overwrites the sensors.conf that makeTree wrote, which ZORV_SENSORS_CONF still names when
    // the copy below opens.
    std::ofstream(work / "sensors.conf") << "chip \"it8686-*\"\n"
                                            "    label in5 \"-12 V\"\n"
                                            "    compute in5 -@*(1+120/10), -@/(1+120/10)\n";
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    // The labelled rail adds channel 10, in5, to the machine's usual mask.
    EXPECT_EQ(zorv.mask(), 0x09D | 1 << 10);
    // The compute line gives -(0.912 × (1 + 120/10)) = -11.856 V.
    EXPECT_EQ(zorv.read(10), -11856);  // 0.912 V at the pin through 120k/10k
}

TEST_F(Machine, ZorvreadListSaysWhatEachChannelReadsOrWhyItIsAbsent) {
    ASSERT_NO_FATAL_FAILURE(makeTree("amd-nct6798"));
    const char* lib = std::getenv("ZORV_TEST_LIB");
    ASSERT_NE(lib, nullptr);
    // zorvread is expected beside the library under test; its --list output is searched for
    // substrings, so the column padding in the expected lines matters.
    const std::string text = run((fs::path(lib).parent_path() / "zorvread").string() + " --list");
    for (const char* line :
         {"cpu_fan      = nct6798-isa-0290/fan2", "power_fan    = -", "cpu_temp     = k10temp-pci-00c3/temp1",
          "\"Tctl\"", "mb_temp      = nct6798-isa-0290/temp1", "\"SYSTIN\"", "in2          = nct6798-isa-0290/in3",
          "in0          = -", "amdgpu-pci-0300", "nvme-pci-0100"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
    // Finds a channel's two-space-indented line after the "map in force" heading and returns it up
    // to its newline, or an empty string if it is not there.
    auto reason = [&](const char* channel) {
        const auto at = text.find(std::string("  ") + channel + " ", text.find("map in force"));
        if (at == std::string::npos) return std::string();
        return text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_NE(reason("power_fan").find("not mapped"), std::string::npos) << reason("power_fan");
    EXPECT_NE(reason("in0").find("not mapped"), std::string::npos) << reason("in0");
    EXPECT_NE(reason("in4").find("divider unknown"), std::string::npos) << reason("in4");
    // These lines are looked for only after the defaults heading, so matching text earlier in the
    // output does not count.
    for (const char* line : {"  cpu_fan      default 300 RPM (today's default)",
                             "  cpu_temp     default 97 C (today's default: k10temp has no limit",
                             "  in2          default 2.9..3.9 V (system default", "  power_fan    absent"})
        EXPECT_NE(text.find(line, text.find("\ndefaults")), std::string::npos) << line << " not in:\n" << text;

    // Swaps in a bare tree: the old tmpfs is detached, a fresh one is mounted under the same name,
    // and makeTree fills it.
    ASSERT_EQ(umount2("/sys/class", MNT_DETACH), 0) << std::strerror(errno);
    ASSERT_EQ(mount("zorvboards", "/sys/class", "tmpfs", 0, nullptr), 0) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(makeTree("arm-cpu-thermal"));
    const std::string bare = run((fs::path(lib).parent_path() / "zorvread").string() + " --list");
    EXPECT_NE(bare.find("cpu_temp     = cpu_thermal-virtual-0/temp1"), std::string::npos) << bare;
    const auto fan = bare.find("  cpu_fan ");
    ASSERT_NE(fan, std::string::npos) << bare;
    EXPECT_NE(bare.substr(fan, bare.find('\n', fan) - fan).find("no such sensor"), std::string::npos) << bare;
    EXPECT_NE(bare.find("  cpu_temp     default 85 C (chip limit: crit 90 C)"), std::string::npos) << bare;
}

TEST_F(Machine, ZorvreadListGivesTheSystemsDefaultsOfTheSimulatedBoard) {
    ASSERT_NO_FATAL_FAILURE(makeTree("intel-nct6775"));
    const char* lib = std::getenv("ZORV_TEST_LIB");
    ASSERT_NE(lib, nullptr);
    // The command-line prefix overrides the fixture's ZORV_SOURCE=hwmon for this single zorvread
    // run.
    const std::string text = run("ZORV_SOURCE=sim " + (fs::path(lib).parent_path() / "zorvread").string() + " --list");
    const auto sim = text.find("the source in use is sim");
    ASSERT_NE(sim, std::string::npos) << text;
    // This line is searched from the start of the output, while the system defaults below must
    // come after the line naming the sim source.
    EXPECT_NE(text.find("  cpu_temp     default 95 C (chip limit: crit 100 C)"), std::string::npos) << text;
    for (const char* line : {"  cpu_fan      default 2800 RPM (system default)", "  cpu_temp     default 80 C (system default)",
                             "  mb_temp      default 50 C (system default)", "  in5          default -13.7..-10.3 V (system default)"})
        EXPECT_NE(text.find(line, sim), std::string::npos) << line << " not in:\n" << text;
}

TEST_F(Machine, AChoiceSavedAndReloadedReadsTheChosenSensorsAndAutomaticBringsTheBuiltInMapBack) {
    ASSERT_NO_FATAL_FAILURE(makeTree("intel-nct6775"));
    // The conf holds only a comment line, and the end of the test checks that this is again all
    // the file holds.
    Zorv zorv(work / "lib", "# mine\n");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    // These exports are looked up by name and are null if missing, which the assertion below
    // catches.
    const auto save = zorv.fn<std::int32_t (*)(const char*, char*, std::int32_t)>("SetChannelSensors");
    const auto reload = zorv.fn<std::int32_t (*)()>("ReloadSensors");
    const auto list = zorv.fn<std::int32_t (*)(char*, std::int32_t)>("GetSensorList");
    ASSERT_TRUE(save && reload && list);
    EXPECT_EQ(zorv.mask(), 0x09D);
    char message[512] = {};
    // A save returns 0 on success and fills message otherwise; each line maps one channel, and "*
    // 6" scales in4.
    ASSERT_EQ(save("mb_temp = nvme-pci-0100/temp1\npower_fan = nct6775-isa-0290/fan3\nin4 = nct6775-isa-0290/in4 * 6\n",
                   message, sizeof message),
              0)
        << message;
    EXPECT_EQ(zorv.mask(), 0x09D) << "a save alone changes nothing until the reload";
    // After the reload the mask gains power_fan (0x2) and in4 (0x200); mb_temp stays present but
    // now reads the drive.
    EXPECT_EQ(reload(), 0x09D | 0x2 | 0x200);
    EXPECT_EQ(zorv.read(1), 760);
    EXPECT_EQ(zorv.read(4), 39);    // the drive's Composite, 38.85 C
    EXPECT_EQ(zorv.read(9), 9168);  // 1.528 V at the pin through a divider of 6
    EXPECT_EQ(zorv.channelDefault(1), (std::array<int, 3>{2, 300, 0})) << "a stall threshold for the new fan";
    // A call with a null buffer and size 0 returns the length needed, which sizes text before the
    // second call fills it.
    std::string text(static_cast<std::size_t>(list(nullptr, 0)), '\0');
    list(text.data(), static_cast<std::int32_t>(text.size()));
    EXPECT_NE(text.find("sensor\ttemp\tnvme-pci-0100\ttemp1\tComposite\t38.850\tmb_temp\n"), std::string::npos) << text;
    EXPECT_NE(text.find("channel\tin4\tnct6775-isa-0290/in4 * 6\tnct6775-isa-0290/in4 * 6\t-\n"), std::string::npos)
        << text;

    // Setting each channel back to auto must restore the built-in mask and readings.
    ASSERT_EQ(save("mb_temp = auto\npower_fan = auto\nin4 = auto\n", message, sizeof message), 0) << message;
    EXPECT_EQ(reload(), 0x09D);
    EXPECT_EQ(zorv.readAll(), expected("intel-nct6775"));
    std::ifstream in(work / "lib/zorv.conf");
    std::stringstream conf;
    conf << in.rdbuf();
    // The auto choices leave no lines behind, so only the starting comment remains in zorv.conf.
    EXPECT_EQ(conf.str(), "# mine\n");
}

}  // namespace
