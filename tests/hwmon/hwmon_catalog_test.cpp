// The catalogue of the sensors beyond the twelve: the default and junk rules
// of one sensor, the names, the text, and the reads by index through the
// hwmon source (failures, chips that go and come back).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "Catalog.h"
#include "HwmonCatalog.h"
#include "FakeBackend.h"
#include "HwmonSource.h"

namespace zorv::hwmon {
namespace {

// Tests, with GoogleTest, how one sensor's facts become a catalogue entry and how HwmonSource
// lists and reads the sensors outside the twelve. The parameterised Rule suite feeds each Case to
// catalogEntry as a SensorFacts and checks its watch, threshold, name, id and a fragment of its
// why. Free tests cover buildCatalog naming, deviceOf, catalogText, catalogNumber and
// readingInThousandths. The HwmonCatalog tests build a FakeBackend desktop and hand it to
// HwmonSource, either directly or through Reopening. They then read by catalogue index with
// readSensorsInto. With Reopening, each test queues the next backend in next, moves now forward
// and checks opened to count new detections.
constexpr std::optional<double> kNone = std::nullopt;

// One row of the Rule suite: the SensorFacts inputs first, then the expected catalogue fields.
// limits is brace-initialised in the order min, max, crit, emergency. The fan rows give three
// values, so {0.0, kNone, kNone} sets only min to 0, and {} leaves every limit at its default.
struct Case {
    const char* what;
    const char* prefix;
    const char* feature;
    const char* label;
    Limits limits;
    std::optional<double> reading;
    // The value of the fan's drive, or kNone when the sensor has none; the fan rows expect a drive
    // of 0 to mean stopped by its drive.
    std::optional<int> drive;
    // what the catalogue says
    const char* watch;
    const char* threshold;  // "" for none
    const char* why;        // a part of it
    const char* name;
};

// Lets GoogleTest name a failing parameter by its what text instead of printing the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// A worked example from the cases: coretemp with crit 100 expects threshold 95, five below, and
// k10temp with no limits expects 97. amdgpu's crit 100 is kept as it is, and its crit of 0 falls
// through to the emergency 115.
class Rule : public testing::TestWithParam<Case> {};

// The chip is the prefix plus -pci-0300, so every case's id must come out as, for example,
// amdgpu-pci-0300/temp1.
TEST_P(Rule, GivesTheDefaultWatchNameAndWhy) {
    const Case& c = GetParam();
    SensorFacts s;
    s.chip = std::string(c.prefix) + "-pci-0300";
    s.prefix = c.prefix;
    s.feature = c.feature;
    s.label = c.label;
    s.limits = c.limits;
    s.reading = c.reading;
    s.drive = c.drive;
    const CatalogEntry e = catalogEntry(s);
    EXPECT_EQ(e.watch, c.watch);
    EXPECT_EQ(e.threshold, c.threshold);
    // why is only searched for the case's fragment, so the rest of its wording may change without
    // failing the test; on a miss, the full why is printed.
    EXPECT_NE(e.why.find(c.why), std::string::npos) << e.why;
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.id, s.chip + "/" + c.feature);
}

// Limits: min, max, crit, emergency.
INSTANTIATE_TEST_SUITE_P(
    Catalog, Rule,
    testing::Values(
        // GPUs warn at their driver's crit, else its emergency; nothing subtracted.
        Case{"GPU edge crit", "amdgpu", "temp1", "edge", {kNone, kNone, 100.0, 105.0}, 41.0, kNone, "watch", "100",
             "crit 100 C from amdgpu", "GPU edge"},
        Case{"GPU crit 0, emergency", "amdgpu", "temp2", "junction", {kNone, kNone, 0.0, 115.0}, 43.0, kNone, "watch",
             "115", "emergency 115 C", "GPU junction"},
        Case{"GPU placeholder crit", "amdgpu", "temp3", "mem", {kNone, kNone, 65261.85, kNone}, 44.0, kNone, "show", "",
             "sets no limit", "GPU mem"},
        // Drives: their max is their warning temperature.
        Case{"NVMe max", "nvme", "temp1", "Composite", {-273.15, 84.85, 84.85, kNone}, 38.85, kNone, "watch", "84.85",
             "max 84.85 C from the drive", "NVMe drive"},
        Case{"NVMe missing thresholds", "nvme", "temp1", "Composite", {-273.15, 65261.85, 65261.85, kNone}, 36.85, kNone,
             "show", "", "65261.85 C: the drive sets no limit", "NVMe drive"},
        Case{"NVMe second sensor", "nvme", "temp2", "Sensor 1", {-273.15, 65261.85, kNone, kNone}, 38.85, kNone, "show",
             "", "65261.85 C", "NVMe drive Sensor 1"},
        Case{"drivetemp max", "drivetemp", "temp1", "temp1", {0.0, 60.0, 70.0, kNone}, 35.0, kNone, "watch", "60",
             "max 60 C from the drive", "SATA drive"},
        // Processors: 5 C below a crit; k10temp has none.
        Case{"coretemp crit 100", "coretemp", "temp2", "Core 0", {kNone, 100.0, 100.0, kNone}, 47.0, kNone, "watch",
             "95", "crit 100 C from coretemp", "CPU Core 0"},
        Case{"k10temp without crit", "k10temp", "temp3", "Tccd1", {}, 46.25, kNone, "watch", "97", "k10temp has no limit",
             "CPU Tccd1"},
        // The board's inputs that are not connected, and limits that mean nothing.
        Case{"-62 C", "nct6798", "temp3", "AUXTIN0", {}, -62.0, kNone, "junk", "", "reads -62 C: not connected",
             "AUXTIN0"},
        Case{"127 C", "nct6798", "temp4", "AUXTIN1", {}, 127.0, kNone, "junk", "", "reads 127 C: not connected",
             "AUXTIN1"},
        Case{"-128 C", "nct6798", "temp6", "AUXTIN3", {}, -128.0, kNone, "junk", "", "reads -128 C", "AUXTIN3"},
        Case{"0/0", "nct6798", "temp2", "CPUTIN", {0.0, 0.0, 0.0, kNone}, 41.5, kNone, "show", "",
             "no limit from its driver", "CPUTIN"},
        Case{"crit -273.15", "nct6798", "temp5", "AUXTIN2", {kNone, kNone, -273.15, kNone}, 26.0, kNone, "show", "",
             "sets no limit", "AUXTIN2"},
        Case{"crit below any idle", "nct6798", "temp7", "SMBUSMASTER 0", {kNone, kNone, 30.0, kNone}, 48.0, kNone,
             "show", "", "no limit", "SMBUSMASTER 0"},
        Case{"crit past 150", "it8686", "temp5", "temp5", {kNone, kNone, 255.0, kNone}, 40.0, kNone, "show", "",
             "no limit", "temp5"},
        Case{"ACPI zone crit", "acpitz", "temp2", "temp2", {kNone, kNone, 128.0, kNone}, 29.8, kNone, "watch", "128",
             "crit 128 C from acpitz", "ACPI zone 2"},
        Case{"ACPI zone without crit", "acpitz", "temp1", "temp1", {kNone, kNone, 0.0, kNone}, 29.8, kNone, "show", "",
             "no limit", "ACPI zone"},
        Case{"battery temp", "BAT0", "temp1", "temp1", {}, 29.5, kNone, "show", "", "battery", "Battery temperature"},
        Case{"battery voltage", "BAT0", "in0", "in0", {}, 12.452, kNone, "show", "", "battery", "Battery voltage"},
        // Switches and other kinds are never watched.
        Case{"intrusion", "nct6798", "intrusion0", "intrusion0", {}, 1.0, kNone, "junk", "", "intrusion switch",
             "intrusion0"},
        Case{"beep", "nct6798", "beep_enable", "beep_enable", {}, 0.0, kNone, "junk", "", "beep switch", "beep_enable"},
        Case{"power", "amdgpu", "power1", "PPT", {}, 9.0, kNone, "junk", "", "power", "GPU PPT"},
        // Fans: turning or stopped by their drive, watched; a driven header reading 0 is empty.
        Case{"fan turning", "nct6798", "fan3", "fan3", {0.0, kNone, kNone}, 540.0, 77, "watch", "300", "driven by pwm3", "Fan 3"},
        Case{"fan turning, no drive", "thinkpad", "fan2", "fan2", {}, 1890.0, kNone, "watch", "300", "turns", "Fan 2"},
        Case{"fan stopped by its drive", "nct6798", "fan4", "fan4", {0.0, kNone, kNone}, 0.0, 0, "watch", "300", "stopped by its drive",
             "Fan 4"},
        Case{"driven header reading 0", "nct6798", "fan5", "fan5", {0.0, kNone, kNone}, 0.0, 153, "show", "", "no fan on the header",
             "Fan 5"},
        Case{"still fan without drive", "nct6798", "fan6", "fan6", {}, 0.0, kNone, "show", "", "has no drive", "Fan 6"},
        Case{"GPU fan at 0 while driven", "amdgpu", "fan1", "fan1", {}, 0.0, 90, "watch", "300", "driven by pwm1",
             "GPU fan"},
        Case{"fan min", "nct6775", "fan2", "CPU Fan", {450.0, kNone, kNone}, 880.0, 120, "watch", "450", "min 450 RPM", "CPU Fan"},
        Case{"fan min above its speed", "it8686", "fan1", "fan1", {2700.0, kNone, kNone}, 1150.0, kNone, "watch", "300", "turns",
             "Fan 1"},
        Case{"fan 65535", "it8686", "fan2", "fan2", {}, 65535.0, kNone, "junk", "", "not connected", "Fan 2"},
        // Voltages: only a band around the reading.
        Case{"volt band", "nct6798", "in0", "in0", {0.9, 1.3, kNone}, 0.984, kNone, "watch", "0.90..1.30", "min 0.9 V",
             "in0"},
        Case{"volt 0/0", "nct6798", "in1", "in1", {0.0, 0.0, kNone}, 1.008, kNone, "show", "", "no limit", "in1"},
        Case{"volt min above max", "it8686", "in0", "in0", {3.06, 2.01, kNone}, 1.392, kNone, "show", "", "no band", "in0"},
        Case{"volt band not around it", "nct6798", "in4", "in4", {0.9, 1.3, kNone}, 1.5, kNone, "show", "", "no band", "in4"},
        Case{"GPU voltage", "amdgpu", "in0", "vddgfx", {}, 0.806, kNone, "show", "", "no limit", "GPU vddgfx"}));

// The entries keep the input order. The second nvme chip gets 2 inserted after NVMe drive, with
// the sensor label still appended. A user label replaces the generated name, so the third nvme
// chip is named Boot SSD and is not numbered.
TEST(Catalog, TheUsersLabelNamesTheSensorAndASecondDriveIsNumbered) {
    // Fills only the identity fields; limits, reading and drive stay at their defaults, so only
    // naming and device are under test.
    auto facts = [](const char* chip, const char* prefix, const char* feature, const char* label, bool user = false) {
        SensorFacts s;
        s.chip = chip;
        s.prefix = prefix;
        s.feature = feature;
        s.label = label;
        s.userLabel = user;
        return s;
    };
    const auto entries = buildCatalog({
        facts("amdgpu-pci-0300", "amdgpu", "temp1", "edge"),
        facts("nvme-pci-0100", "nvme", "temp1", "Composite"),
        facts("nvme-pci-0100", "nvme", "temp2", "Sensor 1"),
        facts("nvme-pci-0200", "nvme", "temp1", "Composite"),
        facts("nvme-pci-0200", "nvme", "temp2", "Sensor 1"),
        facts("nvme-pci-0300", "nvme", "temp1", "Boot SSD", true),
        facts("nct6798-isa-0290", "nct6798", "fan3", "Pump", true),
    });
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GPU edge", "NVMe drive", "NVMe drive Sensor 1", "NVMe drive 2",
                                               "NVMe drive 2 Sensor 1", "Boot SSD", "Pump"}));
    EXPECT_EQ(entries[1].device, "drive");
    // Device follows the driver prefix, not the label: the user-labelled Pump on nct6798 is still
    // board.
    EXPECT_EQ(entries[6].device, "board");
}

