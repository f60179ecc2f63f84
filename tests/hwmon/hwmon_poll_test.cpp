// What a poll costs: inputs kept open and read with one call, changes told by
// inotify, the file: source read again only when its file changed. Counted
// with the kernel's own figures (/proc/self/io, /proc/self/fd).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HwmonNotices.h"
#include "ReadCalls.h"
#include "HwmonSource.h"
#include "KeptFile.h"

namespace zorv::hwmon {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

using hwmon_test::readCallsOf;

class PollTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("zorv-poll-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PollTest, AKeptFileIsReadWithOneCallAndSeesEveryNewValue) {
    const fs::path f = dir_ / "temp1_input";
    write(f, "45250\n");
    KeptFile kept(f.string());
    EXPECT_EQ(kept.number(), 45250.0);
    EXPECT_TRUE(kept.isOpen());
    EXPECT_EQ(readCallsOf([&] {
                  for (int i = 0; i < 10; ++i) (void)kept.number();
              }),
              10)
        << "one read per value, no open or stat around it";
    write(f, "51000\n");  // the driver's new value, in the same file
    EXPECT_EQ(kept.number(), 51000.0);
    write(f, "garbage\n");
    EXPECT_EQ(kept.number(), std::nullopt);
}

TEST_F(PollTest, AKeptFileForgottenOpensThePathAnew) {
    const fs::path f = dir_ / "fan1_input";
    write(f, "720\n");
    KeptFile kept(f.string());
    EXPECT_EQ(kept.number(), 720.0);
    fs::remove(f);
    write(f, "1050\n");  // a new file at the same name: the open one is the old
    EXPECT_EQ(kept.number(), 720.0);
    kept.forget();
    EXPECT_EQ(kept.number(), 1050.0);
    fs::remove(f);
    kept.forget();
    EXPECT_EQ(kept.number(), std::nullopt) << "gone";
    write(f, "900\n");
    EXPECT_EQ(kept.number(), 900.0) << "tried again at the next read";

    KeptFile absent((dir_ / "pwm1_enable").string(), true);
    EXPECT_EQ(absent.read(), std::nullopt);
    write(dir_ / "pwm1_enable", "2\n");
    EXPECT_EQ(absent.read(), std::nullopt) << "absence is remembered";
    absent.forget();
    EXPECT_EQ(absent.read(), "2\n");
}

TEST_F(PollTest, NoticesTellEntriesComingAndGoingButNotNewValues) {
    const fs::path hwmon = dir_ / "hwmon", chip = dir_ / "devices/hwmon0", conf = dir_ / "sensors.conf";
    fs::create_directories(hwmon);
    fs::create_directories(chip);
    write(chip / "temp1_input", "45000\n");
    write(conf, "");
    HwmonNotices notices({hwmon.string(), conf.string()});
    ASSERT_TRUE(notices.working());
    notices.follow({chip.string()});
    EXPECT_EQ(notices.changes(), 0u);

    write(chip / "temp1_input", "46000\n");
    EXPECT_EQ(notices.changes(), 0u) << "a new value is read, not told";
    fs::remove(chip / "temp1_input");
    EXPECT_EQ(notices.changes(), unsigned{HwmonNotices::kFiles});
    write(chip / "temp1_input", "47000\n");
    EXPECT_EQ(notices.changes(), unsigned{HwmonNotices::kFiles});
    fs::create_symlink(chip, hwmon / "hwmon0");
    EXPECT_EQ(notices.changes(), unsigned{HwmonNotices::kFolder});
    write(conf, "chip \"lm78-*\"\n");
    EXPECT_EQ(notices.changes(), unsigned{HwmonNotices::kFolder});
    EXPECT_EQ(notices.changes(), 0u);
    fs::remove_all(chip);
    EXPECT_EQ(notices.changes() & HwmonNotices::kFolder, unsigned{HwmonNotices::kFolder}) << "a chip's folder gone";
}

// One chip read from files, so that what is kept open is real.
class FileBackend final : public Backend {
public:
    explicit FileBackend(const fs::path& chip) : chips_{{"k10temp-pci-00c3", "k10temp", {{"temp1", "Tctl"}}, chip.string()}} {
        file_ = KeptFile((chip / "temp1_input").string());
    }
    [[nodiscard]] const std::vector<ChipInfo>& chips() const override { return chips_; }
    [[nodiscard]] const std::vector<std::string>& notes() const override { return notes_; }
    std::optional<int> inputOf(const FeatureRef& ref) override {
        return ref.chip == chips_[0].name && ref.feature == "temp1" ? std::optional<int>(0) : std::nullopt;
    }
    std::optional<double> read(int) override {
        const auto v = file_.number();
        return v ? std::optional<double>(*v / 1000) : std::nullopt;
    }
    void reopenFiles() override {
        ++reopened;
        file_.forget();
    }
    int reopened = 0;

private:
    std::vector<ChipInfo> chips_;
    std::vector<std::string> notes_;
    KeptFile file_;
};

TEST_F(PollTest, TheSourceAsksTheNoticesOncePerPollAndFollowsWhatTheyTell) {
    const fs::path hwmon = dir_ / "hwmon";
    fs::create_directories(hwmon / "hwmon0");
    write(hwmon / "hwmon0/temp1_input", "45000\n");
    int opened = 0, looked = 0;
    double now = 0;
    auto open = [&] {
        ++opened;
        return std::unique_ptr<Backend>(std::make_unique<FileBackend>(hwmon / "hwmon0"));
    };
    auto first = std::make_unique<FileBackend>(hwmon / "hwmon0");
    FileBackend& backend = *first;
    HwmonSource s(std::move(first), Config{}, open,
                  [&] {
                      ++looked;
                      return hwmonSignature(hwmon.string());
                  },
                  [&] { return now; }, std::make_unique<HwmonNotices>(std::vector<std::string>{hwmon.string()}));
    ASSERT_EQ(s.channelMask(), 1u << static_cast<int>(Channel::CpuTemp));
    EXPECT_EQ(s.read(Channel::CpuTemp), 45);
    looked = 0;

    // Unchanged: one read for the value and one for the notices per poll.
    EXPECT_EQ(readCallsOf([&] {
                  for (int poll = 0; poll < 5; ++poll) {
                      now += 5;
                      (void)s.read(Channel::CpuTemp);
                  }
              }),
              10);
    EXPECT_EQ(looked, 0) << "an unchanged folder is not listed";

    // The file replaced (a driver reloaded): the kept one is dropped at once.
    fs::remove(hwmon / "hwmon0/temp1_input");
    write(hwmon / "hwmon0/temp1_input", "52000\n");
    EXPECT_EQ(s.read(Channel::CpuTemp), 52);
    EXPECT_EQ(backend.reopened, 1);
    EXPECT_EQ(opened, 0);

    // The folder changed: compared and the chips found anew, without a wait.
    fs::create_directories(hwmon / "hwmon1");
    EXPECT_EQ(s.read(Channel::CpuTemp), 52);
    EXPECT_EQ(looked, 2) << "compared, then taken anew with the chips";
    EXPECT_EQ(opened, 1);

    // Where nothing is told (sysfs), the folder is still compared once a minute.
    looked = 0;
    for (int poll = 0; poll < 12; ++poll) {
        now += 5;
        (void)s.read(Channel::CpuTemp);
    }
    EXPECT_EQ(looked, 1);
}

TEST_F(PollTest, TheFileSourceReadsItsFileOnlyWhenItChanged) {
    const fs::path f = dir_ / "readings";
    write(f, "cpu_fan = 1180\ncpu_temp = 48\nin4 = 12096\n");
    // A file written within the last second is read at every poll: a second
    // write in the same clock tick would leave its stamp unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    FileSource s(f.string());
    auto poll = [&] {
        for (int c = 0; c < kChannelCount; ++c) (void)s.read(static_cast<Channel>(c));
        for (int c = 0; c < 3; ++c) (void)s.fanDrive(static_cast<Channel>(c));
        (void)s.channelMask();
    };
    poll();
    EXPECT_EQ(readCallsOf([&] {
                  for (int i = 0; i < 5; ++i) poll();
              }),
              0);
    EXPECT_EQ(s.read(Channel::CpuTemp), 48);

    // Rewritten by rename, the same size: a new file.
    write(dir_ / "readings.new", "cpu_fan = 1180\ncpu_temp = 51\nin4 = 12096\n");
    fs::rename(dir_ / "readings.new", f);
    EXPECT_EQ(s.read(Channel::CpuTemp), 51);
    EXPECT_EQ(s.read(Channel::CpuFan), 1180);
    // Written in place, twice within one clock tick: the second is seen too.
    write(f, "cpu_fan = 1180\ncpu_temp = 52\nin4 = 12096\n");
    EXPECT_EQ(s.read(Channel::CpuTemp), 52);
    write(f, "cpu_fan = 1180\ncpu_temp = 53\nin4 = 12096\n");
    EXPECT_EQ(s.read(Channel::CpuTemp), 53);
    fs::remove(f);
    EXPECT_EQ(s.read(Channel::CpuTemp), 0);
    EXPECT_EQ(s.channelMask(), 0u);
}

}  // namespace
}  // namespace zorv::hwmon
