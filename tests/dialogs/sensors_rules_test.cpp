// The Sensors dialog's rules against a fake library: what the rows offer,
// what is saved, and the words for a source, a save or a sensor that fail.
#include <gtest/gtest.h>

#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "SensorsRules.h"

namespace velmon::dialogs {
namespace {


// An unknown line and a sensor line with too few fields are skipped rather than failing the parse,
// leaving the five sensors; a listing without its source line does not parse at all.
TEST(SensorsListing, ParsesEveryLineAndSkipsWhatItDoesNotKnow) {
    const auto l = parseSensorListing(listing("hwmon", "real", "what\tever\nsensor\tshort\n"));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->real);
    EXPECT_EQ(l->configPath, "/home/u/.config/zorv/zorv.conf");
    ASSERT_EQ(l->sensors.size(), 5u);
    EXPECT_EQ(l->sensors[2].label, "Composite");
    EXPECT_EQ(l->sensors[2].value, 38.85);
    EXPECT_EQ(l->channels[4].target, "nct6775-isa-0290/temp1");
    EXPECT_EQ(l->channels[5].why, "not mapped");
    EXPECT_FALSE(parseSensorListing("sensor\tfan\ta\tb\tc\t1\t-\n")) << "no source line";
}

// offersFor lists "automatic" first with an empty value, then "none", then only sensors of the
// channel's kind; temperatures show one decimal (38.85 becomes 38.9) and fans whole RPM.
TEST(SensorsListing, OffersSensorsOfTheChannelsKindOnly) {
    const auto l = parseSensorListing(listing("hwmon", "real"));
    ASSERT_TRUE(l);
    std::vector<std::string> values;
    for (const auto& o : offersFor(4, *l)) values.push_back(o.value);
    EXPECT_EQ(offersFor(4, *l)[0].text, "automatic (nct6775-isa-0290/temp1)");
    EXPECT_EQ(values, (std::vector<std::string>{"", "none", "nvme-pci-0100/temp1", "nct6775-isa-0290/temp1"}));
    EXPECT_EQ(offersFor(4, *l)[2].text, "nvme-pci-0100/temp1 \"Composite\"  38.9 \u00b0C");
    EXPECT_EQ(offersFor(1, *l)[3].text, "nct6775-isa-0290/fan3  760 RPM");
    // Channel 9 has a single sensor of its kind, so three offers; its automatic entry says absent
    // because the channel maps to nothing.
    EXPECT_EQ(offersFor(9, *l).size(), 3u);
    EXPECT_EQ(offersFor(9, *l)[0].text, "automatic (absent)");
}

// The chip's switches and flags come in the library's list as "other": the
// dialog lists sensors only, and offers none of them to a voltage.
TEST(SensorsListing, ListsSensorsNotSwitchesOrFlags) {
    // listedInDialog drops all three "other" lines, leaving the five base sensors in listing
    // order; channels 5 onward are offered none of them.
    const auto l = parseSensorListing(listing("hwmon", "real",
                                              "sensor\tother\tnct6775-isa-0290\tintrusion0\tintrusion0\t1.000\t-\n"
                                              "sensor\tother\tnct6775-isa-0290\tbeep_enable\tbeep_enable\t0.000\t-\n"
                                              "sensor\tother\tnct6775-isa-0290\tcpu0_vid\tcpu0_vid\t0.000\t-\n"));
    ASSERT_TRUE(l);
    std::vector<std::string> listed;
    for (const auto& s : l->sensors)
        if (listedInDialog(s)) listed.push_back(s.feature);
    EXPECT_EQ(listed, (std::vector<std::string>{"fan2", "fan3", "temp1", "temp1", "in4"}));
    for (int c = 5; c < kChannelCount; ++c)
        for (const auto& o : offersFor(c, *l)) EXPECT_EQ(o.value.find("intrusion"), std::string::npos) << c;
}

// Each case pairs raw bytes with the text to show; the bad flag must be set exactly when the two
// differ, so valid UTF-8 passes through unchanged and unflagged.
TEST(SensorsListing, ALabelThatIsNotUtf8IsShownWithReplacementsAndSaid) {
    const std::pair<std::string, std::string> cases[] = {
        {"CPU", "CPU"}, {"Ger\xc3\xa4t", "Ger\xc3\xa4t"}, {"Ger\xe4t", "Ger\xEF\xBF\xBDt"},
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xe2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"}};
    for (const auto& [bytes, shown] : cases) {
        bool bad = false;
        EXPECT_EQ(readableLabel(bytes, &bad), shown) << bytes;
        EXPECT_EQ(bad, bytes != shown) << bytes;
    }
}

// The channels go on being read as they were until the choice is applied:
// nothing reaches the library before then.
TEST(SensorsRules, SavesOnlyWhatChangedAtApplyThenReloads) {
    // Choices and factors stay in the rules until apply; the single save lists changed channels by
    // channel index, not call order, so channel 1's power_fan line comes before channel 4's
    // mb_temp line although it was chosen second.
    FakeChoice port;
    port.list = listing("hwmon", "real");
    SensorsRules rules(port);
    rules.formLoad();
    EXPECT_TRUE(rules.form().canChoose);
    rules.choose(4, "nvme-pci-0100/temp1");
    rules.choose(1, "nct6775-isa-0290/fan3");
    rules.choose(9, "nct6775-isa-0290/in4");
    rules.setFactor(9, 6);
    // The fan's factor is dropped, so the saved power_fan line carries no " * 2".
    rules.setFactor(1, 2);  // a fan has no divider
    EXPECT_TRUE(port.saved.empty());
    EXPECT_EQ(port.reloads, 0);
    EXPECT_TRUE(rules.apply());
    ASSERT_EQ(port.saved.size(), 1u);
    EXPECT_EQ(port.saved[0],
              "power_fan = nct6775-isa-0290/fan3\nmb_temp = nvme-pci-0100/temp1\nin4 = nct6775-isa-0290/in4 * 6\n");
    EXPECT_EQ(port.reloads, 1);
    EXPECT_EQ(rules.form().status, "Saved in /home/u/.config/zorv/zorv.conf.");
    // Unloading the form applies nothing, so the reload count stays at one.
    rules.formUnload();
    EXPECT_EQ(port.reloads, 1) << "closing applies nothing more";
}

// When the port refuses, apply returns false, the status names the file and the system's reason,
// the choice is kept for another try and nothing is reloaded.
TEST(SensorsRules, AFailedSaveSaysWhyAndKeepsTheChoice) {
    FakeChoice port;
    port.list = listing("hwmon", "real");
    port.refuse = true;
    SensorsRules rules(port);
    rules.formLoad();
    rules.choose(4, "none");
    EXPECT_FALSE(rules.apply());
    EXPECT_EQ(rules.form().status,
              "zorv.conf was not changed: cannot write /home/u/.config/zorv/zorv.conf: No space left on device");
    EXPECT_EQ(rules.form().chosen[4], "none");
    EXPECT_EQ(port.reloads, 0);
}

TEST(SensorsRules, ASensorThatVanishesIsSaidAndTheChoiceStays) {
    FakeChoice port;
    std::string text = listing("hwmon", "real");
    // Replaces 20 characters, the length of "channel\tmb_temp\tauto" (7 + 1 + 7 + 1 + 4), so only
    // the word auto becomes the sensor id.
    text.replace(text.find("channel\tmb_temp\tauto"), 20, "channel\tmb_temp\tnvme-pci-0100/temp1");
    // Checks that the replacement landed and the rest of the line follows unchanged.
    ASSERT_NE(text.find("channel\tmb_temp\tnvme-pci-0100/temp1\tnct6775"), std::string::npos);
    port.list = text;
    SensorsRules rules(port);
    rules.formLoad();
    EXPECT_EQ(rules.form().chosen[4], "nvme-pci-0100/temp1");
    std::string gone = text;
    // The erased length is that of the whole sensor line, so exactly that line goes.
    gone.erase(gone.find("sensor\ttemp\tnvme"), std::string("sensor\ttemp\tnvme-pci-0100\ttemp1\tComposite\t38.850\t-\n").size());
    port.list = gone;
    // After the refresh the chosen sensor is missing: the status names it and its channel, the
    // choice stays, and apply writes nothing because it equals what is configured.
    rules.refresh();
    EXPECT_EQ(rules.form().status,
              "nvme-pci-0100/temp1 (Mainboard Temp) is not there now: the channel is absent until it comes back.");
    EXPECT_EQ(rules.form().chosen[4], "nvme-pci-0100/temp1");
    EXPECT_TRUE(rules.apply());
    EXPECT_TRUE(port.saved.empty()) << "nothing changed, nothing written";
}

// For a source other than hwmon the rules refuse to choose, and apply succeeds without saving; a
// port with no listing set gives kNoListText as its status.
TEST(SensorsRules, OtherSourcesAreListedButNotChosen) {
    FakeChoice port;
    port.list = listing("sim", "other");
    SensorsRules rules(port);
    rules.formLoad();
    EXPECT_FALSE(rules.form().canChoose);
    EXPECT_EQ(rules.form().status,
              "These are the channels of the \"sim\" source: the choice applies to real sensors (hwmon) only.");
    rules.choose(4, "none");
    EXPECT_TRUE(rules.apply());
    EXPECT_TRUE(port.saved.empty());

    FakeChoice old;  // a library without the export
    SensorsRules without(old);
    without.formLoad();
    EXPECT_EQ(without.form().status, kNoListText);
}

}  // namespace
}  // namespace velmon::dialogs