// deviceOf maps a driver prefix to a device class. Both BAT0 and hidpp_battery_0 give battery, and
// an unlisted driver such as iwlwifi_1 gives other.
TEST(Catalog, DevicesByDriver) {
    const std::pair<const char*, const char*> cases[] = {
        {"amdgpu", "gpu"},    {"nvme", "drive"},      {"drivetemp", "drive"}, {"k10temp", "cpu"},
        {"coretemp", "cpu"},  {"zenpower", "cpu"},    {"acpitz", "board"},    {"BAT0", "battery"},
        {"nct6798", "board"}, {"it8686", "board"},    {"thinkpad", "board"},  {"dell_smm", "board"},
        {"iwlwifi_1", "other"}, {"hidpp_battery_0", "battery"}};
    for (const auto& [prefix, device] : cases) EXPECT_EQ(deviceOf(prefix), device) << prefix;
}

TEST(Catalog, TextHasOneLinePerSensorWithSafeFieldsAndAPointAsDecimal) {
    // Brace order is id, kind, device, name, label, limits text, threshold, watch, why; the second
    // entry's name holds a tab and a newline on purpose.
    const std::vector<CatalogEntry> entries = {
        {"amdgpu-pci-0300/temp1", "temp", "gpu", "GPU edge", "edge", "crit=100", "100", "watch", "crit 100 C"},
        {"nct6798-isa-0290/fan3", "fan", "board", "My\tfan\nthree", "", "", "", "show", "x"},
    };
    // Each line starts with sensor and the index, and the reading goes between label and limits.
    // Tab and newline in a name become spaces, and empty fields print as -. The temp reading 41.0
    // prints as 41.000, while the fan's 812.4 prints as a whole 812.
    EXPECT_EQ(catalogText(entries, {41.0, 812.4}),
              "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t41.000\tcrit=100\t100\twatch\tcrit 100 C\n"
              "sensor\t1\tnct6798-isa-0290/fan3\tfan\tboard\tMy fan three\t-\t812\t-\t-\tshow\tx\n");
    // Only one reading is passed for two entries; the check looks only at the first line, where
    // the missing reading prints as -.
    EXPECT_NE(catalogText(entries, {std::nullopt}).find("\tedge\t-\tcrit=100"), std::string::npos);
    // catalogNumber rounds to the given decimals and drops trailing zeros, so 100.0 gives 100. A
    // value that rounds to zero prints 0, never -0.
    EXPECT_EQ(catalogNumber(84.85, 2), "84.85");
    EXPECT_EQ(catalogNumber(100.0, 2), "100");
    EXPECT_EQ(catalogNumber(-0.001, 2), "0");
}

