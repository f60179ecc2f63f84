// The sensors beyond the twelve: the catalogue as the library writes it, the
// user's choices by ID, and each channel judged by the rules of today.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "ExtraSensors.h"
#include "FakeViewAndSettings.h"

using namespace velmon;
using velmon::test::FakeSettings;

namespace {

// A desktop of today as the library lists it: a GPU, an NVMe drive, a fan
// with a drive, a fan without, junk and a rail of no known meaning.
constexpr const char* kDesktop =
    "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t55.0\tcrit=100,emergency=105\t100\twatch\tcrit 100 C from amdgpu\n"
    "sensor\t1\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85,crit=84.85\t84.85\twatch\tmax 84.85 C from the drive\n"
    "sensor\t2\tnvme-pci-0200/temp1\ttemp\tdrive\tNVMe drive 2\tComposite\t38.85\t-\t-\tshow\t65261.85 C: the drive sets no limit\n"
    "sensor\t3\tamdgpu-pci-0300/fan1\tfan\tgpu\tGPU fan\tfan1\t0\t-\t300\twatch\tdriven by pwm1\n"
    "sensor\t4\tnct6798-isa-0290/temp7\ttemp\tboard\tAUXTIN3\tAUXTIN3\t127.0\t-\t-\tjunk\treads 127 C: not connected\n"
    "sensor\t5\tnct6798-isa-0290/intrusion0\tother\tboard\tintrusion0\t-\t1\t-\t-\tjunk\tintrusion switch\n"
    "sensor\t6\tnct6798-isa-0290/in5\tin\tboard\tin5\t-\t1.02\tmin=0.9,max=1.3\t0.90..1.30\twatch\tband from the chip\n";

// Parses the catalogue text afresh on each call, so each Poll and each test works on a Catalog of
// its own.
Catalog desktop() { return parseCatalog(kDesktop); }

std::int32_t milli(double v) { return static_cast<std::int32_t>(v * 1000.0); }

// One Poll holds its own channels, settings and timing. Settings start empty, so after the
// constructor's load the library's advice alone decides which sensors are watched.
struct Poll {
    ExtraChannels extras;
    FakeSettings settings;
    // Starts from todaysTiming(). Tests change single fields before their first read, because
    // take() is handed the timing on every poll.
    AlarmTiming timing = todaysTiming();
    // Every fan gets this drive value, since the lambda given to take() ignores the channel it is
    // asked about.
    std::optional<int> gpuFanDrive = 0;

    // A test may store settings and call load again on the same extras, as the last test does.
    Poll() { extras.load(desktop(), settings); }
    // One poll of a kind where every due sensor reads value, or the given ones by channel.
    bool read(ExtraKind kind, std::map<int, double> byChannel, int elapsed = 5) {
        // Builds one value per due channel, in the order dueChannels gives. A NaN in byChannel
        // becomes kFailedRead. A channel not named reads its catalogue value, or 0 if it has none.
        // With channels 0 and 1 due, {{0, 104.0}} yields 104000 and then the drive's catalogue
        // reading.
        std::vector<std::int32_t> values;
        for (int c : extras.dueChannels(kind))
            values.push_back(byChannel.count(c) ? (std::isnan(byChannel[c]) ? kFailedRead : milli(byChannel[c]))
                                                : milli(extras.at(c).entry.value.value_or(0)));
        // In these tests take() returns true only on the poll where a warning begins: the GPU test
        // sees true at 104 °C and false at 98 °C while the warning still stands.
        return extras.take(kind, values, [this](std::int32_t) { return gpuFanDrive; }, timing, elapsed);
    }
};

// Writes (sensor, key, value) entries into settings, as an earlier session stored them.
void store(FakeSettings& settings, std::initializer_list<std::array<const char*, 3>> entries) {
    // Each triple is stored under extraKey(sensor, key), as load() later looks it up.
    for (const auto& [sensor, key, value] : entries) settings.values[extraKey(sensor, key)] = value;
}

// A poll that warns at the first read past a limit.
struct PromptPoll : Poll {
    // All three on-delays are set to zero, so a single read past a limit can warn, unless another
    // hold such as the implausible-sample check applies.
    PromptPoll() { timing.onDelay = {0, 0, 0}; }
};

}  // namespace

