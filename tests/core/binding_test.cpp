/*
 * Checks how the sensor and CPU-data ports bind their functions from shared libraries in a given
 * folder. When a library or a needed function is missing, the port shows one information prompt
 * naming the library file and the function, calls the fatal handler with kMissingLibraryStatus,
 * and answers with 0 or an empty text. Optional functions that are absent give defaults and raise
 * nothing. Fatal records statuses in place of ending the process. ZORV_SOURCE chooses where the
 * built library takes its readings, so tests set it before building a port and unset it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Fakes.h"
#include "ExtraSensors.h"
#include "LibraryBinding.h"
#include "Texts.h"

#ifndef STANDIN_DIR
#error "STANDIN_DIR must name the folder of the partial stand-in library"
#endif
#ifndef ZORV_LIB_DIR
#error "ZORV_LIB_DIR must name the folder of the built libzorv.so"
#endif

namespace velmon {
namespace {

// The handler's lambda captures this, so a Fatal must outlive every port given its handler; each
// test declares the Fatal before the port for that reason.
struct Fatal {
    std::vector<int> statuses;
    FatalHandler handler() {
        return [this](int s) { statuses.push_back(s); };
    }
};

// The folder sits under the temporary directory and is named by process id, so concurrent runs get
// separate folders. create_directories does nothing if the folder already exists. No library is
// ever put there, so binding from it fails.
std::string emptyDir() {
    const auto d = std::filesystem::temp_directory_path() / ("velmon-nolibs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

// A read whose library cannot be found returns 0 once the handler returns. The text call
// afterwards must still end the buffer at its first byte, which the 'x' fill would otherwise show.
TEST(Binding, MissingSensorLibraryNamesLibraryAndFunction) {
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), emptyDir());
    EXPECT_EQ(port.read(SensorChannel::CpuTemp), 0);
    ASSERT_EQ(prompter.infos.size(), 1U);
    EXPECT_EQ(prompter.infos[0].first, "Velmora");
    EXPECT_NE(prompter.infos[0].second.find("libzorv.so"), std::string::npos);
    EXPECT_NE(prompter.infos[0].second.find("GetCPUTemperature"), std::string::npos);
    EXPECT_EQ(fatal.statuses, std::vector<int>{kMissingLibraryStatus});
    EXPECT_NE(kMissingLibraryStatus, 0);
    TextBuffer buf;
    buf.fill('x');
    port.text(DmiText::MBProduct, buf);
    EXPECT_EQ(trimAtNull(buf.data(), buf.size()), "");
}

// An unknown source is not a binding failure: sourceError returns the library's explanation while
// the prompter and the fatal handler stay untouched. The variable is unset right after the call so
// later tests in the process start without it.
TEST(Binding, UnknownSourceOfTheSensorLibraryIsReported) {
    ::setenv("ZORV_SOURCE", "bogus", 1);
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), ZORV_LIB_DIR);
    const std::string why = port.sourceError();
    ::unsetenv("ZORV_SOURCE");
    EXPECT_EQ(why, "Unknown sensor source \"bogus\" (from ZORV_SOURCE). The sources are: sim, sim:FILE, file:FILE, hwmon.");
    EXPECT_TRUE(prompter.infos.empty());
    EXPECT_TRUE(fatal.statuses.empty());
}

// The CPU-data port reports its own library file and function the same way and returns 0.
TEST(Binding, MissingCpuDataLibrary) {
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvAhdCpuDataPort port(prompter, fatal.handler(), emptyDir());
    EXPECT_EQ(port.writeCpuInfoIntoRegistry(), 0);
    ASSERT_EQ(prompter.infos.size(), 1U);
    EXPECT_NE(prompter.infos[0].second.find("libzorvahd.so"), std::string::npos);
    EXPECT_NE(prompter.infos[0].second.find("WriteCPUInfoIntoRegistry"), std::string::npos);
    EXPECT_EQ(fatal.statuses.size(), 1U);
}

// A library with most functions binds them as they are called. The reads, the clock and the texts
// answer without a prompt, and a long manufacturer text comes back as 79 'M's. The one missing
// function, for In6, is reported only when In6 is first read.
TEST(Binding, StandInLibraryMissingOneFunction) {
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), STANDIN_DIR);
    EXPECT_EQ(port.read(SensorChannel::CpuTemp), 42);
    EXPECT_EQ(port.read(SensorChannel::ChassisFan), 3300);
    EXPECT_EQ(port.read(SensorChannel::In5), -12000);
    EXPECT_EQ(port.mbClock(), 100);
    TextBuffer buf{};
    port.text(DmiText::MBProduct, buf);
    EXPECT_EQ(trimAtNull(buf.data(), buf.size()), "Stand-in Board");
    port.text(DmiText::CPUName, buf);
    EXPECT_EQ(trimAtNull(buf.data(), buf.size()), "Stand-in CPU");
    port.text(DmiText::MBManufacturer, buf);
    EXPECT_EQ(trimAtNull(buf.data(), buf.size()), std::string(79, 'M'));
    EXPECT_TRUE(prompter.infos.empty());
    EXPECT_TRUE(fatal.statuses.empty());
    // Without GetSourceError the library is taken at its readings, as before.
    EXPECT_EQ(port.sourceError(), "");
    EXPECT_TRUE(prompter.infos.empty());
    EXPECT_TRUE(fatal.statuses.empty());

    EXPECT_EQ(port.read(SensorChannel::In6), 0);
    ASSERT_EQ(prompter.infos.size(), 1U);
    EXPECT_NE(prompter.infos[0].second.find("libzorv.so"), std::string::npos);
    EXPECT_NE(prompter.infos[0].second.find("GetVoltIN6"), std::string::npos);
    EXPECT_EQ(fatal.statuses, std::vector<int>{kMissingLibraryStatus});
}

// Runs only when VELMON_STAGE_DIR names a folder. With the simulated source, every channel from 0
// to kChannelCount - 1 must read with no prompt and no fatal status.
TEST(Binding, StagedLibrariesBind) {
    const char* stage = std::getenv("VELMON_STAGE_DIR");
    if (stage == nullptr) GTEST_SKIP() << "no stage folder";
    ::setenv("ZORV_SOURCE", "sim", 1);
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), stage);
    for (int c = 0; c < kChannelCount; ++c) port.read(static_cast<SensorChannel>(c));
    EXPECT_TRUE(prompter.infos.empty());
    EXPECT_TRUE(fatal.statuses.empty());
}

}  // namespace
}  // namespace velmon

namespace velmon {
namespace {

// GetFanDrive and GetMachineKind are optional: a library without them knows
// no drive and is the board; the built library answers for its source.
TEST(Binding, FanDriveAndMachineKindAreOptional) {
    {
        test::FakePrompter prompter;
        Fatal fatal;
        ZorvSensorPort port(prompter, fatal.handler(), STANDIN_DIR);
        EXPECT_EQ(port.fanDrive(0), std::nullopt);
        EXPECT_FALSE(port.todaysMachine());
        // Without GetSimulated, the port reports no simulation either, again with no prompt.
        EXPECT_FALSE(port.simulated()) << "without GetSimulated every source is a machine";
        EXPECT_TRUE(prompter.infos.empty());
        EXPECT_TRUE(fatal.statuses.empty());
    }
    // The readings file holds one key = value per line: the machine kind, the CPU fan's speed and
    // drive, and a chassis fan speed with no drive line.
    const auto readings = std::filesystem::path(emptyDir()) / "drive-readings";
    std::ofstream(readings) << "machine = today\ncpu_fan = 0\ncpu_fan_drive = 0\nchassis_fan = 700\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), ZORV_LIB_DIR);
    // Only fan 0 has a drive line, so fan 2 has no drive, and 3, past the three fans, gives none
    // either.
    EXPECT_EQ(port.fanDrive(0), 0);
    EXPECT_EQ(port.fanDrive(2), std::nullopt);
    EXPECT_EQ(port.fanDrive(3), std::nullopt);
    EXPECT_TRUE(port.todaysMachine());
    EXPECT_FALSE(port.simulated());
    ::unsetenv("ZORV_SOURCE");
    std::filesystem::remove(readings);
}

}  // namespace
}  // namespace velmon

namespace velmon {
namespace {

// GetSensorCatalog, ReadSensors and GetSensorDrive are optional; bound, the
// catalogue comes whole, one call reads every sensor asked for and a failed
// index is no reading.
TEST(Binding, SensorCatalogAndReadsAreOptionalAndBound) {
    {
        // Without the catalogue functions, readSensors still fills one INT32_MIN per index and
        // returns 2. The return counts entries left with no reading: 1 below, for index 7 alone,
        // and 0 for an empty request.
        test::FakePrompter prompter;
        Fatal fatal;
        ZorvSensorPort port(prompter, fatal.handler(), STANDIN_DIR);
        EXPECT_EQ(port.sensorCatalog(), std::nullopt);
        std::vector<std::int32_t> values;
        EXPECT_EQ(port.readSensors({0, 1}, values), 2);
        EXPECT_EQ(values, (std::vector<std::int32_t>{INT32_MIN, INT32_MIN}));
        EXPECT_EQ(port.sensorDrive(0), std::nullopt);
        EXPECT_TRUE(prompter.infos.empty());
        EXPECT_TRUE(fatal.statuses.empty());
    }
    test::FakePrompter prompter;
    Fatal fatal;
    ZorvSensorPort port(prompter, fatal.handler(), STANDIN_MASKED_DIR);
    const auto catalog = port.sensorCatalog();
    ASSERT_TRUE(catalog.has_value());
    const Catalog parsed = parseCatalog(*catalog);
    ASSERT_EQ(parsed.entries.size(), 2U);
    EXPECT_EQ(parsed.entries[0].id, "nvme-pci-0100/temp1");
    EXPECT_EQ(parsed.entries[1].name, "Fan 2");
    std::vector<std::int32_t> values;
    // Values come back in the order asked for. Index 1 reads 0, index 0 reads 41900, and 7, past
    // the two catalogue entries, is INT32_MIN.
    EXPECT_EQ(port.readSensors({1, 0, 7}, values), 1);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 41900, INT32_MIN}));
    EXPECT_EQ(port.readSensors({}, values), 0);
    EXPECT_TRUE(values.empty());
    // Only index 1 has a drive; index 0 has none, and a negative index gives none rather than
    // failing.
    EXPECT_EQ(port.sensorDrive(1), 0);
    EXPECT_EQ(port.sensorDrive(0), std::nullopt);
    EXPECT_EQ(port.sensorDrive(-3), std::nullopt);
    EXPECT_TRUE(prompter.infos.empty());
    EXPECT_TRUE(fatal.statuses.empty());
}

}  // namespace
}  // namespace velmon
