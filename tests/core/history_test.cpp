// History: the hour ring, the minute tier, fixed memory, the file and the CSV.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "History.h"
#include "HistoryFile.h"

// Counts the allocations, to show that adding readings makes none.
namespace {
std::size_t gAllocations = 0;
}
// Every global allocation is counted, so a test can compare the count before and after a run of
// calls. A request for zero bytes asks malloc for one, so each call still gets its own non-null
// pointer.
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The compiler cannot see that operator new above is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must also go to free, because the counting operator new above gets its memory
// from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace velmon::test {
namespace {

namespace fs = std::filesystem;
// These are indices into boardHistoryChannels(), and the CSV test expects them to be CPU Fan, CPU
// Temperature and +5V.
constexpr int kCpuFan = 0, kCpuTemp = 3, kIn3 = 8;
// 2026-12-13 08:10:00 UTC, the start of a minute.
constexpr std::int64_t kT0 = 1797149400;

// Copies one channel's ring, oldest first, through the forEachReading callback. It allocates, so
// it must not run between two reads of gAllocations.
std::vector<History::Reading> readings(const History& h, int c) {
    std::vector<History::Reading> out;
    h.forEachReading(c, [&](const History::Reading& r) { out.push_back(r); });
    return out;
}

// Copies one channel's closed and open minutes in the order forEachMinute gives them.
std::vector<History::Minute> minutes(const History& h, int c) {
    std::vector<History::Minute> out;
    h.forEachMinute(c, [&](const History::Minute& m) { out.push_back(m); });
    return out;
}

// Three days at one reading every five seconds, on every channel, plus a gap. The count must not
// move, so add and gap never allocate once the History is built.
TEST(History, MemoryPerChannelIsFixedAndSmall) {
    EXPECT_LE(History::bytesPerChannel(), 64U * 1024U);
    History h(boardHistoryChannels());
    const std::size_t before = gAllocations;
    for (std::int64_t t = 0; t < 3 * 86400; t += 5)
        for (int c = 0; c < h.channelCount(); ++c) h.add(c, kT0 + t, static_cast<float>(t % 97));
    h.gap(kCpuTemp, kT0 + 3 * 86400);
    EXPECT_EQ(gAllocations, before);
}

// Each case gives the kept count and the oldest second for one interval. At interval 5 the last
// second is 4000; 720 readings reach back to 4000 − 719·5 = 405. At interval 7 the last second is
// 10808, and 515 readings reach back to 10808 − 514·7 = 7210. With a span of 100 under an hour,
// all 101 readings stay.
TEST(History, RingKeepsTheLastHourOldestFirst) {
    struct Case {
        int interval;
        std::int64_t span;
        std::size_t kept;
        std::int64_t oldest;
    };
    for (const Case& k : {Case{1, 4000, 3600, 4000 - 3599}, Case{5, 4000, 720, 405}, Case{1, 100, 101, 0},
                          Case{7, 3600 * 3 + 11, 515, 7210}}) {
        SCOPED_TRACE(k.interval);
        History h(boardHistoryChannels());
        for (std::int64_t t = 0; t <= k.span; t += k.interval) h.add(kCpuFan, kT0 + t, static_cast<float>(t));
        const auto r = readings(h, kCpuFan);
        ASSERT_EQ(r.size(), k.kept);
        EXPECT_EQ(r.front().second, kT0 + k.oldest);
        EXPECT_EQ(r.front().value, static_cast<float>(k.oldest));
        for (std::size_t i = 1; i < r.size(); ++i) {
            // Consecutive kept readings are exactly one interval apart, and each value equals its
            // offset from kT0.
            EXPECT_EQ(r[i].second - r[i - 1].second, k.interval);
            EXPECT_EQ(r[i].value, static_cast<float>(r[i].second - kT0));
        }
    }
}

// A gap leaves no reading and adds nothing to the minute, so the min stays 45 and the mean is (45
// + 47) / 2 = 46.
TEST(History, AFailedReadIsAGapNotAZero) {
    History h(boardHistoryChannels());
    h.add(kCpuTemp, kT0 + 1, 45);
    h.gap(kCpuTemp, kT0 + 2);
    h.add(kCpuTemp, kT0 + 3, 47);
    const auto r = readings(h, kCpuTemp);
    ASSERT_EQ(r.size(), 2U);
    EXPECT_EQ(r[0].value, 45);
    EXPECT_EQ(r[1].value, 47);
    const auto m = minutes(h, kCpuTemp);
    ASSERT_EQ(m.size(), 1U);
    EXPECT_EQ(m[0].min, 45);
    EXPECT_EQ(m[0].mean, 46);
}

// Minute is the integer division of the second by 60, since kT0 is itself a minute start. Seconds
// 55 and 59 fall in minute 0 (mean 53), and 60 and 65 fall in minute 1 (mean 46). A minute with no
// readings, or with only failed reads, gives no entry at all.
TEST(History, MinuteTierAcrossBoundariesAndGaps) {
    struct Sample {
        std::int64_t at;
        std::optional<float> value;
    };
    struct Expect {
        std::int64_t minute;  // after kT0
        float min, max, mean;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        std::vector<Expect> expect;
    };
    const std::vector<Case> cases{
        {"one minute", {{0, 40}, {20, 50}, {40, 60}}, {{0, 40, 60, 50}}},
        {"boundary", {{55, 45}, {59, 61}, {60, 45}, {65, 47}}, {{0, 45, 61, 53}, {1, 45, 47, 46}}},
        {"minutes without readings are gaps", {{10, 50}, {190, 52}}, {{0, 50, 50, 50}, {3, 52, 52, 52}}},
        {"failed reads only: no minute", {{10, 50}, {70, std::nullopt}, {80, std::nullopt}, {130, 51}},
         {{0, 50, 50, 50}, {2, 51, 51, 51}}},
        {"mean kept closely", {{0, 40}, {1, 41}, {2, 41}, {3, 41}, {60, 0}}, {{0, 40, 41, 40.75F}, {1, 0, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        History h(boardHistoryChannels());
        for (const Sample& s : k.samples) {
            if (s.value) h.add(kCpuTemp, kT0 + s.at, *s.value);
            else h.gap(kCpuTemp, kT0 + s.at);
        }
        const auto m = minutes(h, kCpuTemp);
        ASSERT_EQ(m.size(), k.expect.size());
        for (std::size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].minute, kT0 / 60 + k.expect[i].minute);
            EXPECT_FLOAT_EQ(m[i].min, k.expect[i].min);
            EXPECT_FLOAT_EQ(m[i].max, k.expect[i].max);
            // The mean is only checked to within 0.05; the case {40, 41, 41, 41} expects 40.75.
            EXPECT_NEAR(m[i].mean, k.expect[i].mean, 0.05);
        }
    }
}

// Eight days of one reading a minute overfill the tier. The oldest kept minute has index 8·1440 −
// kMinuteSlots, and its value is that index modulo 1000.
TEST(History, SevenDaysOfMinutes) {
    History h(boardHistoryChannels());
    for (std::int64_t m = 0; m < 8 * 1440; ++m) h.add(kCpuFan, kT0 + m * 60, static_cast<float>(m % 1000));
    const auto m = minutes(h, kCpuFan);
    ASSERT_EQ(m.size(), static_cast<std::size_t>(History::kMinuteSlots));
    EXPECT_EQ(m.back().minute - m.front().minute, History::kMinuteSlots - 1);
    EXPECT_EQ(m.front().min, static_cast<float>((8 * 1440 - History::kMinuteSlots) % 1000));
}

// A step back of ten seconds replaces the newest reading, leaving one reading valued 990. A step
// back of 1000 seconds drops the channel's ring, leaving only the reading at kT0.
TEST(History, ClockSetBackFarStartsTheChannelAfresh) {
    History h(boardHistoryChannels());
    h.add(kCpuFan, kT0 + 1000, 1000);
    h.add(kCpuFan, kT0 + 990, 990);  // a small step back: the newest second
    EXPECT_EQ(readings(h, kCpuFan).size(), 1U);
    EXPECT_EQ(readings(h, kCpuFan).back().value, 990);
    h.add(kCpuFan, kT0, 1);
    const auto r = readings(h, kCpuFan);
    ASSERT_EQ(r.size(), 1U);
    EXPECT_EQ(r[0].second, kT0);
}

TEST(History, ClearEmptiesEveryChannel) {
    History h(boardHistoryChannels());
    h.add(kCpuFan, kT0, 1200);
    h.add(kIn3, kT0, 5.1F);
    h.clear();
    EXPECT_TRUE(readings(h, kCpuFan).empty());
    EXPECT_TRUE(minutes(h, kIn3).empty());
    EXPECT_EQ(h.lastSecond(), 0);
}

// save() must not bump the revision. Each of add, gap and clear must raise it above the previous
// value.
TEST(History, RevisionTellsOfChanges) {
    History h(boardHistoryChannels());
    const auto r0 = h.revision();
    static_cast<void>(h.save());
    EXPECT_EQ(h.revision(), r0) << "saving is no change";
    h.add(kCpuFan, kT0, 1200);
    const auto r1 = h.revision();
    EXPECT_GT(r1, r0);
    h.gap(kCpuFan, kT0 + 1);
    EXPECT_GT(h.revision(), r1);
    const auto r2 = h.revision();
    h.clear();
    EXPECT_GT(h.revision(), r2);
}

// Readings every five seconds for seconds 0 through 195, with CPU Temperature switching from 45 to
// 61 at second 100. +5V gets a gap at every multiple of 20, which leaves 30 readings out of 40.
History filled() {
    History h(boardHistoryChannels());
    for (std::int64_t t = 0; t < 200; t += 5) {
        h.add(kCpuFan, kT0 + t, static_cast<float>(1200 + t));
        h.add(kCpuTemp, kT0 + t, t < 100 ? 45.0F : 61.0F);
        if (t % 20 == 0) h.gap(kIn3, kT0 + t);
        else h.add(kIn3, kT0 + t, 5.1F);
    }
    return h;
}

TEST(HistoryFileFormat, RoundTrip) {
    const History h = filled();
    const std::string bytes = h.save();
    History back(boardHistoryChannels());
    // load takes a byte span over the saved string; Loaded means every channel was replaced from
    // it.
    ASSERT_EQ(back.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
              History::Load::Loaded);
    for (int c : {kCpuFan, kCpuTemp, kIn3}) {
        const auto a = readings(h, c), b = readings(back, c);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].second, b[i].second);
            EXPECT_EQ(a[i].value, b[i].value);
        }
        const auto ma = minutes(h, c), mb = minutes(back, c);
        ASSERT_EQ(ma.size(), mb.size());
        for (std::size_t i = 0; i < ma.size(); ++i) EXPECT_EQ(ma[i].mean, mb[i].mean);
    }
    // The open minute goes on where it stopped.
    back.add(kCpuTemp, kT0 + 200, 61);
    // Second 200 falls in the same minute as seconds 180 to 195, so the loaded open minute takes
    // the reading, and the saved size stays the same.
    EXPECT_EQ(back.save().size(), bytes.size());
}

