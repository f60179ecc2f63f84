// libzorv.so over real libsensors, reading a hwmon tree the test writes: a
// private mount namespace puts a tmpfs over /sys/class, which only this
// process sees.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "ZorvCopy.h"

namespace {

namespace fs = std::filesystem;

// A newline is added, as sysfs files end with one. The ASSERT leaves only this helper, not the
// calling test.
void write(const fs::path& p, const std::string& text) {
    std::ofstream out(p);
    out << text << "\n";
    ASSERT_TRUE(out.good()) << p;
}

// One copy of libzorv.so per test, so each has its own process-wide source
// and its own zorv.conf next to it.
class Zorv {
public:
    Zorv(const fs::path& dir, const std::string& conf) {
        // Fills fns_ with the twelve exports in channel order, so index i is channel i.
        handle_ = hwmon_test::openZorvCopy(dir, conf, fns_);
    }
    ~Zorv() {
        if (handle_) dlclose(handle_);
    }
    Zorv(const Zorv&) = delete;
    Zorv& operator=(const Zorv&) = delete;

    // The handle must exist, and so must the last export, at index 11.
    [[nodiscard]] bool loaded() const { return handle_ && fns_[11]; }
    std::vector<int> readAll() {
        std::vector<int> v;
        // A missing export answers -99999, a value no channel can give, so the comparison fails
        // visibly.
        for (auto* f : fns_) v.push_back(f ? f() : -99999);
        return v;
    }

private:
    void* handle_ = nullptr;
    // The exports return int16_t, which bounds the 32767 clamp tested below.
    std::int16_t (*fns_[12])() = {};
};

// The files under /sys/class this process holds open, by descriptor.
std::map<int, std::string> openTreeFiles() {
    std::map<int, std::string> out;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // A descriptor closed between the listing and read_symlink sets ec and is skipped.
        const auto target = fs::read_symlink(e.path(), ec).string();
        // Keyed by descriptor number, so two snapshots compare equal only if the same descriptors
        // still hold the same paths.
        if (!ec && target.rfind("/sys/class/", 0) == 0) out[std::stoi(e.path().filename().string())] = target;
    }
    return out;
}

bool holds(const std::map<int, std::string>& open, const std::string& path) {
    for (const auto& [fd, target] : open)
        if (target == path) return true;
    return false;
}

