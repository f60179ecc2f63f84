// The warning log: its lines, its size bound, whole lines, and a folder that
// cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "FileBytes.h"
#include "TempFolder.h"
#include "WarningLog.h"

namespace velmon::test {
namespace {

namespace fs = std::filesystem;
using SC = SensorChannel;
using std::chrono::seconds;

// Wall time stands still until a test adds to t, so every stamp in the log is december13 plus
// exactly the seconds added before it was written.
struct FakeClock : Clock {
    WallTime t;
    WallTime now() const override { return t; }
};

// 2026-12-13 08:10:11 UTC.
WallTime december13() { return WallTime{} + seconds(1797149411); }

// Gives the shared temporary folder helper this file's own prefix; the tests reach it only through
// root.
struct TempFolder : velmon::test::TempFolder {
    TempFolder() : velmon::test::TempFolder("velmon-warnlog") {}
};

// Reads the file as raw bytes, so line breaks and a missing final break are compared exactly.
std::string fileText(const fs::path& p) { return velmon::test::fileBytes(p); }

struct LogTest : ::testing::Test {
    // CET-1 is one hour east of UTC with no summer rule, so december13's 08:10:11 UTC is written
    // as 09:10:11+01:00 in every expected line.
    void SetUp() override {
        ::setenv("TZ", "CET-1", 1);
        ::tzset();
        clock.t = december13();
    }
    // Unsetting TZ puts later tests back on the process's default zone.
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
    TempFolder tmp;
    std::vector<std::string> reports;
    FakeClock clock;
};

// Trace: the warning starts at 09:10:11 with 900 RPM, falls to 0 after 20 s, is acknowledged at
// 09:10:41 with that 0, and ends at 09:12:21, 130 s after its start, which gives "lasted 2 min 10
// s" and a peak of 0, the lowest reading.
TEST_F(LogTest, AWarningThatCameAndWent) {
    WarningLogFile file((tmp.root / "Velmon").string(), [&](const std::string& m) { reports.push_back(m); });
    WarningRecorder rec(clock, [&](const std::string& l) { file.append(l); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    r.fan = {4000, 3500, 2500};
    // No flag is raised, so update returns no ended text, and the file check below shows it wrote
    // no line either.
    EXPECT_TRUE(rec.update(alarms, r, t).empty());

    alarms.fan(0) = true;
    r.fan[0] = 900;
    rec.update(alarms, r, t);
    clock.t += seconds(20);
    r.fan[0] = 0;  // the worst
    rec.update(alarms, r, t);
    clock.t += seconds(10);
    rec.acknowledged(SC::CpuFan, r, t);
    r.fan[0] = 300;
    rec.update(alarms, r, t);
    clock.t += seconds(100);
    alarms.fan(0) = false;
    r.fan[0] = 3100;
    // update returns the notification text of each warning that ended at this call.
    const auto ended = rec.update(alarms, r, t);
    EXPECT_EQ(ended, std::vector<std::string>{"CPU Fan back to normal after 2 min 10 s"});
    rec.offUntil(clock.t + std::chrono::hours(1));
    rec.offUntil(std::nullopt);

    EXPECT_EQ(fileText(tmp.root / "Velmon" / "warnings.log"),
              "2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM, threshold 2800 RPM\n"
              "2026-12-13T09:10:41+01:00 acknowledged CPU Fan: 0 RPM, threshold 2800 RPM\n"
              "2026-12-13T09:12:21+01:00 normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted 2 min 10 s\n"
              "2026-12-13T09:12:21+01:00 off for 1 hour, until 2026-12-13T10:12:21+01:00\n"
              "2026-12-13T09:12:21+01:00 on again after 1 hour off\n");
    EXPECT_TRUE(reports.empty());
    // recent gives the newest lines first, so the "on again" line comes before the "off" line
    // written just before it.
    const auto lines = file.recent(2);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "2026-12-13T09:12:21+01:00 on again after 1 hour off");
    EXPECT_EQ(lines[1], "2026-12-13T09:12:21+01:00 off for 1 hour, until 2026-12-13T10:12:21+01:00");
}

// The actions beyond the desktop hear what the log says, with the value and
// threshold apart from their unit; a lost sensor's end is no return to normal.
TEST_F(LogTest, EventsBesideTheLinesForTheActions) {
    std::vector<std::string> lines;
    std::vector<WarningEvent> events;
    // Cutting at the first space drops the time stamp, so lines can be compared with the events'
    // own line text.
    WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
    rec.setOnEvent([&](const WarningEvent& e) { events.push_back(e); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    // 900 RPM is below the 2800 RPM fan threshold, the side on which a fan warns.
    r.fan = {900, 3500, 2500};
    // rounded index 3 holds the reading that the In3 flag, "+5V", is judged by; PeakPerKind uses
    // the same mapping.
    r.rounded[3] = 5.9F;
    alarms.fan(0) = true;
    alarms.flags[static_cast<std::size_t>(SC::In3)] = true;
    rec.update(alarms, r, t);
    r.fan[0] = 0;
    rec.update(alarms, r, t);
    rec.acknowledged(SC::CpuFan, r, t);
    // Going Off with two warnings open gives one Shelved event for each, CPU Fan first and then
    // +5V.
    rec.offUntil(clock.t + std::chrono::hours(1));
    alarms.fan(0) = false;
    alarms.flags[static_cast<std::size_t>(SC::In3)] = false;
    r.fan[0] = 3100;
    std::array<bool, kChannelCount> lost{};
    lost[static_cast<std::size_t>(SC::In3)] = true;
    // Marking In3 lost makes its warning end as "ended ... no reading", so only CPU Fan produces a
    // Normal event.
    rec.update(alarms, r, t, lost);

    struct Expected {
        WarningEvent::Kind kind;
        const char* name;
        const char* id;
        const char* value;
        double reading;
        const char* threshold;
        const char* unit;
    };
    using K = WarningEvent::Kind;
    // A voltage threshold is a band, given to actions as its two limits joined by "and", with the
    // unit kept apart.
    const std::vector<Expected> expected{
        {K::Warning, "CPU Fan", "cpu_fan", "900", 900, "2800", "RPM"},
        {K::Warning, "+5V", "in3", "5.9", 5.9, "4.5 and 5.5", "V"},
        {K::Acknowledged, "CPU Fan", "cpu_fan", "0", 0, "2800", "RPM"},
        {K::Shelved, "CPU Fan", "cpu_fan", "0", 0, "2800", "RPM"},
        {K::Shelved, "+5V", "in3", "5.9", 5.9, "4.5 and 5.5", "V"},
        {K::Normal, "CPU Fan", "cpu_fan", "3100", 3100, "2800", "RPM"},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].name, expected[i].name);
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].value, expected[i].value);
        ASSERT_TRUE(events[i].reading.has_value());
        EXPECT_NEAR(*events[i].reading, expected[i].reading, 1e-6);
        EXPECT_EQ(events[i].threshold, expected[i].threshold);
        EXPECT_EQ(events[i].unit, expected[i].unit);
    }
    // Each carries the log's line of its own moment: the shelving, the line of Off.
    EXPECT_EQ(events[0].line, lines[0]);
    EXPECT_EQ(events[2].line, lines[2]);
    // Both Shelved events carry the Off line, whose "until" stamp is the start plus one hour
    // because this clock never moves.
    EXPECT_EQ(events[3].line, "off for 1 hour, until 2026-12-13T10:10:11+01:00");
    EXPECT_EQ(events[5].line, lines[4]);
    // rfind at position 0 is a starts-with check; the rest of the ended line is not pinned here.
    EXPECT_EQ(lines[5].rfind("ended +5V: no reading", 0), 0U) << lines[5];
}

// The peak is the reading farthest past the threshold, on the side that warns.
TEST_F(LogTest, PeakPerKind) {
    struct Case {
        SC channel;
        std::vector<float> values;  // RPM, °C or V, one per reading
        const char* peak;
    };
    // Fans warn low and temperatures high; +5V warns on either side of its band, and the negative
    // rail's peak is the value farthest below it.
    const std::vector<Case> cases{
        {SC::CpuFan, {1200, 0, 2000}, "peak 0 RPM"},
        {SC::CpuTemp, {85, 97, 90}, "peak 97 \u00B0C"},
        {SC::In3, {5.6F, 5.9F, 5.7F}, "peak 5.9 V"},     // +5 V above its band
        {SC::In3, {4.4F, 4.1F, 4.3F}, "peak 4.1 V"},     // and below it
        {SC::In5, {-13.8F, -14.6F, -13.9F}, "peak -14.6 V"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l); });
        AlarmState alarms;
        ChannelReadings r;
        WarningThresholds t;
        const auto i = static_cast<std::size_t>(c.channel);
        for (float v : c.values) {
            // Indices 0 to 2 are fans and 3 to 4 temperatures, both stored as whole numbers; from
            // 5 on, voltages sit in rounded at i - 5.
            if (i < 3) r.fan[i] = static_cast<std::int16_t>(v);
            else if (i < 5) r.temp[i - 3] = static_cast<std::int16_t>(v);
            else r.rounded[i - 5] = v;
            alarms.flags[i] = true;
            rec.update(alarms, r, t);
        }
        alarms.flags[i] = false;
        rec.update(alarms, r, t);
        // Clearing the flag ends the warning, so there is one start line and one end line, and
        // only the end line carries the peak.
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_NE(lines[1].find(c.peak), std::string::npos) << lines[1];
    }
}

