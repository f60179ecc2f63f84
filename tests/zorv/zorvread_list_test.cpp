// zorvread --list names the source in force and lists what that source has,
// not the hwmon map of a machine whose chips are not in use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell with stderr merged into stdout, and returns all of its
// output, or an empty string if popen fails. The exit status from pclose is discarded, so the
// tests rerun commands through std::system to check it.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class ZorvreadList : public ::testing::Test {
protected:
    // ZORV_TEST_LIB must name the built library; zorvread is expected in the same directory. A
    // failed ASSERT here ends the test before it runs.
    void SetUp() override {
        const char* lib = std::getenv("ZORV_TEST_LIB");
        ASSERT_NE(lib, nullptr);
        zorvread = (fs::path(lib).parent_path() / "zorvread").string();
        work = fs::temp_directory_path() / ("zorvread-list-" + std::to_string(::getpid()));
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }
    // No zorv.conf of the user's: the environment alone chooses.
    std::string list(const std::string& source) {
        // The variables prefix the command, so they apply only to that child process and leave
        // this process's environment alone.
        return run("XDG_CONFIG_HOME=" + work.string() + " ZORV_SOURCE=" + source + " " + zorvread + " --list");
    }
    std::string zorvread;
    fs::path work;
};

TEST_F(ZorvreadList, SimIsNamedWithItsTwelveChannels) {
    const std::string text = list("sim");
    // rfind with position 0 matches only at the very start, so the source line must be the
    // output's first.
    EXPECT_EQ(text.rfind("source in force: sim (from ZORV_SOURCE), a simulated LM78 board\n", 0), 0u) << text;
    for (const char* line : {"  cpu_fan      default 2800 RPM (system default)", "  in6          default -5.7..-4.3 V",
                             "cpu_temp   ", "in5        "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
    EXPECT_EQ(text.find("absent"), std::string::npos) << text;
    EXPECT_EQ(text.find("map in force"), std::string::npos) << text;
    EXPECT_EQ(text.find("no such sensor"), std::string::npos) << text;
}

TEST_F(ZorvreadList, FileSourceListsOnlyWhatTheFileNames) {
    const fs::path readings = work / "readings";
    std::ofstream(readings) << "cpu_fan = 0\nin0 = 1200\n";
    const std::string text = list("file:" + readings.string());
    EXPECT_NE(text.find("source in force: file:" + readings.string()), std::string::npos) << text;
    EXPECT_NE(text.find("  cpu_fan      default 2800 RPM"), std::string::npos) << text;
    // A channel the file does not set is listed as absent; the file sets cpu_fan to 0, and it
    // still counts as present.
    EXPECT_NE(text.find("  power_fan    absent"), std::string::npos) << text;
    EXPECT_NE(text.find("cpu_fan          0 RPM"), std::string::npos) << text;
    EXPECT_NE(text.find("in0           1200 mV"), std::string::npos) << text;
}

TEST_F(ZorvreadList, AnUnknownSourceIsNamedAndRefused) {
    const std::string text = list("bogus");
    EXPECT_NE(text.find("source in force: bogus"), std::string::npos) << text;
    EXPECT_NE(text.find("it cannot be used: Unknown sensor source"), std::string::npos) << text;
    // The refusal must also show in the exit status, not only in the text.
    EXPECT_NE(std::system(("XDG_CONFIG_HOME=" + work.string() + " ZORV_SOURCE=bogus " + zorvread +
                           " --list >/dev/null 2>&1")
                              .c_str()),
              0);
}

// zorvread --check says what Velmon would say is not watched, from zorv.conf
// as it stands, and ends non-zero when something names nothing.
TEST_F(ZorvreadList, CheckSaysWhatNamesNothingWithoutVelmon) {
    const fs::path readings = work / "readings", conf = work / "zorv/zorv.conf";
    std::ofstream(readings) << "cpu_temp = 47\nmb_temp = -128\n";
    fs::create_directories(conf.parent_path());
    const struct {
        std::string conf;
        int status;
        std::string said;
    } cases[] = {
        {"source = file:" + readings.string() + "\n", 1, "  mb_temp: stuck at -128 C\n"},
        {"source = hwmonn\n", 1, "names nothing that reads: Unknown sensor source \"hwmonn\" (from " + conf.string()},
        {"source = file:/nonexistent\n", 1, "names nothing that reads: The readings file /nonexistent"},
        {"source = sim\n", 0, "every line names a sensor that reads\n"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same zorv.conf under XDG_CONFIG_HOME; the command sets no
        // ZORV_SOURCE, so the file is what chooses the source.
        std::ofstream(conf) << c.conf;
        const std::string command = "XDG_CONFIG_HOME=" + work.string() + " " + zorvread + " --check";
        const std::string text = run(command);
        EXPECT_NE(text.find(c.said), std::string::npos) << c.conf << text;
        const int rc = std::system((command + " >/dev/null 2>&1").c_str());
        // A run ended by a signal maps to -1, which matches no expected status.
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status) << c.conf << text;
    }
}

// --catalog lists what GetSensorCatalog has: the scenario's GPU and drive,
// nothing for plain sim; --check still says the source reads.
TEST_F(ZorvreadList, CatalogListsTheSensorsBeyondTheTwelve) {
    const fs::path scenario = work / "extras.scenario";
    std::ofstream(scenario) << "0 gpu_edge = 104\n0 nvme = drift\n";
    const std::string env = "XDG_CONFIG_HOME=" + work.string() + " ZORV_SOURCE=sim:" + scenario.string() + " ";
    // The scenario scripts gpu_edge to 104 from second 0 and lets nvme drift, so both extras
    // appear with their thresholds.
    const std::string text = run(env + zorvread + " --catalog");
    for (const char* part : {"amdgpu-pci-0300/temp1", "GPU edge", "104.000", "watch", "crit 100 C from amdgpu",
                             "nvme-pci-0100/temp1", "NVMe drive", "84.85"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " not in:\n" << text;
    // Plain sim must print exactly this one line and nothing else.
    EXPECT_EQ(run("XDG_CONFIG_HOME=" + work.string() + " ZORV_SOURCE=sim " + zorvread + " --catalog"),
              "no sensors beyond the twelve channels\n");
    // The shell appends the exit status to the captured text, so one run checks both the message
    // and the status.
    const std::string check = run(env + zorvread + " --check; echo status $?");
    EXPECT_NE(check.find("every line names a sensor that reads"), std::string::npos) << check;
    EXPECT_NE(check.find("status 0"), std::string::npos) << check;
}

}  // namespace
