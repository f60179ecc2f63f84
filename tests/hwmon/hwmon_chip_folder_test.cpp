// Chips that libsensors names alike get names of their own, the same on
// every start; a chip's folder gives its device, its number and its inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HwmonChipFolder.h"

namespace zorv::hwmon {
namespace {

namespace fs = std::filesystem;

// One chip as the naming test hands it over; only these three values reach the naming.
struct Chip {
    const char* name;    // as libsensors names it
    const char* device;  // "" without a device link
    int hwmon;
};

// A naming scenario: chips in discovery order and the names expected after naming, in that same
// order.
struct NamingCase {
    const char* what;
    std::vector<Chip> chips;          // in the order libsensors found them
    std::vector<std::string> names;   // the names given, in that order
};

// Builds a ChipInfo per chip with the name, device and hwmon number and everything else empty.
// Runs nameAlikeChips on the vector in place and returns the names in input order, so each
// expected list lines up with its chips.
std::vector<std::string> named(const std::vector<Chip>& in) {
    std::vector<ChipInfo> chips;
    for (const Chip& c : in) chips.push_back({c.name, "", {}, "", c.device, c.hwmon});
    nameAlikeChips(chips);
    std::vector<std::string> out;
    for (const auto& c : chips) out.push_back(c.name);
    return out;
}

TEST(ChipNames, ChipsNamedAlikeGetNamesOfTheirOwn) {
    // Traced rules: with devices, the 0000:03:00.0 and PNP0C0B:00 chips keep the bare name
    // whatever the found order or number. The other gets "-" plus its device name with ':' and '.'
    // turned into '_'. Without devices, the lowest hwmon number keeps it (3), then "-2" (5) and
    // "-3" (8). A suffix another chip already holds is skipped, so hwmon2 becomes "-3".
    const NamingCase cases[] = {
        {"names of one chip each stay",
         {{"nct6798-isa-0290", "nct6775.656", 0}, {"k10temp-pci-00c3", "0000:00:18.3", 1}, {"iwlwifi_1-virtual-0", "", 5}},
         {"nct6798-isa-0290", "k10temp-pci-00c3", "iwlwifi_1-virtual-0"}},
        {"two ACPI fans: the second adds its device",
         {{"acpi_fan-isa-0000", "PNP0C0B:00", 6}, {"acpi_fan-isa-0000", "PNP0C0B:01", 7}},
         {"acpi_fan-isa-0000", "acpi_fan-isa-0000-PNP0C0B_01"}},
        {"found the other way round",
         {{"acpi_fan-isa-0000", "PNP0C0B:01", 7}, {"acpi_fan-isa-0000", "PNP0C0B:00", 6}},
         {"acpi_fan-isa-0000-PNP0C0B_01", "acpi_fan-isa-0000"}},
        {"numbered otherwise by the kernel",
         {{"acpi_fan-isa-0000", "PNP0C0B:01", 2}, {"acpi_fan-isa-0000", "PNP0C0B:00", 9}},
         {"acpi_fan-isa-0000-PNP0C0B_01", "acpi_fan-isa-0000"}},
        {"two graphics cards in two PCI domains",
         {{"amdgpu-pci-0300", "0000:03:00.0", 2}, {"amdgpu-pci-0300", "0001:03:00.0", 3}},
         {"amdgpu-pci-0300", "amdgpu-pci-0300-0001_03_00_0"}},
        {"three virtual chips: their place by number",
         {{"acpitz-virtual-0", "", 8}, {"acpitz-virtual-0", "", 3}, {"acpitz-virtual-0", "", 5}},
         {"acpitz-virtual-0-3", "acpitz-virtual-0", "acpitz-virtual-0-2"}},
        {"a name taken by another chip already",
         {{"x-virtual-0", "", 1}, {"x-virtual-0", "", 2}, {"x-virtual-0-2", "", 3}},
         {"x-virtual-0", "x-virtual-0-3", "x-virtual-0-2"}},
    };
    // The case's text is streamed into the failure message, so a broken rule names its scenario.
    for (const NamingCase& c : cases) EXPECT_EQ(named(c.chips), c.names) << c.what;
}

// A chip's folder as sysfs lays it out, in a folder of the test's own.
class ChipFolder : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder; a failed
    // ASSERT here stops the test before it runs.
    void SetUp() override {
        char pattern[] = "/tmp/chip-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    // Lays out devices/platform/<device>/hwmon/hwmonN and a class/hwmon/hwmonN link to it,
    // returning the link as sysfs callers would pass it. An empty device puts the folder under a
    // virtual thermal zone and gives it no device link.
    fs::path chip(const std::string& device, int n) {
        const fs::path dev = device.empty() ? root / "devices/virtual/thermal/thermal_zone0" : root / "devices/platform" / device;
        const fs::path hw = dev / "hwmon" / ("hwmon" + std::to_string(n));
        fs::create_directories(hw);
        // The relative target resolves from the hwmonN folder, so hwmonN/device points back at the
        // device folder two levels up.
        if (!device.empty()) fs::create_directory_symlink("../..", hw / "device");
        fs::create_directories(root / "class/hwmon");
        const fs::path link = root / "class/hwmon" / ("hwmon" + std::to_string(n));
        fs::create_directory_symlink(hw, link);
        return link;
    }
    // The temporary stream is flushed and closed at the end of the statement; a newline is added
    // after every value, as sysfs files end.
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text << "\n"; }
    fs::path root;
};

TEST_F(ChipFolder, TheDeviceAndTheNumberAreTheFolders) {
    const fs::path fan = chip("PNP0C0B:01", 7);
    EXPECT_EQ(deviceNameOf(fan.string()), "PNP0C0B:01");
    EXPECT_EQ(deviceNameOf((fan / "device").string()), "PNP0C0B:01") << "attributes in the device's folder";
    // A trailing slash must not turn the last path component empty.
    EXPECT_EQ(deviceNameOf(fan.string() + "/"), "PNP0C0B:01");
    EXPECT_EQ(hwmonNumberOf(fan.string()), 7);
    EXPECT_EQ(hwmonNumberOf((fan / "device").string()), 7);
    const fs::path zone = chip("", 12);
    EXPECT_EQ(deviceNameOf(zone.string()), "");
    EXPECT_EQ(hwmonNumberOf(zone.string()), 12);
    // Empty, a bare root, a missing number, a non-digit and a negative number all give -1.
    for (const char* odd : {"", "/", "/sys/class/hwmon/hwmon", "/sys/class/hwmon/hwmonx", "/sys/class/hwmon/hwmon-1"})
        EXPECT_EQ(hwmonNumberOf(odd), -1) << odd;
}

// fan10 must follow fan2, so numbers sort as numbers, not text. intrusion0_alarm, pwm1,
// tempx_input and fan3_target have no numbered _input file and are left out. Kinds come voltage,
// fan, temperature, power, energy, current, humidity.
TEST_F(ChipFolder, ItsInputsComeInLibsensorsOrderWithTheirUnitsLabelsAndLimits) {
    const fs::path c = chip("PNP0C0B:00", 3);
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"name", "acpi_fan"},        {"fan10_input", "900"},      {"fan2_input", "1900"},   {"fan2_label", "Rear\n"},
             {"fan2_min", "300"},         {"temp1_input", "41500"},    {"temp1_crit", "95000"},  {"temp1_max", "80000"},
             {"in0_input", "1200"},       {"in0_min", "1000"},         {"in0_max", "1400"},      {"power1_input", "1500000"},
             {"intrusion0_alarm", "0"},   {"pwm1", "128"},             {"tempx_input", "1"},     {"fan3_target", "5"},
             {"humidity1_input", "45000"}, {"curr1_input", "2500"},    {"energy1_input", "7000000"}})
        put(c / file, text);
    const auto inputs = folderInputs(c.string());
    std::vector<std::string> order;
    for (const auto& in : inputs) order.push_back(in.feature.name);
    EXPECT_EQ(order, (std::vector<std::string>{"in0", "fan2", "fan10", "temp1", "power1", "energy1", "curr1", "humidity1"}));
    ASSERT_EQ(inputs.size(), 8U);
    // Voltages are in millivolts: scale 1000, so in0_min 1000 reads as 1.0 and in0_max 1400 as
    // 1.4.
    EXPECT_EQ(inputs[0].scale, 1000);
    EXPECT_EQ(inputs[0].feature.limits.min, 1.0);
    EXPECT_EQ(inputs[0].feature.limits.max, 1.4);
    // The file holds "Rear\n\n" after put, so the label is trimmed of its newlines.
    EXPECT_EQ(inputs[1].feature.label, "Rear");
    EXPECT_EQ(inputs[1].feature.limits.min, 300);
    EXPECT_EQ(inputs[1].scale, 1);
    EXPECT_EQ(inputs[1].file, (c / "fan2_input").string());
    EXPECT_EQ(inputs[2].feature.label, "fan10") << "no label file: the feature's name";
    EXPECT_EQ(inputs[3].feature.limits.crit, 95.0);
    EXPECT_EQ(inputs[3].feature.limits.max, 80.0);
    EXPECT_FALSE(inputs[3].feature.limits.emergency);
    // Power is in microwatts, so power1's scale is 1e6.
    EXPECT_EQ(inputs[4].scale, 1e6);
    // A folder that does not exist yields no inputs rather than an error.
    EXPECT_TRUE(folderInputs((root / "nowhere").string()).empty());
}

}  // namespace
}  // namespace zorv::hwmon