// Seven sensor lines give seven entries with none skipped. A "-" threshold column gives no
// byDefault, as for the second drive, and "0.90..1.30" gives a band with both ends.
TEST(ExtraCatalog, ReadsEveryFieldAndTheLibrarysAdvice) {
    const Catalog c = desktop();
    ASSERT_EQ(c.entries.size(), 7u);
    EXPECT_EQ(c.skipped, 0);
    const CatalogEntry& gpu = c.entries[0];
    EXPECT_EQ(gpu.id, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(gpu.kind, ExtraKind::Temp);
    EXPECT_EQ(gpu.device, ExtraDevice::Gpu);
    EXPECT_EQ(gpu.name, "GPU edge");
    ASSERT_TRUE(gpu.byDefault);
    EXPECT_FLOAT_EQ(gpu.byDefault->upper, 100.0F);
    EXPECT_EQ(gpu.advice, ExtraAdvice::Watch);
    EXPECT_EQ(c.entries[2].advice, ExtraAdvice::Show);
    EXPECT_FALSE(c.entries[2].byDefault);
    EXPECT_EQ(c.entries[4].advice, ExtraAdvice::Junk);
    ASSERT_TRUE(c.entries[6].byDefault);
    EXPECT_FLOAT_EQ(c.entries[6].byDefault->lower, 0.9F);
    EXPECT_FLOAT_EQ(c.entries[6].byDefault->upper, 1.3F);
}

TEST(ExtraCatalog, ABadLineCostsOnlyItself) {
    const std::string good = "sensor\t0\tk10temp-pci-00c3/temp1\ttemp\tcpu\tCPU Tctl\tTctl\t48\t-\t97\twatch\tx\n";
    const struct {
        const char* line;
        const char* why;
    } bad[] = {
        {"sensor\t1\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\twatch\n", "a field missing"},
        {"sensor\t1\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\twatch\ty\textra\n", "a field too many"},
        {"sensor\tone\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\twatch\ty\n", "an index that is no number"},
        {"sensor\t0\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\twatch\ty\n", "an index taken"},
        {"sensor\t1\tk10temp-pci-00c3/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\twatch\ty\n", "an ID taken"},
        {"sensor\t1\tx/temp1\tpressure\tcpu\tn\tl\t1\t-\t97\twatch\ty\n", "a kind unknown"},
        {"sensor\t1\tx/temp1\ttemp\ttoaster\tn\tl\t1\t-\t97\twatch\ty\n", "a device unknown"},
        {"sensor\t1\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\t97\tmaybe\ty\n", "an advice unknown"},
        {"source\thwmon\treal\n", "another line of the library"},
    };
    // Each bad line follows the good one. The good entry must survive, and exactly one line must
    // be counted as skipped.
    for (const auto& b : bad) {
        const Catalog c = parseCatalog(good + b.line);
        EXPECT_EQ(c.entries.size(), 1u) << b.why;
        EXPECT_EQ(c.skipped, 1) << b.why;
    }
    // No line end at the end, and bytes past a NUL, are still within bounds.
    EXPECT_EQ(parseCatalog(good.substr(0, good.size() - 1)).entries.size(), 1u);
    // The view's explicit length keeps the NUL and the bytes after it in the input, so the parser
    // must stop at the given length and not at the NUL.
    EXPECT_EQ(parseCatalog(std::string_view("\0\t\n", 3)).entries.size(), 0u);
}

// Advice of watch is lowered to show when the threshold column does not parse, or when a band's
// lower end exceeds its upper.
TEST(ExtraCatalog, WatchWithoutAThresholdIsOnlyShown) {
    const Catalog c = parseCatalog("sensor\t0\tx/temp1\ttemp\tcpu\tn\tl\t1\t-\tnonsense\twatch\ty\n"
                                   "sensor\t1\tx/in1\tin\tboard\tn\tl\t1\t-\t1.3..0.9\twatch\ty\n");
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].advice, ExtraAdvice::Show);
    EXPECT_EQ(c.entries[1].advice, ExtraAdvice::Show) << "a band upside down is no band";
}

