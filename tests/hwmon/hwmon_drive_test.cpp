// The drive of a fan from its chip's sysfs folder, and the source handing
// it to the fan channel that reads fanN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "HwmonDrive.h"
#include "HwmonSource.h"

namespace zorv::hwmon {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named by process id and test name, so concurrent runs and tests
// do not share files.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorv-drive-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Parent folders are made first so nested files such as device/gpu_od/... can be written;
    // unlike the other fixture, no newline is added.
    void put(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name) << text;
    }
    fs::path dir_;
};

// readFanDrive reads pwmN for fan N. An enable of 0 means full speed (255), values past 255 are
// clamped, and junk gives no drive. An amdgpu zero-RPM flag of 1 turns the driver's automatic mode
// (enable 2) into 0 but leaves manual mode alone.
TEST_F(Folder, TheDutyOfPwmBesideTheFan) {
    const struct {
        std::map<std::string, std::string> files;
        int fan;
        std::optional<int> drive;
    } cases[] = {
        {{}, 1, std::nullopt},                                         // no pwm: no drive known
        {{{"pwm1", "0\n"}}, 1, 0},                                     // off
        {{{"pwm1", "150\n"}, {"pwm1_enable", "1\n"}}, 1, 150},         // manual
        {{{"pwm1", "128\n"}, {"pwm1_enable", "2\n"}}, 1, 128},         // the driver's automatic control
        {{{"pwm1", "0\n"}, {"pwm1_enable", "0\n"}}, 1, 255},           // no control: full speed
        {{{"pwm2", "90\n"}}, 1, std::nullopt},                         // pwm2 drives fan2, not fan1
        {{{"pwm2", "90\n"}}, 2, 90},
        {{{"pwm1", "999\n"}}, 1, 255},                                 // past the range: clamped
        {{{"pwm1", "junk\n"}}, 1, std::nullopt},
        // amdgpu's zero-RPM mode under the firmware: the card may stop the fan.
        {{{"pwm1", "77\n"}, {"pwm1_enable", "2\n"}, {"device/gpu_od/fan_ctrl/fan_zero_rpm_enable", "FAN_ZERO_RPM_ENABLE:\n1\n"}},
         1, 0},
        {{{"pwm1", "77\n"}, {"pwm1_enable", "1\n"}, {"device/gpu_od/fan_ctrl/fan_zero_rpm_enable", "FAN_ZERO_RPM_ENABLE:\n1\n"}},
         1, 77},
        {{{"pwm1", "77\n"}, {"pwm1_enable", "2\n"}, {"device/gpu_od/fan_ctrl/fan_zero_rpm_enable", "FAN_ZERO_RPM_ENABLE:\n0\n"}},
         1, 77},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The folder is emptied before each case so a previous case's pwm or enable file cannot
        // change the result.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& [name, text] : c.files) put(name, text);
        EXPECT_EQ(readFanDrive(dir_.string(), c.fan), c.drive) << "case " << n;
        ++n;
    }
    // An empty folder path or fan number 0 gives no drive.
    EXPECT_EQ(readFanDrive("", 1), std::nullopt);
    EXPECT_EQ(readFanDrive(dir_.string(), 0), std::nullopt);
}

TEST(FanNumber, TheLastNumberOfASysfsFile) {
    EXPECT_EQ(lastNumberIn("128\n"), 128);
    // Only the last number counts, so the header line before the flag is passed over.
    EXPECT_EQ(lastNumberIn("FAN_ZERO_RPM_ENABLE:\n1\n"), 1);
    EXPECT_EQ(lastNumberIn(""), std::nullopt);
    EXPECT_EQ(lastNumberIn("none\n"), std::nullopt);
    // A number too long for an int is expected to come out as 1000000.
    EXPECT_EQ(lastNumberIn("99999999999999999999"), 1000000);
}

// Only "fan" followed wholly by digits gives a number.
TEST(FanNumber, OfFanFeaturesOnly) {
    EXPECT_EQ(fanNumberOf("fan1"), 1);
    EXPECT_EQ(fanNumberOf("fan12"), 12);
    EXPECT_EQ(fanNumberOf("fan"), std::nullopt);
    EXPECT_EQ(fanNumberOf("temp1"), std::nullopt);
    EXPECT_EQ(fanNumberOf("fan1x"), std::nullopt);
}

// A fake backend: chips and notes come straight from its lists, and every read returns 1000.0.
class Chips final : public Backend {
public:
    std::vector<ChipInfo> chipList;
    std::vector<std::string> noteList;
    [[nodiscard]] const std::vector<ChipInfo>& chips() const override { return chipList; }
    [[nodiscard]] const std::vector<std::string>& notes() const override { return noteList; }
    std::optional<int> inputOf(const FeatureRef& ref) override {
        // The handle encodes positions as chip index * 100 + feature index, so chip 1's third
        // feature is 102.
        for (std::size_t c = 0; c < chipList.size(); ++c)
            if (chipList[c].name == ref.chip)
                for (std::size_t f = 0; f < chipList[c].features.size(); ++f)
                    if (chipList[c].features[f].name == ref.feature) return static_cast<int>(c * 100 + f);
        return std::nullopt;
    }
    std::optional<double> read(int) override { return 1000.0; }
};

// The drive comes from the pwm files in the folder given as the chip's fourth field.
TEST_F(Folder, TheSourceGivesEachFanChannelItsOwnDrive) {
    // A ThinkPad: its one fan and pwm1, under the platform driver.
    put("pwm1", "0\n");
    put("pwm1_enable", "2\n");
    auto chips = std::make_unique<Chips>();
    chips->chipList.push_back({"thinkpad-isa-0000", "thinkpad", {{"fan1", "fan1", {}}, {"temp1", "CPU", {}}}, dir_.string()});
    chips->chipList.push_back({"coretemp-isa-0000", "coretemp", {{"temp1", "Package id 0", {}}}, ""});
    HwmonSource source(std::move(chips), Config{});
    // The first channel bit must be set, or fanDrive below would have no CPU fan to look up.
    ASSERT_TRUE(source.channelMask() & 1u);
    EXPECT_EQ(source.fanDrive(Channel::CpuFan), 0);
    put("pwm1", "150\n");
    EXPECT_EQ(source.fanDrive(Channel::CpuFan), 150);  // read at the call
    // No chassis fan is mapped, and a temperature channel is never a fan, so both have no drive.
    EXPECT_EQ(source.fanDrive(Channel::ChassisFan), std::nullopt);
    EXPECT_EQ(source.fanDrive(Channel::CpuTemp), std::nullopt);
    EXPECT_TRUE(source.todaysMachine());
}

// A pwm1 file is present, yet this chip's fan gets no drive, and neither this board nor an empty
// chip list counts as today's machine.
TEST_F(Folder, TheLm78BoardHasNoDriveAndIsTheBoard) {
    put("pwm1", "0\n");
    auto chips = std::make_unique<Chips>();
    chips->chipList.push_back({"w83781d-isa-0290", "w83781d",
                               {{"fan1", "fan1", {}}, {"fan2", "fan2", {}}, {"temp1", "temp1", {}}}, dir_.string()});
    HwmonSource source(std::move(chips), Config{});
    EXPECT_EQ(source.fanDrive(Channel::CpuFan), std::nullopt);
    EXPECT_FALSE(source.todaysMachine());
    HwmonSource none(std::make_unique<Chips>(), Config{});
    EXPECT_FALSE(none.todaysMachine());
}

}  // namespace
}  // namespace zorv::hwmon
