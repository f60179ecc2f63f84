/*
 * Unit tests for HwmonSource, driven by a FakeBackend whose values map is keyed "chip/feature" and
 * can be edited between reads, so that a test changes what a chip answers and then checks what
 * read, readFailures, watchTrouble, targets, defaults and listing report. Board builders set up
 * the chips and values, and each test starts from a fresh board. Reopening gives a test a clock
 * (now), a folder signature and a queue of next backends, and counts in opened how often the
 * source asks for a new one. With these, a test can move time forward and bring about a
 * redetection. The LibSensors tests load the real library by name and check a missing library, the
 * one-session limit, and a fatal error inside a death-test child.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>

#include "FakeBackend.h"
#include "HwmonSource.h"

namespace zorv::hwmon {
namespace {

// Switches and flags of a chip are no voltages, whatever letters they begin with.
TEST(FeatureKind, OnlyMeasuringFeaturesHaveAChannelsKind) {
    // Each pair is a feature name and the kind featureKind must return. A prefix without trailing
    // digits ("in"), letters after the digits ("temp1x") or a prefix other than fan, temp and in
    // ("power1", "intrusion0") all answer "other".
    const std::pair<const char*, const char*> cases[] = {
        {"fan1", "fan"},         {"fan12", "fan"},         {"temp3", "temp"},      {"in0", "in"},
        {"in14", "in"},          {"intrusion0", "other"},  {"beep_enable", "other"}, {"cpu0_vid", "other"},
        {"in", "other"},         {"power1", "other"},      {"temp1x", "other"},   {"fanspeed", "other"}};
    for (const auto& [feature, kind] : cases) EXPECT_STREQ(featureKind(feature), kind) << feature;
}

// Every measuring lm78 feature is present, so all twelve channels read. The lm75's temp1, labelled
// CPU, is what CpuTemp reads (45), while the lm78's temp1 reads on MbTemp (33).
std::unique_ptr<FakeBackend> lm78Board() {
    auto b = std::make_unique<FakeBackend>();
    // The feature list starts empty and the loop fills it, with each label equal to its feature
    // name.
    ChipInfo lm78{"lm78-isa-0290", "lm78", {}};
    const std::pair<const char*, double> features[] = {
        {"fan1", 4560}, {"fan2", 3300}, {"fan3", 2400}, {"temp1", 33.0}, {"temp2", 60.0}, {"in0", 1.999},
        {"in1", 2.0},   {"in2", 3.31},  {"in3", 5.02},  {"in4", 12.16},  {"in5", -11.9}, {"in6", -5.04}};
    for (auto& [f, v] : features) {
        lm78.features.push_back({f, f});
        // Temperatures are given in degrees and voltages in volts; read answers voltages in
        // millivolts, so 12.16 becomes 12160.
        b->values[std::string("lm78-isa-0290/") + f] = v;
    }
    b->chipList.push_back(lm78);
    b->chipList.push_back({"lm75-i2c-0-48", "lm75", {{"temp1", "CPU"}}});
    b->values["lm75-i2c-0-48/temp1"] = 45.4;
    return b;
}

// Channels are read in enum order, so an index in the result is the channel number.
std::vector<int> readAll(Source& s) {
    std::vector<int> v;
    for (int i = 0; i < kChannelCount; ++i) v.push_back(s.read(static_cast<Channel>(i)));
    return v;
}

TEST(HwmonSource, ReadsTheTwelveChannelsInExportUnits) {
    HwmonSource s(lm78Board(), Config{});
    // Fans keep their RPM, temperatures become whole degrees (45.4 gives 45) and volts become
    // millivolts (-11.9 gives -11900). The mask 0xFFF has all twelve channel bits set.
    EXPECT_EQ(readAll(s), (std::vector<int>{4560, 3300, 2400, 45, 33, 1999, 2000, 3310, 5020, 12160, -11900, -5040}));
    EXPECT_EQ(s.channelMask(), 0xFFFu);
}

TEST(HwmonSource, AFailedReadAnswersZeroAndTheNextCallTriesAgain) {
    auto board = lm78Board();
    FakeBackend& fake = *board;
    HwmonSource s(std::move(board), Config{});
    EXPECT_EQ(s.read(Channel::CpuFan), 4560);
    // A nullopt value makes the fake's read of that feature fail.
    fake.values["lm78-isa-0290/fan1"] = std::nullopt;
    EXPECT_EQ(s.read(Channel::CpuFan), 0);
    EXPECT_EQ(s.read(Channel::PowerFan), 3300) << "one failing feature leaves the others alone";
    fake.values["lm78-isa-0290/fan1"] = 4380;
    EXPECT_EQ(s.read(Channel::CpuFan), 4380);
}

TEST(HwmonSource, AFailedReadIsSaidAndClearsWithTheNextGoodOne) {
    auto board = lm78Board();
    FakeBackend& fake = *board;
    HwmonSource s(std::move(board), Config{});
    (void)s.read(Channel::CpuFan);
    EXPECT_EQ(s.readFailures(), 0u);
    fake.values["lm78-isa-0290/fan1"] = std::nullopt;
    (void)s.read(Channel::CpuFan);
    (void)s.read(Channel::PowerFan);
    // readFailures holds one bit per channel number. CpuFan is bit 0, and PowerFan read well, so
    // only that bit is set.
    EXPECT_EQ(s.readFailures(), 1u << 0);
    fake.values["lm78-isa-0290/fan1"] = 4380;
    (void)s.read(Channel::CpuFan);
    EXPECT_EQ(s.readFailures(), 0u);
}

TEST(HwmonSource, AChipThatFailsIsFoundAgainAndReadByName) {
    // machine.source builds the HwmonSource around Reopening's clock, signature and backend queue.
    Reopening machine;
    auto first = lm78Board();
    FakeBackend& gone = *first;
    HwmonSource s = machine.source(std::move(first));
    EXPECT_EQ(s.read(Channel::CpuTemp), 45);

    // The chip goes (a driver unloaded): the read fails and the chips are looked for again.
    for (auto& [k, v] : gone.values) v = std::nullopt;
    machine.now += 5;
    // CpuTemp is channel 3, so its failure sets bit 3. This first failing read already asks for a
    // new backend (opened becomes 1).
    EXPECT_EQ(s.read(Channel::CpuTemp), 0);
    EXPECT_EQ(s.readFailures(), 1u << 3);
    EXPECT_EQ(machine.opened, 1);
    // Within a second nothing is scanned again, however many channels fail.
    for (int i = 0; i < kChannelCount; ++i) (void)s.read(static_cast<Channel>(i));
    // All twelve channels fail within the same second (mask 0xFFF), yet opened stays at 1: a
    // rescan happens at most once a second.
    EXPECT_EQ(machine.opened, 1);
    EXPECT_EQ(s.readFailures(), 0xFFFu);

    // It comes back: the next failing read after a second finds it.
    auto back = lm78Board();
    back->values["lm75-i2c-0-48/temp1"] = 47.0;
    machine.next.push_back(std::move(back));
    // 1.5 s have passed since the last scan, so the next failing read rescans and takes the queued
    // board, whose lm75 answers 47.
    machine.now += 1.5;
    EXPECT_EQ(s.read(Channel::CpuTemp), 47);
    EXPECT_EQ(machine.opened, 2);
    EXPECT_EQ(s.read(Channel::CpuFan), 4560);
    EXPECT_EQ(s.readFailures() & ((1u << 0) | (1u << 3)), 0u);
    // Two redetections: one when the chips went and one when they came back.
    EXPECT_EQ(s.redetections(), 2);
}

TEST(HwmonSource, AChangeInTheHwmonFolderIsFollowedBeforeTheNextRead) {
    Reopening machine;
    HwmonSource s = machine.source(lm78Board());
    EXPECT_EQ(s.read(Channel::MbTemp), 33);
    // Renumbered (resume): the old handles would read the other chip's files.
    auto renumbered = lm78Board();
    renumbered->values["lm78-isa-0290/temp1"] = 35.0;
    std::reverse(renumbered->chipList.begin(), renumbered->chipList.end());
    machine.next.push_back(std::move(renumbered));
    // The changed signature marks the hwmon folder as changed. The queued board lists the lm75
    // first and gives the lm78's temp1 the value 35.
    machine.signature = "hwmon0 -> b\nhwmon1 -> a\n";
    machine.now += 0.5;
    // At 0.5 s the folder has not been compared yet, so the old handles still answer 33. At 1.1 s
    // the comparison runs and the renumbered board is read.
    EXPECT_EQ(s.read(Channel::MbTemp), 33) << "the folder is looked at once a second";
    machine.now += 0.6;
    EXPECT_EQ(s.read(Channel::MbTemp), 35);
    EXPECT_EQ(machine.opened, 1);
    // Two seconds later the signature still equals the last one taken, so no backend is opened.
    machine.now += 2;
    EXPECT_EQ(s.read(Channel::MbTemp), 35);
    EXPECT_EQ(machine.opened, 1) << "an unchanged folder costs no new detection";
}

TEST(HwmonSource, EveryCallAsksTheChipAgain) {
    auto board = lm78Board();
    FakeBackend& fake = *board;
    HwmonSource s(std::move(board), Config{});
    // fake.reads counts backend reads. Two calls cost two reads, so no value is cached between
    // calls.
    const int before = fake.reads;
    (void)s.read(Channel::MbTemp);
    (void)s.read(Channel::MbTemp);
    EXPECT_EQ(fake.reads - before, 2);
    fake.values["lm78-isa-0290/temp1"] = 51.0;
    EXPECT_EQ(s.read(Channel::MbTemp), 51);
}

TEST(HwmonSource, ZorvConfMapOverridesAndAFeatureWithoutInputReadsZero) {
    auto board = lm78Board();
    // intrusion0 is listed on the chip but has no value key. Mapped to in1, it reads 0, clears
    // In1's bit in channelMask and yields the single map note naming in1.
    board->chipList[0].features.push_back({"intrusion0", "intrusion0"});  // listed, no value
    // The lines show an exact chip name, a glob ("lm78-*") and a non-measuring feature taking the
    // place of the default map.
    const Config conf{"zorv.conf", parseKeyValues("cpu_fan = lm78-isa-0290/fan3\n"
                                                  "cpu_temp = lm78-*/temp2\n"
                                                  "in1 = lm78-isa-0290/intrusion0\n")};
    HwmonSource s(std::move(board), conf);
    EXPECT_EQ(s.read(Channel::CpuFan), 2400);
    EXPECT_EQ(s.read(Channel::CpuTemp), 60);
    EXPECT_EQ(s.read(Channel::In1), 0);
    EXPECT_EQ(s.channelMask(), 0xFFFu & ~(1u << static_cast<int>(Channel::In1)));
    const auto& notes = s.map().notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("in1"), std::string::npos) << notes[0];
}