class HwmonTree : public testing::Test {
protected:
    void SetUp() override {
        if (unshare(CLONE_NEWNS) != 0) {
            if (errno == EPERM) GTEST_SKIP() << "unshare(CLONE_NEWNS) is not permitted here (needs root)";
            FAIL() << "unshare: " << std::strerror(errno);
        }
        // Without this the tmpfs would show up in the parent's /sys/class too.
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        // The tmpfs hides the machine's real hwmon devices, so libsensors finds only the two chips
        // written below.
        ASSERT_EQ(mount("zorvtest", "/sys/class", "tmpfs", 0, nullptr), 0) << std::strerror(errno);
        // hwmon0 holds the lm78 board chip; hwmon1 holds the lm75 that CpuTemp reads.
        board = "/sys/class/hwmon/hwmon0";
        cpu = "/sys/class/hwmon/hwmon1";
        fs::create_directories(board);
        fs::create_directories(cpu);
        // Pin voltages as an LM78 reports them, chosen so that the example's
        // compute lines give round rail values.
        write(board / "name", "lm78");
        write(board / "fan1_input", "4560");
        write(board / "fan2_input", "3375");
        write(board / "fan3_input", "2410");
        write(board / "temp1_input", "33000");
        write(board / "temp2_input", "61000");
        write(board / "in0_input", "1984");
        write(board / "in1_input", "2000");
        write(board / "in2_input", "3312");
        write(board / "in3_input", "2976");   // 5.000 V through 6.8k/10k
        write(board / "in4_input", "3158");   // 12.000 V through 28k/10k
        write(board / "in5_input", "3451");   // -12.0 V through 210k/60.4k
        write(board / "in6_input", "3322");   // -5.0 V through 90.9k/60.4k
        write(cpu / "name", "lm75");
        write(cpu / "temp1_input", "45250");

        work = fs::temp_directory_path() / ("zorv-hwmon-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        fs::create_directories(work);
        // The example configuration holds the compute lines and goes to the library through
        // ZORV_SENSORS_CONF. XDG_CONFIG_HOME points inside the work folder, which TearDown
        // removes.
        const char* example = std::getenv("ZORV_SENSORS_EXAMPLE");
        ASSERT_NE(example, nullptr);
        setenv("ZORV_SENSORS_CONF", example, 1);
        setenv("ZORV_SOURCE", "hwmon", 1);
        setenv("XDG_CONFIG_HOME", (work / "xdg").c_str(), 1);
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    static std::vector<int> expectedBoard() {
        // A positive rail is pin × (1 + R1/R2) and a negative one is -pin × R1/R2. For example,
        // 2.976 × 1.68 = 4.99968 V gives 5000 mV, and 3.451 × 210/60.4 = 11.998 V gives -11998 mV.
        // The lm75's 45.25 rounds to 45 on CpuTemp.
        auto mv = [](double v) { return static_cast<int>(std::nearbyint(v * 1000)); };
        return {4560, 3375, 2410, 45, 33, 1984, 2000, 3312,
                mv(2.976 * (1 + 6.8 / 10)), mv(3.158 * (1 + 28.0 / 10)), mv(-3.451 * (210 / 60.4)),
                mv(-3.322 * (90.9 / 60.4))};
    }

    fs::path board, cpu, work;
};

TEST_F(HwmonTree, TheTwelveExportsReadTheChipWithTheComputeLinesApplied) {
    Zorv zorv(work / "lib", "source = hwmon\n");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    const auto v = zorv.readAll();
    EXPECT_EQ(v, expectedBoard());
    // The rails the example's resistor lines describe.
    EXPECT_NEAR(v[8], 5000, 3);
    EXPECT_NEAR(v[9], 12000, 3);
    EXPECT_NEAR(v[10], -11998, 3);
    EXPECT_NEAR(v[11], -5000, 3);
}

TEST_F(HwmonTree, FollowsTheFilesFromOneCallToTheNext) {
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    ASSERT_EQ(zorv.readAll(), expectedBoard());

    write(board / "fan1_input", "0");
    // 52.6 C reads 53, so temperatures are rounded. in4's pin of 3.000 V × 3.8 gives 11400 mV.
    write(board / "temp1_input", "52600");
    write(board / "in4_input", "3000");
    auto v = zorv.readAll();
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[4], 53);
    EXPECT_EQ(v[9], 11400);

    // A feature that vanishes reads 0, and is read again when it is back.
    fs::remove(board / "fan2_input");
    fs::remove(cpu / "temp1_input");
    v = zorv.readAll();
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[2], 2410) << "the other features still read";
    write(board / "fan2_input", "3100");
    EXPECT_EQ(zorv.readAll()[1], 3100);

    // A driver's all-ones "no reading" is clamped, never wrapped.
    write(board / "fan3_input", "4294967295");
    // 4294967295 does not fit an int16_t, so it reads as that type's maximum, 32767. A file that
    // does not parse reads 0.
    EXPECT_EQ(zorv.readAll()[2], 32767);
    write(board / "fan3_input", "garbage");
    EXPECT_EQ(zorv.readAll()[2], 0);

    // The whole chip gone: every channel of it reads 0, nothing crashes.
    fs::remove_all(board);
    v = zorv.readAll();
    // All twelve read 0: the lm78 is gone, and the lm75's temp1 was never written back after its
    // removal above.
    EXPECT_EQ(v, std::vector<int>(12, 0));
}

TEST_F(HwmonTree, AChannelMapInZorvConfTakesPrecedence) {
    Zorv zorv(work / "lib", "source = hwmon\n"
                            "cpu_fan = lm78-virtual-0/fan3\n"
                            "chassis_fan = lm78-*/fan1\n"
                            "cpu_temp = lm78/temp2\n"
                            "in6 = none\n");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    auto expected = expectedBoard();
    expected[0] = 2410;
    expected[2] = 4560;
    // "lm78/temp2" selects the lm78's temp2 (61) for CpuTemp, the globbed fan1 moves to
    // ChassisFan, and "none" leaves In6 at 0.
    expected[3] = 61;
    expected[11] = 0;
    EXPECT_EQ(zorv.readAll(), expected);
}

TEST_F(HwmonTree, AnIgnoredFeatureReadsZero) {
    std::ofstream(work / "sensors.conf") << "chip \"lm78-*\"\n    ignore fan2\n    compute in4 @*2, @/2\n";
    setenv("ZORV_SENSORS_CONF", (work / "sensors.conf").c_str(), 1);
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    const auto v = zorv.readAll();
    EXPECT_EQ(v[1], 0);
    // The ignored fan2 reads 0. The test's own compute line doubles in4's pin: 3158 × 2 = 6316.
    EXPECT_EQ(v[9], 6316);
}