TEST_F(LogTest, ALostSensorEndsTheWarningWithoutBackToNormal) {
    std::vector<std::string> lines;
    WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    r.temp[0] = 99;
    alarms.temp(0) = true;
    rec.update(alarms, r, t);
    alarms.temp(0) = false;
    std::array<bool, kChannelCount> lost{};
    // Index 3 is the first temperature, CPU Temperature.
    lost[3] = true;
    clock.t += seconds(5);
    // A lost sensor's end returns no "back to normal" text, though its line still gives the peak
    // and the 5 s it lasted.
    EXPECT_TRUE(rec.update(alarms, r, t, lost).empty());
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1], "2026-12-13T09:10:16+01:00 ended CPU Temperature: no reading, threshold 80 \u00B0C, peak 99 "
                        "\u00B0C, lasted 5 s");
}

// Each line is 38 characters plus its break, 39 bytes, so at most ten fit under 400; the fifteen
// newest, 139 down to 125, must therefore come from both files.
TEST_F(LogTest, RollsOverKeepingOneOldFile) {
    const std::uintmax_t limit = 400;
    WarningLogFile file(tmp.root.string(), nullptr, limit);
    const fs::path log = tmp.root / "warnings.log";
    for (int i = 0; i < 40; ++i) {
        file.append("line " + std::to_string(100 + i) + std::string(30, '.'));
        // The bound holds after every append, so the roll happens before a line would push the
        // file past it.
        ASSERT_LE(fs::file_size(log), limit) << i;
    }
    EXPECT_TRUE(fs::exists(tmp.root / "warnings.log.1"));
    EXPECT_LE(fs::file_size(tmp.root / "warnings.log.1"), limit);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.root)) ++files;
    // Only warnings.log and warnings.log.1 remain; older files are not kept.
    EXPECT_EQ(files, 2U);
    // Newest first, across the rollover.
    const auto lines = file.recent(15);
    ASSERT_EQ(lines.size(), 15U);
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].substr(0, 8), "line " + std::to_string(139 - k)) << k;
}

