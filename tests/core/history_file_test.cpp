// History kept as the readings came and whatever happens around it: the
// digits of a reading in the file and the CSV, files of the first version,
// sensors absent at a start, steps of the clock, damaged files numbered aside
// and links never followed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileBytes.h"
#include "History.h"
#include "HistoryFile.h"
#include "TempFolder.h"

namespace velmon::test {
namespace {

namespace fs = std::filesystem;
// 2026-12-13 08:10:00 UTC, the start of a minute.
constexpr std::int64_t kT0 = 1797149400;
constexpr int kCpuFan = 0, kCpuTemp = 3, kIn2 = 7;

platform::ByteSpan spanOf(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string csvOf(const History& h) {
    std::string csv;
    writeHistoryCsv(h, [&](std::string_view s) { csv.append(s); });
    return csv;
}

std::vector<History::Reading> readings(const History& h, int c) {
    std::vector<History::Reading> out;
    h.forEachReading(c, [&](const History::Reading& r) { out.push_back(r); });
    return out;
}

std::vector<History::Minute> minutes(const History& h, int c) {
    std::vector<History::Minute> out;
    h.forEachMinute(c, [&](const History::Minute& m) { out.push_back(m); });
    return out;
}

struct UtcZone {
    UtcZone() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    ~UtcZone() {
        ::unsetenv("TZ");
        ::tzset();
    }
};

// ---- The digits a reading came with -------------------------------------------

TEST(HistoryPrecision, AReadingKeepsItsDigitsThroughTheFileIntoTheCsv) {
    UtcZone utc;
    const HistoryChannel rail{"in2", "+3.3V", "V", kVoltScale}, rail12{"in5", "-12V", "V", kVoltScale},
        gpu{"amdgpu-pci-0300/temp1", "GPU edge", "°C", kTempScale}, fan{"cpu-fan", "CPU Fan", "RPM", kFanScale},
        input{"psu/in0", "PSU input", "V", kVoltScale};
    struct Case {
        const char* name;
        HistoryChannel channel;
        float value;
        const char* text;
    };
    const std::vector<Case> cases{
        {"a +3.3 V rail at 3312 mV", rail, 3.312F, "3.312"},
        {"a +3.3 V rail at 3360 mV", rail, 3.36F, "3.36"},
        {"a -12 V rail at -12048 mV", rail12, -12.048F, "-12.048"},
        {"a GPU at 45.25 degrees", gpu, 45.25F, "45.25"},
        {"a board at 27.8 degrees", gpu, 27.8F, "27.8"},
        {"a fan at 1187 RPM", fan, 1187, "1187"},
        // Beyond 32.767 V millivolts do not fit: its steps are 10 mV.
        {"a 230 V input", input, 230.41F, "230.41"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        History h({k.channel});
        h.add(0, kT0 + 1, k.value);
        const std::string bytes = h.save();
        History back({k.channel});
        ASSERT_EQ(back.load(spanOf(bytes)), History::Load::Loaded);
        const std::string row = "2026-12-13T08:10:01+00:00," + k.channel.caption + "," + k.text + "," + k.channel.unit + "\n";
        EXPECT_NE(csvOf(back).find(row), std::string::npos) << csvOf(back);
        // The minute's figures too.
        const std::string minute = "2026-12-13T08:10:00+00:00," + k.channel.caption + "," + k.text + "," + k.text +
                                   "," + k.text + "," + k.channel.unit + "\n";
        EXPECT_NE(csvOf(back).find(minute), std::string::npos) << csvOf(back);
    }
}

TEST(HistoryPrecision, TheTwelvesRailsKeepMillivolts) {
    History h(boardHistoryChannels());
    h.add(kIn2, kT0, 3.312F);
    h.add(kCpuTemp, kT0, 45);
    EXPECT_NE(csvOf(h).find(",+3.3V,3.312,V\n"), std::string::npos) << csvOf(h);
    EXPECT_NE(csvOf(h).find(",CPU Temperature,45,°C\n"), std::string::npos);
}

TEST(HistoryPrecision, AReadingTooLargeForTheStepsMakesThemCoarserForAll) {
    History h({{"psu/in0", "PSU input", "V", kVoltScale}});
    h.add(0, kT0, 12.345F);
    h.add(0, kT0 + 1, 230.4F);
    h.add(0, kT0 + 2, 12.345F);
    EXPECT_EQ(h.channel(0).scale, 100);
    const auto r = readings(h, 0);
    ASSERT_EQ(r.size(), 3U);
    EXPECT_NEAR(r[0].value, 12.35F, 1e-4);  // rounded to the new steps, not lost
    EXPECT_NEAR(r[1].value, 230.4F, 1e-4);
    const auto m = minutes(h, 0);
    ASSERT_EQ(m.size(), 1U);
    EXPECT_NEAR(m[0].max, 230.4F, 1e-4);
    EXPECT_NEAR(m[0].min, 12.35F, 1e-4);
    // Saved and loaded: the coarser steps stay, as the values would not fit finer ones.
    History back({{"psu/in0", "PSU input", "V", kVoltScale}});
    ASSERT_EQ(back.load(spanOf(h.save())), History::Load::Loaded);
    EXPECT_EQ(back.channel(0).scale, 100);
    EXPECT_NEAR(readings(back, 0)[1].value, 230.4F, 1e-4);
}

// ---- Files of the first version -----------------------------------------------

// A file as the first version wrote it: volts in 0.01 V, degrees in 0.1, no
// captions. Each channel has readings at the seconds given (all within its
// open minute) and one closed minute before it.
struct V1Channel {
    std::string key;
    std::uint16_t scale;
    std::vector<std::pair<std::int64_t, std::int16_t>> readings;  // second, value in steps
    std::int16_t closedLo, closedHi;                               // the minute before
};

std::string v1File(const std::vector<V1Channel>& channels) {
    std::string out = "VELMONHI";
    const auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(1, 4);
    put(channels.size(), 4);
    put(3600, 4);
    put(10080, 4);
    for (const V1Channel& ch : channels) {
        put(ch.key.size(), 1);
        out += ch.key;
        put(ch.scale, 2);
        const std::int64_t newest = ch.readings.back().first;
        put(static_cast<std::uint64_t>(newest), 4);
        put(static_cast<std::uint64_t>(newest / 60), 4);
        std::int64_t sum = 0;
        std::int16_t lo = INT16_MAX, hi = INT16_MIN;
        std::vector<std::int16_t> hour(3600, INT16_MIN);
        for (const auto& [second, v] : ch.readings) {
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            hour[static_cast<std::size_t>(second % 3600)] = v;
        }
        put(static_cast<std::uint64_t>(sum), 8);
        put(ch.readings.size(), 2);
        put(static_cast<std::uint16_t>(lo), 2);
        put(static_cast<std::uint16_t>(hi), 2);
        for (const std::int16_t v : hour) put(static_cast<std::uint16_t>(v), 2);
        const std::size_t closed = static_cast<std::size_t>((newest / 60 - 1) % 10080);
        for (const std::int16_t field : {ch.closedLo, ch.closedHi})
            for (std::size_t i = 0; i < 10080; ++i) put(static_cast<std::uint16_t>(i == closed ? field : INT16_MIN), 2);
        for (std::size_t i = 0; i < 10080; ++i) put(i == closed ? 128 : 0, 1);
    }
    put(historyHash(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()), 4);
    return out;
}

TEST(HistoryFirstVersion, IsReadInTheFinerStepsAndWrittenAnew) {
    const std::string old = v1File({
        {"in2", 100, {{kT0 + 60, 331}, {kT0 + 65, 336}}, 329, 333},
        {"cpu-temp", 10, {{kT0 + 60, 455}}, 440, 470},
        {"cpu-fan", 1, {{kT0 + 62, 1187}}, 1100, 1200},
    });
    History h(boardHistoryChannels());
    ASSERT_EQ(h.load(spanOf(old)), History::Load::Loaded);
    EXPECT_EQ(h.channel(kIn2).scale, kVoltScale);
    EXPECT_EQ(h.channel(kCpuTemp).scale, kTempScale);
    const auto rail = readings(h, kIn2);
    ASSERT_EQ(rail.size(), 2U);
    EXPECT_EQ(rail[0].second, kT0 + 60);
    EXPECT_FLOAT_EQ(rail[0].value, 3.31F);
    EXPECT_FLOAT_EQ(rail[1].value, 3.36F);
    const auto railMinutes = minutes(h, kIn2);
    ASSERT_EQ(railMinutes.size(), 2U);
    EXPECT_FLOAT_EQ(railMinutes[0].min, 3.29F);
    EXPECT_FLOAT_EQ(railMinutes[0].max, 3.33F);
    EXPECT_NEAR(railMinutes[1].mean, 3.335F, 1e-5);  // the open minute's sum, in the new steps
    EXPECT_FLOAT_EQ(readings(h, kCpuTemp)[0].value, 45.5F);
    EXPECT_FLOAT_EQ(minutes(h, kCpuTemp)[0].max, 47.0F);
    EXPECT_FLOAT_EQ(readings(h, kCpuFan)[0].value, 1187);
    // A new reading keeps its millivolts beside the old ones, and all of it
    // goes on in a file of the new version.
    h.add(kIn2, kT0 + 70, 3.312F);
    const std::string again = h.save();
    EXPECT_EQ(again[8], 2);
    History back(boardHistoryChannels());
    ASSERT_EQ(back.load(spanOf(again)), History::Load::Loaded);
    const auto kept = readings(back, kIn2);
    ASSERT_EQ(kept.size(), 3U);
    EXPECT_FLOAT_EQ(kept[0].value, 3.31F);
    EXPECT_FLOAT_EQ(kept[2].value, 3.312F);
}

// ---- A sensor absent at a start ---------------------------------------------------

const HistoryChannel kGpu{"amdgpu-pci-0300/temp1", "GPU edge", "°C", kTempScale};
const HistoryChannel kDrive{"nvme-pci-0100/temp1", "Composite", "°C", kTempScale};

TEST(HistoryAbsent, AChannelMissingAtAStartKeepsItsHistoryForItsReturn) {
    UtcZone utc;
    TempFolder tmp("velmon-history");
    std::vector<std::string> said;
    HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
    {
        History week(std::vector<HistoryChannel>{kDrive, kGpu});
        for (std::int64_t t = 0; t < 3 * 86400; t += 60) {
            week.add(0, kT0 + t, 40);
            week.add(1, kT0 + t, 60);
        }
        ASSERT_TRUE(file.save(week));
    }
    const std::int64_t day4 = kT0 + 3 * 86400 + 600;
    // A start without the GPU's driver: its week is kept, absent, and fed nothing.
    History without = file.open({kDrive}, day4);
    ASSERT_EQ(without.channelCount(), 2);
    EXPECT_EQ(without.channel(1).key, kGpu.key);
    EXPECT_EQ(without.channel(1).caption, "GPU edge");
    EXPECT_EQ(without.channel(1).absentSince, day4);
    EXPECT_EQ(minutes(without, 1).size(), 3U * 1440U);
    const std::string csv = csvOf(without);
    EXPECT_NE(csv.find("absent since,channel,kept until\n2026-12-16T08:20:00+00:00,GPU edge,2026-12-23T08:09:00+00:00\n"),
              std::string::npos)
        << csv.substr(csv.size() - 300);
    without.add(0, day4, 41);
    ASSERT_TRUE(file.save(without));
    // A second start without it keeps it still, absent since the first.
    History still = file.open({kDrive}, day4 + 3600);
    ASSERT_EQ(still.channelCount(), 2);
    EXPECT_EQ(still.channel(1).absentSince, day4);
    ASSERT_TRUE(file.save(still));
    // The driver is back: its week is there, and it goes on.
    History back = file.open({kDrive, kGpu}, day4 + 7200);
    ASSERT_EQ(back.channelCount(), 2);
    EXPECT_EQ(back.channel(1).absentSince, 0);
    EXPECT_EQ(minutes(back, 1).size(), 3U * 1440U);
    EXPECT_EQ(csvOf(back).find("absent since"), std::string::npos);
    EXPECT_TRUE(said.empty()) << said.front();
}

TEST(HistoryAbsent, KeptUpToItsSevenDaysAndUpToALimit) {
    TempFolder tmp("velmon-history");
    HistoryFile file(tmp.root.string(), {});
    std::vector<HistoryChannel> many{kDrive};
    for (std::size_t i = 0; i < History::kAbsentLimit + 5; ++i)
        many.push_back({"gone" + std::to_string(i), "Gone " + std::to_string(i), "RPM", kFanScale});
    {
        History h(many);
        h.add(0, kT0, 40);
        // Sensor i last read i minutes after kT0: the newest are those of the highest i.
        for (int c = 1; c < h.channelCount(); ++c) h.add(c, kT0 + 60 * c, 900);
        ASSERT_TRUE(file.save(h));
    }
    const std::int64_t later = kT0 + 3600;
    History few = file.open({kDrive}, later);
    ASSERT_EQ(static_cast<std::size_t>(few.channelCount()), 1 + History::kAbsentLimit);
    EXPECT_EQ(few.channel(1).key, "gone" + std::to_string(History::kAbsentLimit + 4)) << "the newest first";
    EXPECT_EQ(few.channel(few.channelCount() - 1).key, "gone5");
    // Seven days after their last reading nothing of them is left to keep:
    // not taken at a start, and not written by a Velmon that ran on that long.
    History weekOn = file.open({kDrive}, kT0 + 60 * 20 + 7 * 86400);
    EXPECT_EQ(static_cast<std::size_t>(weekOn.channelCount()), 1 + History::kAbsentLimit - 15);
    few.add(0, kT0 + 60 * 20 + 7 * 86400, 41);
    const std::string bytes = few.save();
    EXPECT_EQ(History::absentChannels(spanOf(bytes), {kDrive}, kT0 + 60 * 20 + 7 * 86400).size(),
              History::kAbsentLimit - 15);
}

TEST(HistoryAbsent, FirstVersionChannelsAreNamedByTheirKeysAndSteps) {
    const std::string old = v1File({
        {"in2", 100, {{kT0 + 60, 331}}, 329, 333},
        {"amdgpu-pci-0300/temp1", 10, {{kT0 + 60, 605}}, 600, 610},
        {"amdgpu-pci-0300/fan1", 1, {{kT0 + 60, 1500}}, 1400, 1600},
    });
    const auto absent = History::absentChannels(spanOf(old), {{"cpu-temp", "CPU Temperature", "°C", kTempScale}}, kT0 + 120);
    ASSERT_EQ(absent.size(), 3U);
    EXPECT_EQ(absent[0].caption, "+3.3V");
    EXPECT_EQ(absent[0].unit, "V");
    EXPECT_EQ(absent[0].scale, kVoltScale);
    EXPECT_EQ(absent[1].caption, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(absent[1].unit, "°C");
    EXPECT_EQ(absent[2].unit, "RPM");
    History h({{"cpu-temp", "CPU Temperature", "°C", kTempScale}, absent[0], absent[1], absent[2]});
    ASSERT_EQ(h.load(spanOf(old)), History::Load::Loaded);
    EXPECT_FLOAT_EQ(readings(h, 1)[0].value, 3.31F);
    EXPECT_FLOAT_EQ(readings(h, 2)[0].value, 60.5F);
}

// ---- Steps of the wall clock ------------------------------------------------------

struct SteppedClock : Clock {
    WallTime wall = WallTime{} + std::chrono::seconds(kT0);
    Elapsed since{};
    WallTime now() const override { return wall; }
    Elapsed elapsed() const override { return since; }
    void pass(std::chrono::seconds s) {
        wall += s;
        since += s;
    }
};

TEST(HistoryClock, AStepOfTheWallClockKeepsEveryRowInOrder) {
    struct Case {
        const char* name;
        std::int64_t step;  // seconds the wall clock is set by, between two readings
    };
    for (const Case& k : {Case{"an hour back", -3600}, Case{"an hour forward", 3600}, Case{"a day back", -86400},
                          Case{"30 s back", -30}, Case{"90 s forward", 90}}) {
        SCOPED_TRACE(k.name);
        SteppedClock clock;
        History h(boardHistoryChannels());
        HistoryFeed feed(clock, h);
        // Two hours of a reading every 5 s, then the step, then 10 minutes more.
        for (int i = 0; i < 2 * 720; ++i) {
            clock.pass(std::chrono::seconds(5));
            feed.reading(kCpuTemp, static_cast<float>(40 + i % 20));
        }
        const std::size_t minutesBefore = minutes(h, kCpuTemp).size();
        ASSERT_EQ(minutesBefore, 121U);
        clock.wall += std::chrono::seconds(k.step);
        for (int i = 0; i < 120; ++i) {
            clock.pass(std::chrono::seconds(5));
            feed.reading(kCpuTemp, 70);
        }
        const auto m = minutes(h, kCpuTemp);
        EXPECT_GE(m.size(), minutesBefore + 9) << "minutes were dropped";
        for (std::size_t i = 1; i < m.size(); ++i) ASSERT_LT(m[i - 1].minute, m[i].minute);
        // The hour's readings, less at most a minute's where the step was
        // not whole minutes (history moves by whole minutes, never back).
        const auto r = readings(h, kCpuTemp);
        EXPECT_GE(r.size(), 720U - 12U) << "the hour's readings were dropped";
        for (std::size_t i = 1; i < r.size(); ++i) ASSERT_LT(r[i - 1].second, r[i].second);
        // The newest reading is at the clock's time as it is now.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock.wall.time_since_epoch()).count();
        EXPECT_EQ(r.back().second, now);
        EXPECT_EQ(r.back().value, 70);
        EXPECT_EQ(h.lastSecond(), now);
    }
}

TEST(HistoryClock, AClockSetBackWhileVelmonWasNotRunningMovesTheHistoryBack) {
    TempFolder tmp("velmon-history");
    std::vector<std::string> said;
    HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
    {
        History h(boardHistoryChannels());
        for (std::int64_t t = 0; t < 7200; t += 5) h.add(kCpuTemp, kT0 + t, 45);
        ASSERT_TRUE(file.save(h));
    }
    // Started with the clock an hour and a half before the newest reading.
    const std::int64_t now = kT0 + 7200 - 5400;
    History h = file.open(boardHistoryChannels(), now);
    EXPECT_EQ(minutes(h, kCpuTemp).size(), 120U);
    EXPECT_LT(h.lastSecond(), now);
    EXPECT_GT(h.lastSecond(), now - 120);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_NE(said[0].find("moved back by 1 h 30 min"), std::string::npos) << said[0];
    // The readings that come go on after it, and the move is kept in the file.
    h.add(kCpuTemp, now, 50);
    EXPECT_EQ(readings(h, kCpuTemp).back().value, 50);
    History back(boardHistoryChannels());
    ASSERT_EQ(back.load(spanOf(h.save())), History::Load::Loaded);
    EXPECT_EQ(back.lastSecond(), now);
    EXPECT_EQ(minutes(back, kCpuTemp).size(), 121U);
}

// ---- The file on disk: numbered aside, links and FIFOs ----------------------------

TEST(HistoryFileOnDisk, EachDamagedFileIsKeptUnderANumberOfItsOwn) {
    TempFolder tmp("velmon-history");
    std::vector<std::string> said;
    HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
    using namespace std::string_literals;
    const std::vector<std::string> damaged{"VELMONHI\1\0\0\0first"s, "not a history"s, "VELMONHI\2\0\0\0third"s};
    for (const std::string& bytes : damaged) {
        std::ofstream(tmp.root / "history.bin", std::ios::binary) << bytes;
        History h(boardHistoryChannels());
        file.load(h);
    }
    const std::vector<std::string> names{"history.bin.bad", "history.bin.bad.2", "history.bin.bad.3"};
    ASSERT_EQ(said.size(), 3U);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fileBytes(tmp.root / names[i]), damaged[i]) << names[i];
        EXPECT_NE(said[i].find(names[i] + " and history starts afresh"), std::string::npos) << said[i];
    }
    EXPECT_FALSE(fs::exists(tmp.root / "history.bin"));
}

TEST(HistoryFileOnDisk, ALinkIsNeitherReadNorWrittenThrough) {
    TempFolder tmp("velmon-history");
    std::vector<std::string> said;
    HistoryFile elsewhere((tmp.root / "elsewhere").string(), {});
    History week(boardHistoryChannels());
    week.add(kCpuTemp, kT0, 45);
    ASSERT_TRUE(elsewhere.save(week));
    const std::string target = fileBytes(tmp.root / "elsewhere/history.bin");
    fs::create_directories(tmp.root / "state");
    fs::create_symlink(tmp.root / "elsewhere/history.bin", tmp.root / "state/history.bin");
    HistoryFile file((tmp.root / "state").string(), [&](const std::string& s) { said.push_back(s); });
    History h = file.open(boardHistoryChannels(), kT0 + 60);
    EXPECT_EQ(h.lastSecond(), 0) << "read through the link";
    ASSERT_EQ(said.size(), 1U);
    EXPECT_NE(said[0].find("is a symbolic link, which Velmon does not follow"), std::string::npos) << said[0];
    h.add(kCpuFan, kT0 + 60, 1200);
    ASSERT_TRUE(file.save(h));
    EXPECT_FALSE(fs::is_symlink(tmp.root / "state/history.bin")) << "the link was written through";
    EXPECT_EQ(fileBytes(tmp.root / "elsewhere/history.bin"), target);
    History back = file.open(boardHistoryChannels(), kT0 + 120);
    EXPECT_EQ(back.lastSecond(), kT0 + 60);
}

TEST(HistoryFileOnDisk, AFifoInItsPlaceIsPutAsideWithoutWaiting) {
    TempFolder tmp("velmon-history");
    std::vector<std::string> said;
    ASSERT_EQ(::mkfifo((tmp.root / "history.bin").c_str(), 0600), 0);
    HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
    History h = file.open(boardHistoryChannels(), kT0);
    ASSERT_EQ(said.size(), 1U);
    EXPECT_NE(said[0].find("is not a plain file (a FIFO); it is kept as"), std::string::npos) << said[0];
    EXPECT_TRUE(fs::is_fifo(tmp.root / "history.bin.bad"));
    EXPECT_TRUE(file.save(h));
}

TEST(HistoryExport, OnlyAPlainFileIsWritten) {
    TempFolder tmp("velmon-history");
    History h(boardHistoryChannels());
    h.add(kIn2, kT0, 3.312F);
    ASSERT_EQ(::mkfifo((tmp.root / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string why;  // a part of the answer; empty: written
    };
    const std::vector<Case> cases{
        {(tmp.root / "out.csv").string(), ""},
        {(tmp.root / "fifo").string(), "is not a plain file (a FIFO)"},
        {"/dev/null", "is not a plain file (a device)"},
        {tmp.root.string(), "is not a plain file (a folder)"},
        {(tmp.root / "no/such/folder.csv").string(), "No such file or directory"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const std::string why = exportHistoryCsv(h, k.path);
        if (k.why.empty()) EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(k.why), std::string::npos) << why;
    }
    EXPECT_NE(fileBytes(tmp.root / "out.csv").find(",+3.3V,3.312,V\n"), std::string::npos);
    // A file written before is written over, not added to.
    ASSERT_EQ(exportHistoryCsv(History(boardHistoryChannels()), (tmp.root / "out.csv").string()), "");
    EXPECT_EQ(fileBytes(tmp.root / "out.csv"), "time,channel,value,unit\nminute,channel,min,max,mean,unit\n");
}

}  // namespace
}  // namespace velmon::test