TEST(ExtraChannels, WatchesWhatTheLibraryAdvisesUntilTheUserChooses) {
    FakeSettings settings;
    // Stored choices are matched by sensor ID, not by index. The GPU's entry only renames it.
    store(settings, {{"nvme-pci-0100/temp1", "Watch", "False"},
                     {"nvme-pci-0200/temp1", "Threshold", "70"},
                     {"nvme-pci-0200/temp1", "Watch", "True"},
                     {"amdgpu-pci-0300/temp1", "Name", "Graphics card"}});
    ExtraChannels extras;
    extras.load(desktop(), settings);
    EXPECT_TRUE(extras.at(0).state.watched);
    EXPECT_EQ(extras.at(0).name(), "Graphics card");
    EXPECT_FALSE(extras.at(1).state.watched) << "the user's choice over the library's";
    EXPECT_TRUE(extras.at(2).state.watched) << "a threshold of the user's own makes it watchable";
    EXPECT_FALSE(extras.at(4).state.watched) << "junk is never watched by default";
    EXPECT_FALSE(extras.at(5).state.watched);
    // Channel 1 is dropped by the user's False and channel 4 as junk. Channel 2 joins through its
    // stored threshold of 70.
    EXPECT_EQ(extras.due(ExtraKind::Temp), (std::vector<std::int32_t>{0, 2}));
}

TEST(ExtraChannels, ADamagedStoredChoiceIsSaidAndTheLibrarysHolds) {
    FakeSettings settings;
    // Each damaged value here produces a note: "hot", "perhaps", and a single number where a band
    // needs two. The library's default stays in each case, which makes three notes.
    store(settings, {{"amdgpu-pci-0300/temp1", "Threshold", "hot"},
                     {"amdgpu-pci-0300/temp1", "Watch", "perhaps"},
                     {"nct6798-isa-0290/in5", "Threshold", "1.5"}});
    ExtraChannels extras;
    extras.load(desktop(), settings);
    EXPECT_TRUE(extras.at(0).state.watched);
    EXPECT_FLOAT_EQ(extras.at(0).state.threshold->upper, 100.0F);
    EXPECT_FLOAT_EQ(extras.at(6).state.threshold->lower, 0.9F) << "a band needs both ends";
    EXPECT_EQ(settings.notes.size(), 3u);
}

// With a limit of 100 and a deadband of 3, 98 lies within the deadband and keeps the warning,
// while 96 lies below it and ends the warning.
TEST(ExtraChannels, AGpuPastItsLimitWarnsAfterTheOnDelayAndClearsPastTheDeadband) {
    PromptPoll p;
    p.timing.tempDeadband = 3;
    EXPECT_FALSE(p.read(ExtraKind::Temp, {{0, 55.0}}));
    EXPECT_FALSE(p.extras.anyAlarm());
    EXPECT_TRUE(p.read(ExtraKind::Temp, {{0, 104.0}}));
    EXPECT_EQ(p.extras.firstAlarm(), 0);
    EXPECT_FALSE(p.read(ExtraKind::Temp, {{0, 98.0}}));
    EXPECT_TRUE(p.extras.anyAlarm()) << "inside the deadband the warning stands";
    p.read(ExtraKind::Temp, {{0, 96.0}});
    EXPECT_FALSE(p.extras.anyAlarm());
}