// Every line ends with its break, a break inside a text does not split it,
// and a half line someone left at the end is not shown as an entry.
TEST_F(LogTest, WholeLines) {
    WarningLogFile file(tmp.root.string(), nullptr);
    // The break inside the text becomes a space, so one append always gives exactly one line.
    file.append("first\nstill first");
    file.append("second");
    EXPECT_EQ(fileText(tmp.root / "warnings.log"), "first still first\nsecond\n");
    // A tail written without its break, through another stream, must not show up in recent.
    std::ofstream(tmp.root / "warnings.log", std::ios::app) << "torn";
    EXPECT_EQ(file.recent(10), (std::vector<std::string>{"second", "first still first"}));
}

// A folder that cannot be made or written is said once, and then the log
// stays silent: no retry at each warning, even when the folder is mended.
TEST_F(LogTest, UnwritableFolderIsSaidOnce) {
    // A plain file named state stands where the folder must be made, so creating state/Velmon
    // fails.
    const fs::path blocker = tmp.root / "state";
    std::ofstream(blocker) << "a file where the folder should be";
    WarningLogFile file((blocker / "Velmon").string(), [&](const std::string& m) { reports.push_back(m); });
    for (int i = 0; i < 5; ++i) file.append("warning " + std::to_string(i));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find((blocker / "Velmon").string()), std::string::npos) << reports[0];
    EXPECT_TRUE(file.failed());
    // After the blocker is removed the folder could be made, yet the failed log makes no further
    // attempt.
    fs::remove(blocker);
    file.append("later");
    EXPECT_FALSE(fs::exists(blocker / "Velmon")) << "a given-up log touches nothing";
    EXPECT_EQ(reports.size(), 1U);
    // Once failed, recent reads nothing either.
    EXPECT_TRUE(file.recent(5).empty());
}