// Scales by 1000 into int32, so 41.5 C gives 41500. kNoReading comes back for values the kind
// cannot hold: temp -128, 127, 255 and 200, fan 65535, in 150, other 1e12, or no value at all. A
// fan at 0 is a real 0, and -5.25 C is a valid -5250.
TEST(Catalog, ReadingsInThousandthsFailOnValuesNoSensorHas) {
    const struct {
        const char* kind;
        std::optional<double> value;
        std::int32_t want;
    } cases[] = {
        {"temp", 41.5, 41500},         {"temp", -128.0, kNoReading}, {"temp", 127.0, kNoReading},
        {"temp", 255.0, kNoReading},   {"temp", 200.0, kNoReading},  {"temp", -5.25, -5250},
        {"fan", 1080.0, 1080000},      {"fan", 65535.0, kNoReading}, {"fan", 0.0, 0},
        {"in", 0.984, 984},            {"in", 12.452, 12452},        {"in", 150.0, kNoReading},
        {"other", 9.0, 9000},          {"other", 1e12, kNoReading},  {"temp", std::nullopt, kNoReading},
    };
    // value_or(-1) only keeps the failure message printable for the nullopt row.
    for (const auto& c : cases)
        EXPECT_EQ(readingInThousandths(c.kind, c.value), c.want) << c.kind << " " << c.value.value_or(-1);
}