TEST_F(HwmonTree, AConfigurationThatDoesNotParseIsNotPrintedAndTheChipsStillRead) {
    std::ofstream(work / "sensors.conf") << "chip \"lm78-*\"\n    compute in4 @*(, oops\n";
    setenv("ZORV_SENSORS_CONF", (work / "sensors.conf").c_str(), 1);
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    testing::internal::CaptureStderr();
    const auto v = zorv.readAll();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(v[0], 4560);
    EXPECT_EQ(v[9], 3158) << "the pin voltage, without the broken line";
}

TEST_F(HwmonTree, NoChipReadsZeroEverywhere) {
    // An empty hwmon folder holds no chip, so every export answers 0.
    fs::remove_all("/sys/class/hwmon");
    fs::create_directories("/sys/class/hwmon");
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    EXPECT_EQ(zorv.readAll(), std::vector<int>(12, 0));
}

TEST_F(HwmonTree, ZorvreadListsEveryFeatureAndTheMap) {
    const char* lib = std::getenv("ZORV_TEST_LIB");
    ASSERT_NE(lib, nullptr);
    const fs::path zorvread = fs::path(lib).parent_path() / "zorvread";
    const fs::path out = work / "list.txt";
    const std::string cmd = zorvread.string() + " --list > " + out.string() + " 2>&1";
    // zorvread sits next to the library named by ZORV_TEST_LIB. The shell std::system starts
    // inherits this process's mount namespace and environment, so it lists the same written tree
    // and configuration.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string text;
    for (std::string line; std::getline(in, line);) text += line + "\n";
    for (const char* expected : {"lm78-virtual-0", "lm75-virtual-0", "+12V", "12.000", "M/B Temp",
                                 "cpu_temp     = lm75-virtual-0/temp1", "in6          = lm78-virtual-0/in6"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
}

}  // namespace

namespace {

TEST_F(HwmonTree, InputsWithoutAComputeLineStayOpenTheOthersGoThroughLibsensors) {
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    ASSERT_EQ(zorv.readAll(), expectedBoard());
    const auto open = openTreeFiles();
    // Inputs without a compute line are kept open between reads. The lm75's temp1 is checked
    // separately below.
    for (const char* kept : {"fan1_input", "temp1_input", "in0_input", "in2_input"})
        EXPECT_TRUE(holds(open, (board / kept).string())) << kept;
    EXPECT_TRUE(holds(open, (cpu / "temp1_input").string()));
    // Their compute lines apply at every read, as libsensors applies them.
    for (const char* computed : {"in3_input", "in4_input", "in5_input", "in6_input"})
        EXPECT_FALSE(holds(open, (board / computed).string())) << computed;
    write(board / "in5_input", "3000");
    write(board / "temp2_input", "62000");
    const auto v = zorv.readAll();
    // in5 rewritten to a 3.000 V pin gives -3.0 × 210/60.4 = -10.430 V, so the compute line is
    // applied at this read.
    EXPECT_EQ(v[10], static_cast<int>(std::nearbyint(-3.0 * (210 / 60.4) * 1000)));
    // The descriptor snapshot is unchanged, so the kept inputs were read again, not reopened.
    EXPECT_EQ(openTreeFiles(), open) << "the same files, read again";
}

TEST_F(HwmonTree, AChipGoneOrRenumberedIsNoticedAtTheNextRead) {
    Zorv zorv(work / "lib", "");
    ASSERT_TRUE(zorv.loaded()) << dlerror();
    ASSERT_EQ(zorv.readAll(), expectedBoard());
    // The CPU's chip gone: no reading, though its file was open.
    fs::remove_all(cpu);
    auto v = zorv.readAll();
    // The lm75's folder is gone while its temp1_input was still open, and CpuTemp reads 0.
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[0], 4560) << "the other chip still reads";
    // Back under another number, with the board's chip renumbered as well.
    const fs::path board2 = "/sys/class/hwmon/hwmon2", cpu0 = "/sys/class/hwmon/hwmon3";
    fs::rename(board, board2);
    fs::create_directories(cpu0);
    write(cpu0 / "name", "lm75");
    write(cpu0 / "temp1_input", "47750");
    write(board2 / "fan1_input", "4400");
    // The lm78 now sits at hwmon2 and a new lm75 at hwmon3. 47.75 rounds to 48, and fan1's new
    // 4400 is read at the new path.
    v = zorv.readAll();
    EXPECT_EQ(v[3], 48);
    EXPECT_EQ(v[0], 4400);
    // The removed lm75's old input is no longer held open.
    EXPECT_FALSE(holds(openTreeFiles(), (cpu / "temp1_input").string()));
}

}  // namespace
