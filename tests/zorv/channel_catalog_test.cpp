// The twelve channels in the catalogue (ZORV_CATALOG_ALL) and read by
// ReadSensors beside their exports, on the simulated board and a file; the
// source's trouble bit clear of every channel's. Each test loads its own copy
// of libzorv.so, so each has its own source and scope.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zorv.h"

namespace {

namespace fs = std::filesystem;

using CatalogFn = int32_t (*)(char*, int32_t);
using ReadFn = int32_t (*)(const int32_t*, int32_t, int32_t*);
using IntFn = int32_t (*)(int32_t);

// Copies the library named by ZORV_TEST_LIB into the test's own folder and opens that copy with
// RTLD_LOCAL, so no state is shared with another test's copy. Without the variable, the handle
// stays null and loaded() is false.
class Lib {
public:
    explicit Lib(const fs::path& dir) {
        const char* lib = std::getenv("ZORV_TEST_LIB");
        if (!lib) return;
        fs::create_directories(dir);
        fs::copy_file(lib, dir / "libzorv.so", fs::copy_options::overwrite_existing);
        handle_ = dlopen((dir / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Lib() {
        if (handle_) dlclose(handle_);
    }
    Lib(const Lib&) = delete;
    Lib& operator=(const Lib&) = delete;
    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }

    // Looks up an export and casts it to the type given; a missing export fails the current test
    // but still returns null.
    template <typename Fn>
    Fn fn(const char* name) const {
        void* p = dlsym(handle_, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<Fn>(p);
    }
    int16_t reading(const char* name) const { return fn<int16_t (*)()>(name)(); }
    // The first call, with no buffer, returns the size needed including the NUL. The second fills
    // that many bytes, and the NUL is then cut off. For example, a need of 101 gives 100
    // characters.
    std::string catalog() const {
        const auto f = fn<CatalogFn>("GetSensorCatalog");
        const int32_t need = f(nullptr, 0);
        std::string text(static_cast<std::size_t>(need), '\0');
        EXPECT_EQ(f(text.data(), need), need);
        text.resize(static_cast<std::size_t>(need - 1));
        return text;
    }
    int32_t scope(int32_t s) const { return fn<IntFn>("SetSensorCatalogScope")(s); }
    // Every slot starts at 7, so a slot the call leaves untouched shows up as 7. The return value,
    // the count of sensors that failed, goes to failed when it is given.
    std::vector<int32_t> read(const std::vector<int32_t>& sensors, int32_t* failed = nullptr) const {
        std::vector<int32_t> values(sensors.size(), 7);
        const int32_t n = fn<ReadFn>("ReadSensors")(sensors.data(), static_cast<int32_t>(sensors.size()), values.data());
        if (failed) *failed = n;
        return values;
    }

private:
    void* handle_ = nullptr;
};

class CatalogOfChannels : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so runs and tests don't collide.
    // XDG_CONFIG_HOME points into that folder, so the library reads its config from there, as the
    // last test relies on.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorv-channels-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "xdg");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    }
    // ZORV_SOURCE is removed so that a later test, like the one reading zorv.conf, is not steered
    // by an earlier test's source.
    void TearDown() override {
        ::unsetenv("ZORV_SOURCE");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// Channel ids follow the catalog texts below: ch(0) is 65536 and ch(7) is 65543, so ch(c) is 65536
// + c.
constexpr int32_t ch(int channel) { return ZORV_CHANNEL_SENSOR(channel); }

// A channel as the catalogue lists it and as its export reads it.
struct Row {
    // The name of the export that reads the same channel as the row.
    const char* exportName;
    const char* line;  // from the ID on; INDEX is the channel's own
    // The reading ReadSensors gives, in thousandths: 4560 rpm becomes 4560000, 45 °C becomes
    // 45000, and 1.984 V becomes 1984.
    int32_t thousandths;
};

// The simulated board with every channel scripted, and a GPU and a drive.
const Row kBoard[] = {
    {"GetFanCPURPM", "cpu_fan\tfan\tcpu\tCPU fan\t-\t4560\t-\t2800\twatch\tsystem default", 4560000},
    {"GetFanPowerRPM", "power_fan\tfan\tboard\tPower fan\t-\t3375\t-\t2700\twatch\tsystem default", 3375000},
    {"GetFanChasisRPM", "chassis_fan\tfan\tboard\tChassis fan\t-\t2410\t-\t1800\twatch\tsystem default", 2410000},
    {"GetCPUTemperature", "cpu_temp\ttemp\tcpu\tCPU temperature\t-\t45.000\t-\t80\twatch\tsystem default", 45000},
    {"GetMBTemperature", "mb_temp\ttemp\tboard\tMainboard temperature\t-\t33.000\t-\t50\twatch\tsystem default",
     33000},
    {"GetVoltIN0", "in0\tin\tcpu\tVCORE\t-\t1.984\t-\t1.50..3.70\twatch\tsystem default", 1984},
    {"GetVoltIN1", "in1\tin\tcpu\tSecond core\t-\t2.000\t-\t1.30..3.70\twatch\tsystem default", 2000},
    {"GetVoltIN2", "in2\tin\tboard\t+3.3V\t-\t3.312\t-\t2.90..3.90\twatch\tsystem default", 3312},
    {"GetVoltIN3", "in3\tin\tboard\t+5V\t-\t5.000\t-\t4.50..5.50\twatch\tsystem default", 5000},
    {"GetVoltIN4", "in4\tin\tboard\t+12V\t-\t12.000\t-\t11.00..13.00\twatch\tsystem default", 12000},
    {"GetVoltIN5", "in5\tin\tboard\t-12V\t-\t-11.999\t-\t-13.70..-10.30\twatch\tsystem default", -11999},
    {"GetVoltIN6", "in6\tin\tboard\t-5V\t-\t-5.000\t-\t-5.70..-4.30\twatch\tsystem default", -5000},
};
// Gives every channel a value at step 0, plus the two extra sensors, gpu_edge and nvme, whose
// catalog lines are kBoardExtras.
constexpr const char* kBoardScenario =
    "0 cpu_fan = 4560\n0 power_fan = 3375\n0 chassis_fan = 2410\n0 cpu_temp = 45\n0 mb_temp = 33\n"
    "0 in0 = 1984\n0 in1 = 2000\n0 in2 = 3312\n0 in3 = 5000\n0 in4 = 12000\n0 in5 = -11999\n0 in6 = -5000\n"
    "0 gpu_edge = 55\n0 nvme = 41.5\n";
// The catalog lines for sensors 0 and 1 beyond the twelve, which is the whole catalog in the
// default scope.
constexpr const char* kBoardExtras =
    "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t55.000\tcrit=100\t100\twatch\t"
    "crit 100 C from amdgpu\n"
    "sensor\t1\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.500\tmax=84.85,crit=84.85\t"
    "84.85\twatch\tmax 84.85 C from the drive\n";

TEST_F(CatalogOfChannels, TheTwelveComeFirstWhenAskedForAndReadAsTheirExports) {
    std::ofstream(dir_ / "board.scenario") << kBoardScenario;
    ::setenv("ZORV_SOURCE", ("sim:" + (dir_ / "board.scenario").string()).c_str(), 1);
    Lib lib(dir_ / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    // Until asked, the sensors beyond the twelve only, as before.
    EXPECT_EQ(lib.catalog(), kBoardExtras);

    // Setting the scope returns the one it replaces; the default is ZORV_CATALOG_BEYOND.
    EXPECT_EQ(lib.scope(ZORV_CATALOG_ALL), ZORV_CATALOG_BEYOND);
    std::string twelve;
    // Rows are in channel order, so kBoard[c] describes ch(c) and is prefixed by its channel id.
    for (int c = 0; c < 12; ++c) twelve += "channel\t" + std::to_string(ch(c)) + "\t" + kBoard[c].line + "\n";
    EXPECT_EQ(lib.catalog(), twelve + kBoardExtras);

    // One call reads channels and sensors in any order; each channel as its export.
    std::vector<int32_t> sensors;
    for (int c = 11; c >= 0; --c) sensors.push_back(ch(c));
    // The channels are listed from 11 down to 0, and sensors 1 and 0 are put in at position 3. So
    // values[3] is the drive's 41.5 as 41500 and values[4] is the GPU's 55 as 55000.
    sensors.insert(sensors.begin() + 3, {1, 0});
    int32_t failed = -1;
    const auto values = lib.read(sensors, &failed);
    EXPECT_EQ(failed, 0);
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        if (sensors[i] == 0 || sensors[i] == 1) continue;
        const Row& row = kBoard[sensors[i] - ch(0)];
        EXPECT_EQ(values[i], row.thousandths) << row.exportName;
        // Fan and temperature exports return whole units (4560 rpm, 45 °C), so they are scaled by
        // 1000; from ch(5) on, the voltage exports already read in thousandths.
        const int32_t perUnit = sensors[i] >= ch(5) ? 1 : 1000;
        EXPECT_EQ(values[i], lib.reading(row.exportName) * perUnit) << row.exportName;
    }
    EXPECT_EQ(values[3], 41500);
    EXPECT_EQ(values[4], 55000);
}

// The scope is the caller's: it survives ReloadSensors, a wrong value changes
// nothing, and a channel's INDEX reads in either scope.
TEST_F(CatalogOfChannels, TheScopeIsKeptAndAChannelReadsInEither) {
    std::ofstream(dir_ / "board.scenario") << kBoardScenario;
    ::setenv("ZORV_SOURCE", ("sim:" + (dir_ / "board.scenario").string()).c_str(), 1);
    Lib lib(dir_ / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    // ch(12) lies past the last channel, ch(-1) and 65535 are the same id just below ch(0), and -1
    // and 2 are no sensors on a board with two; each of these gives ZORV_NO_READING.
    EXPECT_EQ(lib.read({ch(3), ch(12), ch(-1), 65535, -1, 2}), (std::vector<int32_t>{45000, ZORV_NO_READING,
                                                                                     ZORV_NO_READING, ZORV_NO_READING,
                                                                                     ZORV_NO_READING, ZORV_NO_READING}));
    for (const int32_t wrong : {2, -1, 65536}) EXPECT_EQ(lib.scope(wrong), -1) << wrong;
    // Returning BEYOND proves the three rejected values left the scope unchanged.
    EXPECT_EQ(lib.scope(ZORV_CATALOG_ALL), ZORV_CATALOG_BEYOND);
    lib.fn<int32_t (*)()>("ReloadSensors")();
    // Right after ReloadSensors the catalog still begins with ch(0)'s line, so the reload kept the
    // ALL scope.
    EXPECT_EQ(lib.catalog().rfind("channel\t65536\tcpu_fan\t", 0), 0u);
    EXPECT_EQ(lib.scope(ZORV_CATALOG_BEYOND), ZORV_CATALOG_ALL);
    EXPECT_EQ(lib.catalog(), kBoardExtras);
    // Even with the channels left out of the catalog, a channel id still reads.
    EXPECT_EQ(lib.read({ch(0)}), std::vector<int32_t>{4560000});
    // The simulated board knows no drive; a temperature has none.
    EXPECT_EQ(lib.fn<IntFn>("GetSensorDrive")(ch(0)), -1);
    EXPECT_EQ(lib.fn<IntFn>("GetSensorDrive")(ch(3)), -1);
}

// A machine of today read from a file: only the channels it has are listed,
// one whose value no sensor can have reads nothing, and a fan's drive is the
// channel's GetFanDrive.
TEST_F(CatalogOfChannels, AFileListsTheChannelsItHasAndFailsWhatCannotBe) {
    const fs::path readings = dir_ / "readings";
    // The file lacks power_fan, in0, in1 and in3 to in6, and mb_temp = -128 is a value no sensor
    // can have, so mb_temp is listed with "-" as its value.
    std::ofstream(readings) << "machine = today\ncpu_fan = 1080\ncpu_fan_drive = 120\nchassis_fan = 760\n"
                               "cpu_temp = 48\nmb_temp = -128\nin2 = 3344\n"
                               "sensor amdgpu-pci-0300/temp1 = 56\nsensor_limit amdgpu-pci-0300/temp1 = crit=100\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    Lib lib(dir_ / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    ASSERT_EQ(lib.scope(ZORV_CATALOG_ALL), ZORV_CATALOG_BEYOND);
    const std::string text = lib.catalog();
    EXPECT_EQ(text,
              "channel\t65536\tcpu_fan\tfan\tcpu\tCPU fan\t-\t1080\t-\t2800\twatch\tsystem default\n"
              "channel\t65538\tchassis_fan\tfan\tboard\tChassis fan\t-\t760\t-\t1800\twatch\tsystem default\n"
              "channel\t65539\tcpu_temp\ttemp\tcpu\tCPU temperature\t-\t48.000\t-\t80\twatch\tsystem default\n"
              "channel\t65540\tmb_temp\ttemp\tboard\tMainboard temperature\t-\t-\t-\t50\twatch\tsystem default\n"
              "channel\t65543\tin2\tin\tboard\t+3.3V\t-\t3.344\t-\t2.90..3.90\twatch\tsystem default\n"
              "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU temp\ttemp1\t56.000\tcrit=100\t100\twatch\t"
              "crit 100 C from amdgpu\n");

    int32_t failed = 0;
    // Three slots fail: the power fan and in3, which the file lacks, and the stuck mainboard
    // temperature.
    EXPECT_EQ(lib.read({ch(1), ch(0), ch(4), ch(7), 0, ch(8)}, &failed),
              (std::vector<int32_t>{ZORV_NO_READING, 1080000, ZORV_NO_READING, 3344, 56000, ZORV_NO_READING}));
    EXPECT_EQ(failed, 3);
    // Only the stuck channel 4 sets its bit, 1 << 4; the missing channels set none.
    EXPECT_EQ(lib.fn<int32_t (*)()>("GetReadFailures")(), 1 << 4) << "the stuck temperature, as its export says";
    const auto drive = lib.fn<IntFn>("GetSensorDrive");
    // The file's cpu_fan_drive is 120, read both by channel id and by fan index 0.
    EXPECT_EQ(drive(ch(0)), 120);
    EXPECT_EQ(drive(ch(0)), lib.fn<IntFn>("GetFanDrive")(0));
    EXPECT_EQ(drive(ch(1)), -1) << "a fan the machine does not have";
    EXPECT_EQ(drive(ch(3)), -1) << "not a fan";

    // The file changes: the channels listed follow it.
    std::ofstream(readings) << "cpu_temp = 51\nin5 = -12100\n";
    // cpu_temp and in5 now come from the new file, and the other channels drop out. The GPU sensor
    // stays listed, with "-" for its missing value.
    EXPECT_EQ(lib.catalog(),
              "channel\t65539\tcpu_temp\ttemp\tcpu\tCPU temperature\t-\t51.000\t-\t80\twatch\tsystem default\n"
              "channel\t65546\tin5\tin\tboard\t-12V\t-\t-12.100\t-\t-13.70..-10.30\twatch\tsystem default\n"
              "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU temp\ttemp1\t-\tcrit=100\t100\twatch\t"
              "crit 100 C from amdgpu\n");
}

// The source's line has a bit of its own, clear of the channels' bits and of
// the sign; the old bit 12 stands beside it while it is no channel's.
TEST_F(CatalogOfChannels, TheSourceTroubleBitIsClearOfEveryChannel) {
    // The bit lies above bit 29 and the value is positive, so it can't be a channel's bit or the
    // sign.
    static_assert(ZORV_TROUBLE_SOURCE > 0 && (ZORV_TROUBLE_SOURCE & ((1 << 30) - 1)) == 0);
    const fs::path readings = dir_ / "readings", conf = dir_ / "xdg/zorv/zorv.conf";
    std::ofstream(readings) << "cpu_temp = 47\nmb_temp = 127\n";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "source = file:" << readings.string() << "\n";
    Lib lib(dir_ / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto trouble = lib.fn<CatalogFn>("GetWatchTrouble");
    // mb_temp = 127 reads as 0 through the export, and it sets trouble bit 4.
    ASSERT_EQ(lib.reading("GetMBTemperature"), 0);
    char text[512];
    EXPECT_EQ(trouble(text, sizeof text), 1 << 4) << text;
    // A source value the library does not take; after the reload, the source line's own bit is set
    // along with the earlier one.
    std::ofstream(conf) << "source = hwmonn\n";
    lib.fn<int32_t (*)()>("ReloadSensors")();
    lib.reading("GetMBTemperature");
    EXPECT_EQ(trouble(text, sizeof text), ZORV_TROUBLE_SOURCE | ZORV_TROUBLE_SOURCE_BEFORE | 1 << 4) << text;
    EXPECT_EQ(ZORV_TROUBLE_SOURCE_BEFORE, 1 << 12);
    // Without a buffer the mask is still returned: 1 << 30 | 1 << 12 | 1 << 4 is 0x40001010, with
    // the source bit at 30, the one the static_assert leaves it.
    EXPECT_EQ(trouble(nullptr, 0), 0x40001010);
}

}  // namespace