// A desktop of today: the board chip and processor the twelve read, a card and a drive beside them.
std::unique_ptr<FakeBackend> desktop(double edge = 41.0) {
    auto b = std::make_unique<FakeBackend>();
    // Stores each value under chip/feature, the key the fake answers reads by. It does so before
    // moving chip into chipList, because the loop still needs chip.name.
    auto add = [&](ChipInfo chip, std::map<std::string, double> values) {
        for (const auto& [f, v] : values) b->values[chip.name + "/" + f] = v;
        b->chipList.push_back(std::move(chip));
    };
    // ChipInfo is name, prefix and a list of features; each feature is a name and a label, with
    // limits as an optional third member.
    add({"k10temp-pci-00c3", "k10temp", {{"temp1", "Tctl"}, {"temp3", "Tccd1"}}}, {{"temp1", 48.0}, {"temp3", 46.0}});
    add({"nct6798-isa-0290", "nct6798",
         {{"fan1", "fan1"}, {"fan2", "fan2"}, {"temp1", "SYSTIN"}, {"temp3", "AUXTIN0"}}},
        {{"fan1", 760}, {"fan2", 1080}, {"temp1", 34.0}, {"temp3", -62.0}});
    // edge sets only the card's reading, so the reopening tests can tell a fresh read from an old
    // one.
    add({"amdgpu-pci-0300", "amdgpu", {{"temp1", "edge", {kNone, kNone, 100.0, 105.0}}}}, {{"temp1", edge}});
    add({"nvme-pci-0100", "nvme", {{"temp1", "Composite", {-273.15, 84.85, 84.85, kNone}}}}, {{"temp1", 38.85}});
    return b;
}