TEST(HistoryFileFormat, ChannelsAreMatchedByKey) {
    const History h = filled();
    const std::string bytes = h.save();
    // A later Velmon with the channels in another order and one more.
    auto list = boardHistoryChannels();
    // After the swap, saved CPU Temperature data must arrive at index 0 by its key. The appended
    // channel is absent from the file.
    std::swap(list[0], list[3]);
    list.push_back({"nvme0-composite", "Composite", "°C", 10});
    History back(list);
    ASSERT_EQ(back.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
              History::Load::Loaded);
    EXPECT_EQ(readings(back, 0).size(), readings(h, kCpuTemp).size());
    EXPECT_EQ(readings(back, 0).back().value, 61);
    // A channel with no matching data in the file stays empty after load.
    EXPECT_TRUE(readings(back, 12).empty());
}

TEST(HistoryFileFormat, BadBytesLeaveHistoryAsItWas) {
    const std::string good = filled().save();
    struct Case {
        const char* name;
        std::string bytes;
        History::Load expect;
    };
    std::string flipped = good;
    // Flipping one bit in the middle must be caught as Damaged.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    std::string version = good;
    // Byte 8 follows the eight-byte magic. An unknown value there reads as Foreign rather than
    // Damaged.
    version[8] = 3;  // one no Velmon wrote yet
    std::string longer = good;
    // The extra byte goes in just before the last four, so the ending those four bytes hold is
    // kept but the length no longer fits.
    longer.insert(longer.size() - 4, "x");
    const std::vector<Case> cases{
        {"empty", "", History::Load::Foreign},
        {"text", "[ZORVMonitor]\nCPUFan=2800\n", History::Load::Foreign},
        {"magic only", "VELMONHI", History::Load::Damaged},
        {"truncated", good.substr(0, good.size() - 1000), History::Load::Damaged},
        {"no hash", good.substr(0, good.size() - 4), History::Load::Damaged},
        {"a byte changed", flipped, History::Load::Damaged},
        {"another version", version, History::Load::Foreign},
        {"a byte more", longer, History::Load::Damaged},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        History h(boardHistoryChannels());
        // The reading of 999 taken before each load must survive every rejected load, so a failed
        // load changes nothing.
        h.add(kCpuFan, kT0, 999);
        EXPECT_EQ(h.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(k.bytes.data()), k.bytes.size())),
                  k.expect);
        ASSERT_EQ(readings(h, kCpuFan).size(), 1U);
        EXPECT_EQ(readings(h, kCpuFan)[0].value, 999);
    }
}