// Reads come every 5 s. Drive 1 first passes its 84.85 limit on the second read, is still held 5 s
// later, and warns once 10 s have passed. Channel 0 keeps its catalogue value of 55 throughout.
TEST(ExtraChannels, OnDelayHoldsAShortExcursion) {
    Poll p;
    p.timing.onDelay = {0, 10, 0};
    p.read(ExtraKind::Temp, {{1, 41.0}});
    p.read(ExtraKind::Temp, {{1, 86.0}});
    EXPECT_FALSE(p.extras.anyAlarm());
    p.read(ExtraKind::Temp, {{1, 86.0}});
    EXPECT_FALSE(p.extras.anyAlarm());
    p.read(ExtraKind::Temp, {{1, 86.0}});
    EXPECT_TRUE(p.extras.anyAlarm()) << "lasting 10 s, it warns";
}

// A NaN stands for a failed read. It clears the reading but leaves the warning in place.
TEST(ExtraChannels, AFailedReadIsNoReadingAndNoVerdict) {
    PromptPoll p;
    p.read(ExtraKind::Temp, {{0, 104.0}});
    ASSERT_TRUE(p.extras.anyAlarm());
    p.read(ExtraKind::Temp, {{0, std::nan("")}});
    EXPECT_FALSE(p.extras.at(0).state.reading);
    EXPECT_TRUE(p.extras.anyAlarm()) << "a lost sensor does not clear its warning";
    EXPECT_EQ(extraValueText(p.extras.at(0)), "no reading");
}

// A first 140 after 55 is held: the reading stays 55 and nothing warns. A second 140 in a row is
// accepted.
TEST(ExtraChannels, OneImplausibleSampleIsHeld) {
    PromptPoll p;
    p.read(ExtraKind::Temp, {{0, 55.0}});
    p.read(ExtraKind::Temp, {{0, 140.0}});
    EXPECT_FLOAT_EQ(*p.extras.at(0).state.reading, 55.0F);
    EXPECT_FALSE(p.extras.anyAlarm());
    p.read(ExtraKind::Temp, {{0, 140.0}});
    EXPECT_TRUE(p.extras.anyAlarm()) << "confirmed by the second read";
}

// With a drive of 0, a reading of 0 RPM counts as stopped, not stalled. Once the drive is 200, 2 s
// of zero RPM pass without a warning, and the warning comes after 4 s.
TEST(ExtraChannels, AFanStoppedByItsDriveDoesNotWarnButAStalledOneDoes) {
    PromptPoll p;
    p.gpuFanDrive = 0;
    p.read(ExtraKind::Fan, {{3, 0.0}});
    EXPECT_TRUE(p.extras.at(3).state.stopped);
    EXPECT_EQ(extraValueText(p.extras.at(3)), "stopped");
    EXPECT_FALSE(p.extras.anyAlarm());
    p.gpuFanDrive = 200;
    p.read(ExtraKind::Fan, {{3, 0.0}}, 1);
    p.read(ExtraKind::Fan, {{3, 0.0}}, 1);
    EXPECT_FALSE(p.extras.anyAlarm()) << "spinning up takes a moment";
    p.read(ExtraKind::Fan, {{3, 0.0}}, 2);
    EXPECT_TRUE(p.extras.anyAlarm());
}

// With the deadband at zero, 1.35 V against the chip's band of 0.90 to 1.30 warns on the first
// read.
TEST(ExtraChannels, AVoltageWarnsOutsideItsBand) {
    PromptPoll p;
    p.timing.voltDeadband = 0;
    p.read(ExtraKind::Volt, {{6, 1.02}});
    EXPECT_FALSE(p.extras.anyAlarm());
    p.read(ExtraKind::Volt, {{6, 1.35}});
    EXPECT_TRUE(p.extras.anyAlarm());
}