// Keeps the catalogue's order, so the tests compare the exact listing sequence.
std::vector<std::string> ids(Source& s) {
    std::vector<std::string> out;
    for (const auto& e : s.catalog()) out.push_back(e.id);
    return out;
}

// k10temp temp1 and nct6798 fan1, fan2 and temp1 are left out, being read by the twelve. The rest
// are sorted by chip name, so amdgpu comes first though it was added third. The -62 C AUXTIN0 is
// still listed, marked junk.
TEST(HwmonCatalog, ListsEveryFeatureButTheTwelvesInTheOrderOfTheChipsNames) {
    HwmonSource s(desktop(), Config{});
    EXPECT_EQ(ids(s), (std::vector<std::string>{"amdgpu-pci-0300/temp1", "k10temp-pci-00c3/temp3",
                                                "nct6798-isa-0290/temp3", "nvme-pci-0100/temp1"}));
    EXPECT_EQ(s.catalog()[0].watch, "watch");
    EXPECT_EQ(s.catalog()[2].watch, "junk");
}

// Twelve features that the twelve read leave nothing for the catalogue.
TEST(HwmonCatalog, TheLm78BoardHasNothingBeyondItsTwelve) {
    auto b = std::make_unique<FakeBackend>();
    ChipInfo lm78{"lm78-isa-0290", "lm78", {}};
    for (const char* f : {"fan1", "fan2", "fan3", "temp1", "in0", "in1", "in2", "in3", "in4", "in5", "in6", "vid"}) {
        lm78.features.push_back({f, f});
        b->values[std::string("lm78-isa-0290/") + f] = 1.0;
    }
    b->chipList.push_back(lm78);
    HwmonSource s(std::move(b), Config{});
    EXPECT_TRUE(s.catalog().empty());
}

TEST(HwmonCatalog, ReadSensorsReadsManyInOneCallAndSaysWhichFailed) {
    auto board = desktop();
    FakeBackend& fake = *board;
    HwmonSource s(std::move(board), Config{});
    ASSERT_EQ(s.catalog().size(), 4u);
    const int before = fake.reads;
    // By the sorted catalogue, 0 is the card, 3 the drive, 2 the -62 C AUXTIN0 and 1 k10temp
    // temp3; -1 and 4 are out of range.
    const std::int32_t wanted[] = {0, 3, 2, -1, 4, 1};
    std::int32_t values[6] = {};
    // The result counts failed slots: AUXTIN0, -1 and 4. Each failed slot is set to kNoReading,
    // and the others get thousandths.
    EXPECT_EQ(readSensorsInto(s, wanted, 6, values), 3);
    EXPECT_EQ(values[0], 41000);
    EXPECT_EQ(values[1], 38850);
    EXPECT_EQ(values[2], kNoReading) << "-62 C is no reading";
    EXPECT_EQ(values[3], kNoReading) << "no such index";
    EXPECT_EQ(values[4], kNoReading) << "no such index";
    EXPECT_EQ(values[5], 46000);
    // Out-of-range indices cost no backend read, so four real sensors make exactly four reads.
    EXPECT_EQ(fake.reads - before, 4) << "one read per sensor that is there";

    // 127 C is a value readingInThousandths refuses, so the stuck card fails while the drive's new
    // 86.85 reads.
    fake.values["amdgpu-pci-0300/temp1"] = 127.0;  // stuck
    fake.values["nvme-pci-0100/temp1"] = 86.85;
    // A count of 2 reads only the first two indices, 0 and 3.
    EXPECT_EQ(readSensorsInto(s, wanted, 2, values), 1);
    EXPECT_EQ(values[0], kNoReading);
    EXPECT_EQ(values[1], 86850);
}