TEST_F(LogTest, ReadOnlyLogFileIsSaidOnce) {
    // root ignores permission bits, so for root the check uses a path under /proc, where no folder
    // can be made.
    if (::geteuid() == 0) {
        // root writes through modes; a read-only mount stands in for it.
        const fs::path dev = "/proc/velmon-no-such-folder";
        WarningLogFile file(dev.string(), [&](const std::string& m) { reports.push_back(m); });
        file.append("a");
        file.append("b");
        EXPECT_EQ(reports.size(), 1U);
        return;
    }
    // Read and search only, without write, so warnings.log cannot be created in the folder.
    fs::permissions(tmp.root, fs::perms::owner_read | fs::perms::owner_exec);
    WarningLogFile file(tmp.root.string(), [&](const std::string& m) { reports.push_back(m); });
    file.append("a");
    file.append("b");
    EXPECT_EQ(reports.size(), 1U);
}

// The log is Velmon's own file: whatever stands in its place, a link or a
// FIFO, is refused at once and said once; what it leads to is left alone.
TEST_F(LogTest, NothingButTheLogItselfIsWrittenOrRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& log)> plant;
        const char* said;
    };
    const fs::path elsewhere = tmp.root / "elsewhere";
    const std::vector<Case> cases{
        {"a link to a file",
         [&](const fs::path& log) {
             std::ofstream(elsewhere) << "someone's file\n";
             fs::create_symlink(elsewhere, log);
         },
         "is refused: it is a symbolic link, which Velmon does not follow"},
        {"a link to nowhere", [&](const fs::path& log) { fs::create_symlink(tmp.root / "nowhere", log); },
         "is refused: it is a symbolic link, which Velmon does not follow"},
        {"a FIFO nobody reads", [](const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); },
         "is refused: it is not a plain file (a FIFO)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const fs::path folder = tmp.root / "Velmon";
        fs::create_directories(folder);
        // The plant goes in before the log is opened, so the first append meets it.
        k.plant(folder / "warnings.log");
        reports.clear();
        WarningLogFile file(folder.string(), [&](const std::string& m) { reports.push_back(m); });
        file.append("warning CPU Fan: 0 RPM");
        file.append("normal CPU Fan: 3100 RPM");
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_NE(reports[0].find(k.said), std::string::npos) << reports[0];
        EXPECT_TRUE(file.failed());
        // recent must not read through the link or the FIFO either.
        EXPECT_TRUE(file.recent(5).empty()) << "read through it";
        // A dangling link must not lead to its target being created.
        EXPECT_FALSE(fs::exists(tmp.root / "nowhere"));
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(fileText(elsewhere), "someone's file\n");
        }
        // Each case starts from an empty folder, so what one case planted cannot affect the next.
        fs::remove_all(folder);
        fs::remove(elsewhere);
    }
}

// An XDG_STATE_HOME is used only when it is absolute; otherwise HOME/.local/state applies, and
// with neither set the folder is empty.
TEST(WarningLogFolder, FromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* folder;
    };
    const std::vector<Case> cases{
        {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/s/Velmon"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/state/Velmon"},
        {{{"HOME", "/h"}}, "/h/.local/state/Velmon"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const auto env = [&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(warningLogFolder(env), c.folder);
    }
}

TEST(SpanText, Units) {
    EXPECT_EQ(spanText(seconds(0)), "0 s");
    EXPECT_EQ(spanText(seconds(59)), "59 s");
    EXPECT_EQ(spanText(seconds(130)), "2 min 10 s");
    EXPECT_EQ(spanText(seconds(3900)), "1 h 5 min");
    // Only the two largest units are given: 266500 s is 3 d 2 h 1 min 40 s, written "3 d 2 h".
    EXPECT_EQ(spanText(seconds(3 * 86400 + 7300)), "3 d 2 h");
}

}  // namespace
}  // namespace velmon::test