TEST(ExtraChannels, TheUsersChangesAreStoredAndActAtOnce) {
    PromptPoll p;
    std::vector<int> told;
    p.extras.setOnChanged([&](int i) { told.push_back(i); });
    p.read(ExtraKind::Temp, {{0, 104.0}});
    ASSERT_TRUE(p.extras.anyAlarm());
    // Clears the notifications from the read, so that told records only the three changes that
    // follow.
    told.clear();
    // The new upper limit of 110 lies above the standing 104, so the warning ends at once, without
    // another poll.
    p.extras.setThreshold(0, {0.0F, 110.0F}, p.settings);
    EXPECT_FALSE(p.extras.anyAlarm()) << "a threshold the reading no longer crosses ends the warning";
    EXPECT_EQ(p.settings.values[extraKey("amdgpu-pci-0300/temp1", "Threshold")], "110");
    p.extras.setWatched(1, false, p.settings);
    EXPECT_EQ(p.settings.values[extraKey("nvme-pci-0100/temp1", "Watch")], "False");
    EXPECT_EQ(p.extras.due(ExtraKind::Temp), (std::vector<std::int32_t>{0}));
    p.extras.rename(1, "System drive", p.settings);
    EXPECT_EQ(p.extras.at(1).name(), "System drive");
    // The callback gets one index per change, here 0 for the threshold and 1 for both the watch
    // and the rename.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 1}));

    // What was stored is what the next start finds.
    ExtraChannels again;
    again.load(desktop(), p.settings);
    EXPECT_FLOAT_EQ(again.at(0).state.threshold->upper, 110.0F);
    EXPECT_FALSE(again.at(1).state.watched);
    EXPECT_EQ(again.at(1).name(), "System drive");
}

// The reset puts back the library's limits and drops any threshold the library never gave. Names
// are kept.
TEST(ExtraChannels, ResetBringsBackTheLibrarysThresholdsAndKeepsTheRest) {
    Poll p;
    p.extras.setThreshold(0, {0.0F, 90.0F}, p.settings);
    p.extras.setThreshold(2, {0.0F, 70.0F}, p.settings);
    p.extras.setWatched(2, true, p.settings);
    p.extras.rename(0, "Card", p.settings);
    p.extras.resetThresholds(p.settings);
    EXPECT_FLOAT_EQ(p.extras.at(0).state.threshold->upper, 100.0F);
    EXPECT_EQ(p.extras.at(0).name(), "Card");
    EXPECT_FALSE(p.extras.at(2).state.threshold) << "no limit of the library's: no threshold";
    // Drive 2 loses its watch along with its threshold, because a watched sensor needs a limit to
    // judge by.
    EXPECT_FALSE(p.extras.at(2).state.watched);
    ExtraChannels again;
    again.load(desktop(), p.settings);
    EXPECT_FLOAT_EQ(again.at(0).state.threshold->upper, 100.0F);
    // The reset leaves settings that a fresh load accepts without any note.
    EXPECT_TRUE(p.settings.notes.empty()) << "a reset value is no damage";
}

TEST(ExtraTexts, ValuesAndThresholdsAsThePageShowsThem) {
    PromptPoll p;
    p.read(ExtraKind::Temp, {{0, 104.4}, {1, 41.85}});
    // 104.4 is passed as 104400 and shown in whole degrees. The drive's threshold keeps its two
    // decimals.
    EXPECT_EQ(extraValueText(p.extras.at(0)), "104 °C");
    EXPECT_EQ(extraThresholdText(p.extras.at(1)), "84.85 °C");
    p.read(ExtraKind::Volt, {{6, 1.024}});
    EXPECT_EQ(extraValueText(p.extras.at(6)), "1.02 V");
    // Volts are shown to two decimals, and a band shows both ends with "...".
    EXPECT_EQ(extraThresholdText(p.extras.at(6)), "0.90...1.30 V");
}