struct TempFolder {
    fs::path root;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "velmon-history-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is
        // passed.
        root = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // Owner permissions are restored first, so remove_all can delete a folder that a test made
        // read-only. The error_code overloads keep the destructor from throwing.
        fs::permissions(root, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
};

TEST(HistoryFileOnDisk, SavedAndLoaded) {
    TempFolder tmp;
    std::vector<std::string> said;
    // The state/Velmon folder does not exist yet, so a successful save must create it. No message
    // is expected on this path.
    HistoryFile file((tmp.root / "state/Velmon").string(), [&](const std::string& s) { said.push_back(s); });
    ASSERT_TRUE(file.save(filled()));
    History back(boardHistoryChannels());
    file.load(back);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(readings(back, kCpuTemp).size(), readings(filled(), kCpuTemp).size());
}

TEST(HistoryFileOnDisk, DamagedFileIsPutAsideAndSaidOnce) {
    // Both a damaged file (right magic, garbage after it) and a foreign one are renamed to
    // history.bin.bad. One message reports the rename and the fresh start.
    for (const std::string& bytes : {std::string("VELMONHI\1\0\0\0garbage"), std::string("not a history")}) {
        TempFolder tmp;
        std::vector<std::string> said;
        HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
        std::ofstream(tmp.root / "history.bin", std::ios::binary) << bytes;
        History h(boardHistoryChannels());
        file.load(h);
        ASSERT_EQ(said.size(), 1U);
        EXPECT_NE(said[0].find("history.bin.bad"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("starts afresh"), std::string::npos) << said[0];
        EXPECT_TRUE(fs::exists(tmp.root / "history.bin.bad"));
        EXPECT_FALSE(fs::exists(tmp.root / "history.bin"));
        EXPECT_EQ(h.lastSecond(), 0);
        // Nothing more to say at the next start.
        History again(boardHistoryChannels());
        // With history.bin gone, a second load finds nothing and must say nothing more.
        file.load(again);
        EXPECT_EQ(said.size(), 1U);
    }
}

TEST(HistoryFileOnDisk, UnwritableFolderIsSaidOnce) {
    // root ignores the permission bits, so the failure this test needs cannot happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempFolder tmp;
    // Read and execute without write, so the file cannot be created. Both saves fail, but the
    // problem is reported once.
    fs::permissions(tmp.root, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> said;
    HistoryFile file(tmp.root.string(), [&](const std::string& s) { said.push_back(s); });
    EXPECT_FALSE(file.save(filled()));
    EXPECT_FALSE(file.save(filled()));
    EXPECT_EQ(said.size(), 1U);
}

// TZ CET-1 is one hour east of UTC, so times print with +01:00. TZ is unset again after the CSV is
// written, so later tests see the usual zone.
TEST(HistoryCsv, RowsInTimeOrderWithOffsets) {
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    History h(boardHistoryChannels());
    h.add(kCpuFan, kT0 + 60, 1250);
    h.add(kCpuTemp, kT0 + 60, 45);
    h.add(kIn3, kT0 + 61, 5.1F);
    h.add(kCpuTemp, kT0 + 61, 61);
    h.gap(kIn3, kT0 + 62);
    std::string csv;
    writeHistoryCsv(h, [&](std::string_view s) { csv.append(s); });
    ::unsetenv("TZ");
    ::tzset();
    // Rows go by second, then by channel index. At second 61 CPU Temperature comes before +5V even
    // though it was added later, and the gap at second 62 writes no row.
    EXPECT_EQ(csv,
              "time,channel,value,unit\n"
              "2026-12-13T09:11:00+01:00,CPU Fan,1250,RPM\n"
              "2026-12-13T09:11:00+01:00,CPU Temperature,45,°C\n"
              "2026-12-13T09:11:01+01:00,CPU Temperature,61,°C\n"
              "2026-12-13T09:11:01+01:00,+5V,5.1,V\n"
              "minute,channel,min,max,mean,unit\n"
              "2026-12-13T09:11:00+01:00,CPU Fan,1250,1250,1250,RPM\n"
              "2026-12-13T09:11:00+01:00,CPU Temperature,45,61,53,°C\n"
              "2026-12-13T09:11:00+01:00,+5V,5.1,5.1,5.1,V\n");
}

// The feed stamps each reading with the clock's time. A nullopt reading becomes a gap, so the two
// kept readings are ten seconds apart.
TEST(HistoryFeedTest, TakesTheClocksTime) {
    struct FakeClock : Clock {
        WallTime t = WallTime{} + std::chrono::seconds(kT0);
        WallTime now() const override { return t; }
    } clock;
    History h(boardHistoryChannels());
    HistoryFeed feed(clock, h);
    feed.reading(kCpuTemp, 45);
    clock.t += std::chrono::seconds(5);
    feed.reading(kCpuTemp, std::nullopt);
    clock.t += std::chrono::seconds(5);
    feed.reading(kCpuTemp, 61);
    const auto r = readings(h, kCpuTemp);
    ASSERT_EQ(r.size(), 2U);
    EXPECT_EQ(r[1].second - r[0].second, 10);
}

}  // namespace
}  // namespace velmon::test