TEST(HwmonSource, ListingShowsEveryFeatureAndTheMapInForce) {
    // "none" shows as "-" in the listing. The map lines pad each channel name to one width before
    // "=", and "12.160" is in4's value printed with three decimals.
    HwmonSource s(lm78Board(), Config{"/etc/zorv.conf", parseKeyValues("power_fan = none\n")});
    const std::string text = s.listing(Config{"/etc/zorv.conf", {}});
    for (const char* expected : {"lm78-isa-0290", "lm75-i2c-0-48", "CPU", "12.160", "/etc/zorv.conf",
                                 "cpu_fan      = lm78-isa-0290/fan1", "power_fan    = -"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in:\n" << text;
}

// A desktop of today: an nct6798 whose fan minimum is the BIOS's 1997
// value, coretemp, and a drive the user maps by hand.
std::unique_ptr<FakeBackend> todaysDesktop() {
    // The triples are the limits the listing quotes. On fan1, 600 shows as "min 600 RPM"; on
    // coretemp, 100 shows as "crit 100 C". The nct6798's temp1 and in3 carry zeros.
    auto b = std::make_unique<FakeBackend>();
    b->chipList.push_back({"nct6798-isa-0290",
                           "nct6798",
                           {{"fan1", "fan1", {600.0, {}, {}}},
                            {"fan2", "fan2", {2700.0, {}, {}}},
                            {"temp1", "SYSTIN", {{}, 0.0, {}}},
                            {"in3", "in3", {0.0, 0.0, {}}}}});
    b->chipList.push_back({"coretemp-isa-0000", "coretemp", {{"temp1", "Package id 0", {{}, 80.0, 100.0}}}});
    b->chipList.push_back({"nvme-pci-0100", "nvme", {{"temp1", "Composite", {{}, 81.85, 84.85}}}});
    for (auto [f, v] : {std::pair{"nct6798-isa-0290/fan1", 700.0}, {"nct6798-isa-0290/fan2", 850.0},
                        {"nct6798-isa-0290/temp1", 31.0}, {"nct6798-isa-0290/in3", 3.344},
                        {"coretemp-isa-0000/temp1", 41.0}, {"nvme-pci-0100/temp1", 38.85}})
        b->values[f] = v;
    return b;
}

TEST(HwmonSource, DefaultsComeFromTheMappedFeaturesAndTheFansSpeedAtStart) {
    HwmonSource s(todaysDesktop(), Config{});
    const ChannelDefaults d = s.defaults();
    // CpuFan's chip minimum of 2700 RPM is above the 850 RPM its fan turns now. The chip's value
    // is therefore dropped, and the Today origin gives 300 with that reason. ChassisFan's min 600
    // is kept as a Chip default.
    EXPECT_EQ(d[0], (ChannelDefault{DefaultOrigin::Today, 300, 0, "min 2700 RPM is above the fan's speed"}));
    EXPECT_EQ(d[2], (ChannelDefault{DefaultOrigin::Chip, 600, 0, "min 600 RPM"}));
    // crit 100 C gives an upper bound of 95. SYSTIN's max of 0 on MbTemp falls back to the Today
    // origin with an upper bound of 75.
    EXPECT_EQ(d[3], (ChannelDefault{DefaultOrigin::Chip, 0, 95, "crit 100 C"}));
    EXPECT_EQ(d[4].origin, DefaultOrigin::Today);
    EXPECT_EQ(d[4].upper, 75);
    // in3 carries 0 and 0, which make no band, so In2 keeps the system default, listed as 2.9..3.9
    // V.
    EXPECT_EQ(d[7].origin, DefaultOrigin::System) << "0/0 is no band";
    EXPECT_EQ(d[1], ChannelDefault{}) << "absent";

    const std::string text = s.listing(Config{});
    for (const char* line : {"  cpu_fan      default 300 RPM (today's default: min 2700 RPM is above the fan's speed)",
                             "  cpu_temp     default 95 C (chip limit: crit 100 C)", "  power_fan    absent",
                             "  in2          default 2.9..3.9 V (system default"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in:\n" << text;
}

TEST(HwmonSource, AChannelMappedByHandGetsTheLimitsOfItsFeature) {
    // A hand-mapped channel takes the limits of the feature it names. The nvme's crit 84.85 gives
    // CpuTemp an upper bound of 80; coretemp's max 80 gives MbTemp 80.
    const Config conf{"zorv.conf", parseKeyValues("cpu_temp = nvme-pci-0100/temp1\nmb_temp = coretemp-*/temp1\n")};
    HwmonSource s(todaysDesktop(), conf);
    const ChannelDefaults d = s.defaults();
    EXPECT_EQ(d[3], (ChannelDefault{DefaultOrigin::Chip, 0, 80, "crit 84.85 C"}));
    EXPECT_EQ(d[4], (ChannelDefault{DefaultOrigin::Chip, 0, 80, "max 80 C"}));
}

TEST(HwmonSource, TheLm78BoardKeepsTheSystemsDefaults) {
    HwmonSource s(lm78Board(), Config{});
    // No feature of the lm78 board carries limits, so every channel keeps the System origin.
    for (const auto& d : s.defaults()) EXPECT_EQ(d.origin, DefaultOrigin::System) << d.why;
}

TEST(LibSensors, WithoutTheLibraryEveryChannelReadsZero) {
    // A library name that does not load still yields a backend, with a note and no chips. Every
    // channel then reads 0.
    auto backend = openLibSensors("libzorv-test-no-such-sensors.so.0", "");
    ASSERT_FALSE(backend->notes().empty());
    EXPECT_NE(backend->notes()[0].find("could not be loaded"), std::string::npos);
    HwmonSource s(std::move(backend), Config{});
    EXPECT_EQ(readAll(s), std::vector<int>(kChannelCount, 0));
}

TEST(LibSensors, OneSessionAtATime) {
    auto first = openLibSensors(kLibSensors, "");
    // The first session is still alive, so the second gets no chips and a note that names another
    // session.
    auto second = openLibSensors(kLibSensors, "");
    EXPECT_TRUE(second->chips().empty());
    ASSERT_FALSE(second->notes().empty());
    EXPECT_NE(second->notes().back().find("another"), std::string::npos);
}

using FatalHandler = void (*)(const char*, const char*);

// handler points at a copy of the library's fatal-error hook. Calling it with a message does what
// the library would do on running out of memory.
void callFatal(void* handler) { (*static_cast<FatalHandler*>(handler))("sensors_test", "out of memory"); }

TEST(LibSensorsDeathTest, AFatalErrorReturnsToTheCallerInsteadOfEndingTheProcess) {
    // The body runs in a child process. Exit 3 means the hook symbol was not found, 4 means the
    // wrong outcome and 0 means success. The guarded fatal call must report that it did not
    // complete; after that, even an empty guarded call is refused and backend->read(0) gives no
    // value.
    EXPECT_EXIT(
        {
            auto backend = openLibSensors(kLibSensors, "");
            void* lib = dlopen(kLibSensors, RTLD_NOW | RTLD_NOLOAD);
            auto* slot = lib ? static_cast<FatalHandler*>(dlsym(lib, "sensors_fatal_error")) : nullptr;
            if (!slot) std::_Exit(3);
            FatalHandler handler = *slot;
            const bool completed = runGuarded(&callFatal, &handler);
            // Once libsensors hit a fatal error nothing calls it again.
            const bool stopped = !runGuarded([](void*) {}, nullptr) && !backend->read(0);
            std::_Exit(!completed && stopped ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}


// ---- Channels not watched as meant ------------------------------------------

// A desktop of today: a Nuvoton board chip naming CPUTIN and the processor's
// own k10temp.
std::unique_ptr<FakeBackend> zenDesktop(double tctl = 47.0) {
    // k10temp's Tctl is what CpuTemp reads. The nct6798's CPUTIN (38) also describes the CPU, but
    // it must never stand in for Tctl.
    auto b = std::make_unique<FakeBackend>();
    b->chipList.push_back({"k10temp-pci-00c3", "k10temp", {{"temp1", "Tctl"}}});
    b->values["k10temp-pci-00c3/temp1"] = tctl;
    b->chipList.push_back({"nct6798-isa-0290", "nct6798",
                           {{"fan1", "fan1"}, {"fan2", "fan2"}, {"temp1", "SYSTIN"}, {"temp2", "CPUTIN"}}});
    b->values["nct6798-isa-0290/fan1"] = 820;
    b->values["nct6798-isa-0290/fan2"] = 1150;
    b->values["nct6798-isa-0290/temp1"] = 31.0;
    b->values["nct6798-isa-0290/temp2"] = 38.0;
    return b;
}

// The same desktop, with the k10temp chip and its value removed.
std::unique_ptr<FakeBackend> withoutK10temp() {
    auto b = zenDesktop();
    b->chipList.erase(b->chipList.begin());
    b->values.erase("k10temp-pci-00c3/temp1");
    return b;
}

// The processor's driver goes: the CPU reads nothing rather than the board's
// CPUTIN, and reads its own sensor again when the driver is back.
TEST(HwmonSource, AChannelStaysWithItsSensorWhenTheDriverGoes) {
    Reopening machine;
    HwmonSource s = machine.source(zenDesktop());
    ASSERT_EQ(s.read(Channel::CpuTemp), 47);
    machine.next.push_back(withoutK10temp());
    // The new signature brings about a rescan two seconds later, onto the board without k10temp.
    machine.signature = "hwmon1 -> b\n";
    machine.now += 2;
    EXPECT_EQ(s.read(Channel::CpuTemp), 0);
    EXPECT_EQ(s.readFailures() & (1u << 3), 1u << 3) << "no reading, not CPUTIN's 38";
    EXPECT_EQ(s.read(Channel::MbTemp), 31) << "the board's own sensors read on";
    // targets keeps CpuTemp on the k10temp feature it read before, as "chip/feature". The channel
    // fails instead of moving to CPUTIN.
    EXPECT_EQ(s.targets()[3], "k10temp-pci-00c3/temp1");

    machine.next.push_back(zenDesktop(49.0));
    // k10temp is back under the same name, so CpuTemp reads it again (49) and every failure bit
    // clears.
    machine.signature = "hwmon0 -> a\nhwmon1 -> b\n";
    machine.now += 2;
    EXPECT_EQ(s.read(Channel::CpuTemp), 49);
    EXPECT_EQ(s.readFailures(), 0u);
}

// Values no sensor of the kind can have are failed reads, each with its why;
// a plausible value clears both.
TEST(HwmonSource, AValueStuckAtAnErrorCodeIsNoReading) {
    // Each case is a feature, its channel, an impossible value and the why that watchTrouble must
    // show for that channel.
    const struct {
        const char* key;
        Channel channel;
        double value;
        const char* why;
    } cases[] = {
        {"k10temp-pci-00c3/temp1", Channel::CpuTemp, -128.0, "stuck at -128 C"},
        {"k10temp-pci-00c3/temp1", Channel::CpuTemp, 127.0, "stuck at 127 C"},
        {"nct6798-isa-0290/temp1", Channel::MbTemp, 255.0, "stuck at 255 C"},
        {"nct6798-isa-0290/temp1", Channel::MbTemp, -62.0, "reads -62 C, no sensor measures so"},
        {"nct6798-isa-0290/fan2", Channel::CpuFan, 65535.0, "stuck at 65535 RPM"},
    };
    // Each case gets a fresh board and source, so no failure bit or note carries over from the
    // case before.
    for (const auto& c : cases) {
        auto board = zenDesktop();
        FakeBackend& fake = *board;
        HwmonSource s(std::move(board), Config{});
        fake.values[c.key] = c.value;
        EXPECT_EQ(s.read(c.channel), 0) << c.why;
        EXPECT_EQ(s.readFailures(), 1u << static_cast<int>(c.channel)) << c.why;
        EXPECT_EQ(s.watchTrouble()[static_cast<std::size_t>(c.channel)], c.why);
        fake.values[c.key] = 50.0;
        EXPECT_EQ(s.read(c.channel), 50) << c.why;
        EXPECT_EQ(s.readFailures(), 0u) << c.why;
        EXPECT_EQ(s.watchTrouble()[static_cast<std::size_t>(c.channel)], "") << c.why;
    }
}

// On this board the same -128 read through the lm75 counts as a reading: no failure bit and no
// trouble note.
TEST(HwmonSource, TheLm78BoardTakesItsValuesAsTheyAlwaysCame) {
    auto board = lm78Board();
    FakeBackend& fake = *board;
    HwmonSource s(std::move(board), Config{});
    fake.values["lm75-i2c-0-48/temp1"] = -128.0;
    EXPECT_EQ(s.read(Channel::CpuTemp), -128);
    EXPECT_EQ(s.readFailures(), 0u);
    EXPECT_EQ(s.watchTrouble(), ChannelNotes{});
}

// The trouble notes quote this path as "zorv.conf".
Config configWith(std::vector<std::pair<std::string, std::string>> entries) {
    Config c;
    c.path = "/tmp/zorv.conf";
    c.entries = std::move(entries);
    return c;
}

TEST(HwmonSource, AMapLineThatNamesNothingIsSaidAndAtStartLeavesTheChannelUnread) {
    // The line names temp7, which k10temp lacks. At start there is no earlier target, so CpuTemp's
    // bit is cleared and its note says why; MbTemp has no note.
    HwmonSource s(zenDesktop(), configWith({{"cpu_temp", "k10temp-pci-00c3/temp7"}}));
    EXPECT_EQ(s.channelMask() & (1u << 3), 0u);
    EXPECT_EQ(s.watchTrouble()[3], "zorv.conf names k10temp-pci-00c3/temp7, not there");
    EXPECT_EQ(s.watchTrouble()[4], "");
}

TEST(HwmonSource, AnEditThatNamesNothingKeepsTheSensorTheChannelRead) {
    HwmonSource before(zenDesktop(), Config{});
    const ChannelNotes targets = before.targets();
    ASSERT_EQ(targets[3], "k10temp-pci-00c3/temp1");
    HwmonSource after(zenDesktop(), configWith({{"cpu_temp", "k10temp-pci-00c3/temp7"}}));
    // keepTargets hands over the targets the previous source read. Where the new map line names
    // nothing that exists, CpuTemp stays on k10temp's temp1, and the note gains the target it is
    // still reading.
    after.keepTargets(targets);
    EXPECT_EQ(after.channelMask() & (1u << 3), 1u << 3);
    EXPECT_EQ(after.read(Channel::CpuTemp), 47);
    EXPECT_EQ(after.watchTrouble()[3],
              "zorv.conf names k10temp-pci-00c3/temp7, not there; still reading k10temp-pci-00c3/temp1");
    // A line that names a sensor is the user's choice: nothing to keep, nothing to say.
    HwmonSource chosen(zenDesktop(), configWith({{"cpu_temp", "nct6798-isa-0290/temp2"}}));
    chosen.keepTargets(targets);
    EXPECT_EQ(chosen.read(Channel::CpuTemp), 38);
    EXPECT_EQ(chosen.watchTrouble()[3], "");
}

// An LM78 read without lm78.conf: the pins' voltages. The four scaled rails
// answer them as failed reads and say why; the others read on.
TEST(HwmonSource, AnLm78WithoutComputeLinesReadsNoScaledRail) {
    // The four rails are given as raw pin voltages, the values an lm78 reports when no compute
    // lines scale them.
    auto board = lm78Board();
    for (auto [f, v] : {std::pair{"in3", 2.976}, {"in4", 3.158}, {"in5", 3.451}, {"in6", 3.322}})
        board->values[std::string("lm78-isa-0290/") + f] = v;
    HwmonSource s(std::move(board), Config{});
    // The pin voltage as it always came, flagged as no reading.
    const std::pair<Channel, int> pins[] = {{Channel::In3, 2976}, {Channel::In4, 3158}, {Channel::In5, 3451}, {Channel::In6, 3322}};
    for (auto [c, mv] : pins) {
        EXPECT_EQ(s.read(c), mv);
        EXPECT_EQ(s.watchTrouble()[static_cast<std::size_t>(c)], kNoComputeLines);
    }
    // Bits 8 to 11 are In3 to In6. Each still answers its pin millivolts but counts as a failed
    // read with the kNoComputeLines note.
    EXPECT_EQ(s.readFailures(), 0xFu << 8);
    EXPECT_EQ(s.read(Channel::In2), 3310);
    EXPECT_EQ(s.read(Channel::CpuTemp), 45);
    EXPECT_EQ(s.watchTrouble()[static_cast<std::size_t>(Channel::In2)], "");

    // With its compute lines every rail reads, as it always did.
    HwmonSource scaled(lm78Board(), Config{});
    // With lm78Board's own scaled values, In5 reads -11900 and no channel has a trouble note.
    EXPECT_EQ(scaled.read(Channel::In5), -11900);
    EXPECT_EQ(scaled.watchTrouble(), ChannelNotes{});
}

TEST(HwmonSource, TheLibsensorsConfigurationIsWatchedForChanges) {
    const std::string path = ::testing::TempDir() + "zorv-sensors-signature.conf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The signature of the empty file is taken before the file is rewritten with a chip line.
    const std::string before = sensorsConfigSignature(path);
    f = std::fopen(path.c_str(), "w");
    std::fputs("chip \"lm78-*\"\n", f);
    std::fclose(f);
    EXPECT_NE(sensorsConfigSignature(path), before);
    std::remove(path.c_str());
    // Once the file is removed, the signature is empty.
    EXPECT_EQ(sensorsConfigSignature(path), "");
}

}  // namespace
}  // namespace zorv::hwmon