TEST(ExtraCatalog, NamesAreMadeSafeToShowAndToSend) {
    const std::string line = std::string("sensor\t0\tx/temp1\ttemp\tcpu\tCPU \xff\x01") + std::string(200, 'a') +
                             "\tl\t1\t-\t97\twatch\ty\n";
    const Catalog c = parseCatalog(line);
    ASSERT_EQ(c.entries.size(), 1u);
    const std::string& name = c.entries[0].name;
    // After "CPU ", the invalid byte 0xff becomes '?', the control byte 0x01 is dropped, and the
    // run of 200 'a's is cut so that the name stays within kExtraNameLimit + 3 bytes.
    EXPECT_EQ(name.substr(0, 6), "CPU ?a") << "a byte that is not UTF-8 is replaced, a control character dropped";
    EXPECT_LE(name.size(), kExtraNameLimit + 3);
    FakeSettings settings;
    ExtraChannels extras;
    extras.load(c, settings);
    extras.rename(0, "Tctl\n\xc3\xa9t\xc3", settings);
    // rename() cleans its input the same way: the newline is dropped, the valid two-byte é is
    // kept, and the lone lead byte at the end becomes '?'.
    EXPECT_EQ(extras.at(0).name(), "Tctl\xc3\xa9t?");
}

// A sensor with no limit of the library's, watched by the user's hand in the
// settings file: judged against the user's threshold when there is one; shown
// only, and said, when there is none.
TEST(ExtraChannels, AUserWatchedSensorWithoutALimitNeedsTheUsersThreshold) {
    const std::string drive2 = "nvme-pci-0200/temp1", junk = "nct6798-isa-0290/temp7",
                      intrusion = "nct6798-isa-0290/intrusion0";
    PromptPoll p;
    // "1" is accepted as a tick, just as "True" is.
    p.settings.values[extraKey(drive2, "Watch")] = "1";
    p.settings.values[extraKey(drive2, "Threshold")] = "70";
    p.settings.values[extraKey(junk, "Watch")] = "1";
    p.settings.values[extraKey(intrusion, "Watch")] = "True";
    // Reloads the same extras with the hand-written settings in place.
    p.extras.load(desktop(), p.settings);
    ASSERT_TRUE(p.extras.at(2).state.watched);
    EXPECT_FLOAT_EQ(p.extras.at(2).state.threshold->upper, 70.0F);
    // The junk sensor has neither a library limit nor a user threshold, so it stays unwatched and
    // its note names the Threshold key it would need. The intrusion switch is of kind other and
    // gets the second note.
    EXPECT_FALSE(p.extras.at(4).state.watched) << "no threshold: nothing to judge it by";
    EXPECT_FALSE(p.extras.at(5).state.watched);
    ASSERT_EQ(p.settings.notes.size(), 2u);
    EXPECT_NE(p.settings.notes[0].find(extraKey(junk, "Threshold")), std::string::npos) << p.settings.notes[0];
    EXPECT_NE(p.settings.notes[1].find("not a sensor Velmon can watch"), std::string::npos) << p.settings.notes[1];
    // Declining the tick leaves the stored value untouched, so adding a threshold later is enough
    // to have the sensor watched.
    EXPECT_EQ(p.settings.values[extraKey(junk, "Watch")], "1") << "the user's tick stays stored";

    // Polled, and judged against 70 C: the drive's own limits say nothing.
    EXPECT_EQ(p.extras.due(ExtraKind::Temp), (std::vector<std::int32_t>{0, 1, 2}));
    p.read(ExtraKind::Temp, {{2, 69.0}});
    EXPECT_FALSE(p.extras.at(2).state.alarm);
    // The alarm is checked only after two reads at 72, both above the user's 70.
    p.read(ExtraKind::Temp, {{2, 72.0}});
    p.read(ExtraKind::Temp, {{2, 72.0}});
    EXPECT_TRUE(p.extras.at(2).state.alarm);
    // Channel 4 is never polled, so it has no alarm.
    EXPECT_FALSE(p.extras.at(4).state.alarm);
}