TEST(HwmonCatalog, AChipGoneFailsItsSensorsAndIsReadAgainWhenBackUnderItsName) {
    Reopening machine;
    machine.signature = "a";
    // Built through Reopening, so the later backends come from machine.next.
    HwmonSource s = machine.source(desktop());
    ASSERT_EQ(s.catalog().size(), 4u);
    const std::int32_t wanted[] = {0, 3};
    std::int32_t values[2] = {};
    ASSERT_EQ(readSensorsInto(s, wanted, 2, values), 0);

    // The card's driver unloads; the drive reads on.
    auto without = desktop();
    // Position 2 in chipList is the amdgpu chip, in insertion order; its value is dropped as well.
    without->chipList.erase(without->chipList.begin() + 2);
    without->values.erase("amdgpu-pci-0300/temp1");
    machine.next.push_back(std::move(without));
    machine.signature = "b";
    machine.now += 2;
    EXPECT_EQ(readSensorsInto(s, wanted, 2, values), 1);
    EXPECT_EQ(values[0], kNoReading);
    EXPECT_EQ(values[1], 38850);
    // One new detection found the card gone; only index 0 failed, and the drive kept its 38850.
    EXPECT_EQ(machine.opened, 1);

    // Back, numbered anew and hot: the same index reads the same sensor.
    auto back = desktop(104.0);
    // Reversing chipList changes the order in which the chips are found. Index 0 must still read
    // amdgpu, now at 104 C, which readingInThousandths accepts.
    std::reverse(back->chipList.begin(), back->chipList.end());
    machine.next.push_back(std::move(back));
    machine.signature = "c";
    machine.now += 2;
    EXPECT_EQ(readSensorsInto(s, wanted, 2, values), 0);
    EXPECT_EQ(values[0], 104000);
    // The re-detection does not rebuild the catalogue, so its ids and indices stay as first
    // listed.
    EXPECT_EQ(s.catalog().size(), 4u) << "the catalogue stays as it was";
    EXPECT_EQ(s.catalog()[0].id, "amdgpu-pci-0300/temp1");
}

// A card asleep answers no reading while its chip stays: that costs no new
// detection, which a chip whose folder went does.
TEST(HwmonCatalog, ASensorThatFailsAloneCostsNoNewDetection) {
    // The process id keeps the folder unique between concurrent runs; it becomes the card chip's
    // path.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zorv-catalog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Reopening machine;
    machine.signature = "a";
    auto board = desktop();
    FakeBackend& fake = *board;
    // chipList[2] is the card; giving it a path that exists on disk ties the chip's presence to
    // that folder.
    fake.chipList[2].path = folder.string();  // the card's
    HwmonSource s = machine.source(std::move(board));
    ASSERT_EQ(s.catalog()[0].id, "amdgpu-pci-0300/temp1");
    // nullopt makes the card's read fail while its chip and folder remain.
    fake.values["amdgpu-pci-0300/temp1"] = std::nullopt;
    const std::int32_t wanted[] = {0};
    std::int32_t value = 0;
    // Three failing reads, two units of now apart, each count one failure.
    for (int i = 0; i < 3; ++i) {
        machine.now += 2;
        EXPECT_EQ(readSensorsInto(s, wanted, 1, &value), 1);
    }
    // Failures on a chip whose folder is still there brought no new detection.
    EXPECT_EQ(machine.opened, 0);
    // With the folder gone, the next read opens the queued backend and reads the card at 45 C.
    std::filesystem::remove(folder);
    machine.next.push_back(desktop(45.0));
    machine.now += 2;
    EXPECT_EQ(readSensorsInto(s, wanted, 1, &value), 0);
    EXPECT_EQ(value, 45000);
    EXPECT_EQ(machine.opened, 1);
}

// catalogDrive gives nothing for index 0, a temperature, and nothing for indices outside the
// catalogue in either direction.
TEST(HwmonCatalog, ADriveIsOnlyForFansOfTheCatalogue) {
    HwmonSource s(desktop(), Config{});
    EXPECT_FALSE(s.catalogDrive(0)) << "a temperature";
    EXPECT_FALSE(s.catalogDrive(99));
    EXPECT_FALSE(s.catalogDrive(-1));
}

}  // namespace
}  // namespace zorv::hwmon
