// The exported C functions, through a private copy of libzorv.so: each copy
// loaded from its own folder is a fresh library with its own source and its
// own neighbours, which is how "next to the library" is tested.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Channels.h"
#include "zorv.h"

namespace {

namespace fs = std::filesystem;

// Returns an empty string for an unset variable, so paths built from it never start from a null
// pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class LoadedCopy {
public:
    // Copies libzorv.so into dir (with the named stand-ins beside it as the
    // real libraries' file names) and loads it.
    LoadedCopy(const fs::path& dir, bool withDmi, bool withAhd, bool partialDmi = false) {
        fs::create_directories(dir);
        fs::copy_file(env("ZORV_TEST_LIB"), dir / "libzorv.so", fs::copy_options::overwrite_existing);
        const fs::path standins = env("ZORV_STANDIN_DIR");
        if (withDmi)
            fs::copy_file(standins / (partialDmi ? "libzorv_standin_dmi_partial.so" : "libzorv_standin_dmi.so"),
                          dir / "libzorvdmi.so", fs::copy_options::overwrite_existing);
        if (withAhd)
            fs::copy_file(standins / "libzorv_standin_ahd.so", dir / "libzorvahd.so",
                          fs::copy_options::overwrite_existing);
        handle_ = dlopen((dir / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~LoadedCopy() {
        if (handle_) dlclose(handle_);
    }
    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
    [[nodiscard]] void* handle() const { return handle_; }

    // Looks an export up by name and records a failure naming it when absent. The pointer is cast
    // to whatever signature the caller states, so that signature must match the export.
    template <typename Fn>
    Fn fn(const char* name) const {
        void* p = dlsym(handle_, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<Fn>(p);
    }
    int16_t reading(const char* name) const { return fn<int16_t (*)()>(name)(); }
    // The 80-byte buffer is filled with 0x7f first, so a string the export leaves unterminated
    // shows up as no NUL within the buffer instead of reading on past its end. The export's own
    // return value is ignored here.
    std::string text(const char* name) const {
        std::array<char, 80> buf;
        buf.fill('\x7f');
        fn<void* (*)(char*)>(name)(buf.data());
        const void* nul = std::memchr(buf.data(), '\0', buf.size());
        EXPECT_NE(nul, nullptr) << name << " left no NUL within 80 bytes";
        return nul ? std::string(buf.data()) : std::string();
    }

private:
    void* handle_ = nullptr;
};

class Exports : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME points at a folder inside the test's own directory, so a zorv.conf under
    // xdg/zorv is the only user config the loaded copy can find.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorv-exports-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "xdg");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZORV_SOURCE");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// One export and the inclusive range its reading must fall in on the simulated board.
struct Export {
    const char* name;
    int low, high;
};

// Units and ranges of every reading on the simulated board.
const Export kSimReadings[] = {
    {"GetFanCPURPM", 4200, 4800},  {"GetFanPowerRPM", 3000, 3600},  {"GetFanChasisRPM", 2100, 2700},
    {"GetCPUTemperature", 40, 50}, {"GetMBTemperature", 30, 36},    {"GetVoltIN0", 1900, 2100},
    {"GetVoltIN1", 1900, 2100},    {"GetVoltIN2", 3200, 3400},      {"GetVoltIN3", 4900, 5100},
    {"GetVoltIN4", 11800, 12200},  {"GetVoltIN5", -12200, -11800},  {"GetVoltIN6", -5100, -4900},
};

TEST_F(Exports, SimulatedBoardGivesEveryReadingInItsUnit) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    // Fans are checked in RPM, temperatures in degrees C and voltages in mV: in4 near 12000 stands
    // for about 12 V, and in5 and in6 are negative rails.
    for (const auto& e : kSimReadings) {
        const int v = lib.reading(e.name);
        EXPECT_GE(v, e.low) << e.name;
        EXPECT_LE(v, e.high) << e.name;
    }
}

TEST_F(Exports, FileSourceChangesShowAtTheNextCall) {
    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << "cpu_fan = 4500\nin5 = -12100\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.reading("GetFanCPURPM"), 4500);
    EXPECT_EQ(lib.reading("GetVoltIN5"), -12100);
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 0);  // not in the file
    // The file is rewritten after loading; the next calls read the new values without any reload.
    // -99999 lies below the int16_t range and comes back as -32768, the type's least value. The
    // text "hot" is not a number and reads as 0.
    std::ofstream(readings) << "cpu_fan = 0\nin5 = -99999\ncpu_temp = hot\n";
    EXPECT_EQ(lib.reading("GetFanCPURPM"), 0);
    EXPECT_EQ(lib.reading("GetVoltIN5"), -32768);
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 0);
}

TEST_F(Exports, ANameTheFileNoLongerSetsIsAFailedReadUntilItComesBack) {
    using MaskFn = int32_t (*)();
    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << "cpu_fan = 900\ncpu_temp = 47\nin3 = 5000\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto failures = lib.fn<MaskFn>("GetReadFailures");
    // The mask holds one bit per channel at its index: bit 0 cpu_fan, bit 3 cpu_temp, bit 8 in3,
    // the three channels the file names.
    ASSERT_EQ(lib.fn<MaskFn>("GetChannelMask")(), (1 << 0) | (1 << 3) | (1 << 8));
    EXPECT_EQ(failures(), 0);  // nothing read yet

    const struct {
        const char* file;
        int32_t failed;  // after reading the fan, the CPU temperature, +5 V and the never-set mainboard
    } cases[] = {
        {"cpu_fan = 900\ncpu_temp = 47\nin3 = 5000\n", 0},
        {"cpu_fan = 900\nin3 = 5000\n", 1 << 3},                    // the temperature's line removed
        {"cpu_fan = 0\ncpu_temp = 47\nin3 =\n", 1 << 8},            // a stopped fan is a reading; an empty value is not
        {"", (1 << 0) | (1 << 3) | (1 << 8)},                       // nothing left
        {"cpu_fan = 900\ncpu_temp = 47\nin3 = 5000\n", 0},          // back again
    };
    // Each case rewrites the file, then reads all four channels, so the failure mask reflects that
    // round's reads. mb_temp is never named in the file, yet it never shows as a failure. A failed
    // CPU temperature read returns 0.
    for (const auto& c : cases) {
        std::ofstream(readings) << c.file;
        lib.reading("GetFanCPURPM");
        EXPECT_EQ(lib.reading("GetCPUTemperature"), c.failed & (1 << 3) ? 0 : 47) << c.file;
        lib.reading("GetVoltIN3");
        lib.reading("GetMBTemperature");
        EXPECT_EQ(failures(), c.failed) << c.file;
    }
    // Only the fan is read after the file goes, so only bit 0 is set. The other bits keep the
    // result of their last read, which in the last case succeeded.
    fs::remove(readings);  // a file that cannot be read fails every channel it set
    lib.reading("GetFanCPURPM");
    EXPECT_EQ(failures(), 1 << 0);
}

// The reading exports zorv.h lists, in its order.
constexpr const char* kListedReadings[] = {
#define LISTED_READING(name) #name,
    ZORV_READINGS(LISTED_READING)
#undef LISTED_READING
};

// Each listed reading is exported under its name and reads the channel at its
// place in the list: a value set for every channel comes back from that export alone.
TEST_F(Exports, EveryListedReadingIsExportedAndReadsTheChannelAtItsPlace) {
    // The names are paired with the channel table by position, so the two lists must be the same
    // length.
    ASSERT_EQ(std::size(kListedReadings), static_cast<std::size_t>(zorv::kChannelCount));
    std::vector<int> want;
    std::ostringstream file;
    for (const zorv::ChannelRow& row : zorv::kChannels) {
        // Every channel gets a value distinct from every other by its index. For example cpu_temp,
        // at index 3 and a temperature, gets 33, and in3, at index 8, gets 1008. An export that
        // reads the wrong channel therefore returns another channel's number.
        const int i = static_cast<int>(want.size());
        // Plausible and apart: RPM, degrees C, mV.
        want.push_back(row.kind == zorv::ChannelKind::Fan    ? 700 + i
                       : row.kind == zorv::ChannelKind::Temp ? 30 + i
                                                             : 1000 + i);
        file << row.name << " = " << want.back() << "\n";
    }
    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << file.str();
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    for (std::size_t i = 0; i < std::size(kListedReadings); ++i) {
        // Checked with a raw dlsym so that a missing export is reported by name and skipped rather
        // than called.
        if (!dlsym(lib.handle(), kListedReadings[i])) {
            ADD_FAILURE() << kListedReadings[i] << " is listed in zorv.h but not exported";
            continue;
        }
        EXPECT_EQ(lib.reading(kListedReadings[i]), want[i]) << kListedReadings[i];
    }
}

TEST_F(Exports, TheSimulatedBoardNeverFails) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    for (const auto& e : kSimReadings) lib.reading(e.name);
    // Reading all twelve on the simulated board leaves no failure bit set.
    EXPECT_EQ(lib.fn<int32_t (*)()>("GetReadFailures")(), 0);
}

TEST_F(Exports, ChannelMaskNamesTheChannelsTheSourceMeasures) {
    using MaskFn = int32_t (*)();
    ::setenv("ZORV_SOURCE", "sim", 1);
    {
        LoadedCopy lib(dir_ / "sim", false, false);
        ASSERT_TRUE(lib.loaded()) << dlerror();
        // 0xFFF sets the low twelve bits: the simulated board measures every channel.
        EXPECT_EQ(lib.fn<MaskFn>("GetChannelMask")(), 0xFFF);
    }

    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << "cpu_fan = 0\ncpu_temp = 51\nin2 = 3300\nin6 =\nbogus = 1\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    {
        LoadedCopy lib(dir_ / "file", false, false);
        ASSERT_TRUE(lib.loaded()) << dlerror();
        // A fan that reads 0 is there; a name without a value is not.
        EXPECT_EQ(lib.fn<MaskFn>("GetChannelMask")(), (1 << 0) | (1 << 3) | (1 << 7));
    }

    ::setenv("ZORV_SOURCE", "no-such-source", 1);
    LoadedCopy lib(dir_ / "unknown", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    // An unknown source measures nothing, so its mask is 0.
    EXPECT_EQ(lib.fn<MaskFn>("GetChannelMask")(), 0);
}

using DefaultFn = int32_t (*)(int32_t, int32_t*, int32_t*);
// A value no export is expected to write, so any write to a pointer it was placed in shows.
constexpr int32_t kUntouched = 0x5A5A;

TEST_F(Exports, ChannelDefaultRefusesAChannelOutOfRangeOrANullPointerAndWritesNothing) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto def = lib.fn<DefaultFn>("GetChannelDefault");
    // Indices outside 0..11 are refused with -1, down to INT32_MIN, and neither output is touched.
    for (int32_t channel : {-1, 12, 1000, INT32_MIN}) {
        int32_t lower = kUntouched, upper = kUntouched;
        EXPECT_EQ(def(channel, &lower, &upper), -1) << channel;
        EXPECT_EQ(lower, kUntouched) << channel;
        EXPECT_EQ(upper, kUntouched) << channel;
    }
    int32_t v = kUntouched;
    // A null pointer on either side, or on both, is refused with -1, and the other pointer is left
    // as it was.
    EXPECT_EQ(def(0, nullptr, &v), -1);
    EXPECT_EQ(v, kUntouched);
    EXPECT_EQ(def(3, &v, nullptr), -1);
    EXPECT_EQ(v, kUntouched);
    EXPECT_EQ(def(5, nullptr, nullptr), -1);
}

// Every channel answers "the caller's own defaults", with 0 written to both.
void expectSystemDefaults(const LoadedCopy& lib, const char* source) {
    const auto def = lib.fn<DefaultFn>("GetChannelDefault");
    // The count of twelve here matches the twelve channels the simulated board's mask 0xFFF
    // covers.
    for (int32_t channel = 0; channel < 12; ++channel) {
        int32_t lower = kUntouched, upper = kUntouched;
        EXPECT_EQ(def(channel, &lower, &upper), ZORV_DEFAULT_SYSTEM) << source << " channel " << channel;
        EXPECT_EQ(lower, 0) << source << " channel " << channel;
        EXPECT_EQ(upper, 0) << source << " channel " << channel;
    }
}

TEST_F(Exports, TheSimulatedBoardAFileAndAnUnknownSourceKeepTheCallersDefaults) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    {
        LoadedCopy lib(dir_ / "sim", false, false);
        ASSERT_TRUE(lib.loaded()) << dlerror();
        expectSystemDefaults(lib, "sim");
        // Asking a second time must give the same answer as the first.
        expectSystemDefaults(lib, "sim, asked again");
    }
    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << "cpu_fan = 700\ncpu_temp = 45\nin2 = 3300\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    {
        LoadedCopy lib(dir_ / "file", false, false);
        ASSERT_TRUE(lib.loaded()) << dlerror();
        expectSystemDefaults(lib, "file");
    }
    ::setenv("ZORV_SOURCE", "no-such-source", 1);
    LoadedCopy lib(dir_ / "unknown", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    expectSystemDefaults(lib, "unknown");
}

TEST_F(Exports, SourceComesFromZorvConfNextToTheLibrary) {
    const fs::path readings = dir_ / "readings";
    std::ofstream(readings) << "mb_temp = 41\n";
    fs::create_directories(dir_ / "lib");
    // With ZORV_SOURCE cleared by TearDown and no zorv.conf under the test's XDG folder, the
    // source can only come from this zorv.conf beside the loaded copy.
    std::ofstream(dir_ / "lib/zorv.conf") << "source = file:" << readings.string() << "\n";
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.reading("GetMBTemperature"), 41);
}

// What GetSourceError reports, read through a buffer of the given size.
std::pair<int32_t, std::string> sourceError(const LoadedCopy& lib, int32_t size = 256) {
    // One byte beyond size is kept as a guard and must still hold 0x7f afterwards. The NUL is then
    // looked for only within the first size bytes.
    std::string buf(static_cast<std::size_t>(size) + 1, '\x7f');
    const int32_t rc = lib.fn<int32_t (*)(char*, int32_t)>("GetSourceError")(buf.data(), size);
    EXPECT_EQ(buf.back(), '\x7f') << "wrote past the buffer";
    const void* nul = std::memchr(buf.data(), '\0', static_cast<std::size_t>(size));
    EXPECT_NE(nul, nullptr) << "no NUL within the buffer";
    return {rc, nul ? std::string(buf.data()) : std::string()};
}

TEST_F(Exports, UnknownSourceIsReportedWithItsNameAndTheKnownSources) {
    ::setenv("ZORV_SOURCE", "bogus", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 0);
    const auto [rc, text] = sourceError(lib);
    // Return code 1 goes with an unknown source, and every reading from such a source is 0.
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(text,
              "Unknown sensor source \"bogus\" (from ZORV_SOURCE). The sources are: sim, sim:FILE, file:FILE, hwmon.");
    // A short buffer gets the start of the message, still terminated.
    const auto [shortRc, shortText] = sourceError(lib, 8);
    EXPECT_EQ(shortRc, 1);
    // With 8 bytes the export writes the first 7 characters, "Unknown", followed by the NUL.
    EXPECT_EQ(shortText, "Unknown");
}

TEST_F(Exports, MisspeltSourceInZorvConfNamesTheFile) {
    fs::create_directories(dir_ / "lib");
    std::ofstream(dir_ / "lib/zorv.conf") << "source = hwnom\n";
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto [rc, text] = sourceError(lib);
    EXPECT_EQ(rc, 1);
    // When the source comes from a file, the message names that file's full path where it would
    // otherwise name ZORV_SOURCE.
    EXPECT_NE(text.find("\"hwnom\" (from " + (dir_ / "lib/zorv.conf").string() + ")"), std::string::npos) << text;
}

TEST_F(Exports, KnownSourceReportsNoError) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto [rc, text] = sourceError(lib);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(text, "");
    EXPECT_GT(lib.reading("GetCPUTemperature"), 0);
}

TEST_F(Exports, PassesDmiAndCpuNameThroughTheLibrariesNextToIt) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", true, true);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.text("DMI_GetMBProduct"), "P2B-LS Stand-in");
    EXPECT_EQ(lib.text("DMI_GetMBManufacturer"), "Board Maker Inc.");
    EXPECT_EQ(lib.text("DMI_GetBIOSVender"), "Firmware Works");
    EXPECT_EQ(lib.text("DMI_GetBIOSVersion"), "1.00.07-29-characters-long-xx");
    EXPECT_EQ(lib.reading("DMI_GetMBClock"), 450);
    EXPECT_EQ(lib.text("GetCPUName"), "AMD-K6-2");
    EXPECT_EQ(lib.text("GetCPUName"), "AMD-K6-2");
    // DMI_GetBIOSVender returns 1 when it has a string to write.
    EXPECT_EQ(lib.fn<int32_t (*)(char*)>("DMI_GetBIOSVender")(std::array<char, 80>{}.data()), 1);

    // The lookup ran once, with the record of the DMI library.
    void* ahd = dlopen((dir_ / "lib/libzorvahd.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(ahd, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(ahd, "StandinLookups"))(), 1);
    dlclose(ahd);
}

TEST_F(Exports, MissingLibrariesGiveEmptyStringsAndZero) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    for (const char* f : {"DMI_GetMBProduct", "DMI_GetMBManufacturer", "DMI_GetBIOSVender", "DMI_GetBIOSVersion",
                          "GetCPUName"})
        EXPECT_EQ(lib.text(f), "") << f;
    EXPECT_EQ(lib.reading("DMI_GetMBClock"), 0);
    EXPECT_EQ(lib.fn<int32_t (*)(char*)>("GetCPUName")(std::array<char, 80>{}.data()), 0);
}

TEST_F(Exports, MissingFunctionsGiveEmptyStringsAndZero) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", true, false, /*partialDmi=*/true);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.text("DMI_GetMBProduct"), "Only Product");
    EXPECT_EQ(lib.text("DMI_GetBIOSVersion"), "");
    EXPECT_EQ(lib.reading("DMI_GetMBClock"), 0);
    EXPECT_EQ(lib.text("GetCPUName"), "");  // no DMI_GetCPUInfo and no CPU data library
}

TEST_F(Exports, DmiWithoutCpuDataLibraryStillAnswersDmi) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "lib", true, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.text("DMI_GetMBProduct"), "P2B-LS Stand-in");
    EXPECT_EQ(lib.text("GetCPUName"), "");
}

// The choosing exports, on a file source: what the list says, what a save
// writes, and that a reload takes a changed zorv.conf.
TEST_F(Exports, SensorListSaveAndReloadWorkTogether) {
    const fs::path a = dir_ / "a", b = dir_ / "b", conf = dir_ / "xdg/zorv/zorv.conf";
    std::ofstream(a) << "cpu_temp = 47\nmb_temp = 33\n";
    std::ofstream(b) << "cpu_temp = 52\nmb_temp = 35\npower_fan = 760\n";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "# mine\nsource = file:" << a.string() << "\n";
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto list = lib.fn<int32_t (*)(char*, int32_t)>("GetSensorList");
    const auto save = lib.fn<int32_t (*)(const char*, char*, int32_t)>("SetChannelSensors");
    const auto reload = lib.fn<int32_t (*)()>("ReloadSensors");
    // The size is found by asking with a null buffer and size 0. The second call must return that
    // same size. A size of 0 is raised to 1 so the string stays valid.
    auto listed = [&] {
        const int32_t need = list(nullptr, 0);
        std::string text(static_cast<std::size_t>(need > 0 ? need : 1), '\x7f');
        EXPECT_EQ(list(text.data(), need), need);
        return std::string(text.c_str());
    };

    std::string text = listed();
    // rfind with a position of 0 tests whether text starts with the given prefix. The list is
    // tab-separated: first the source with its kind, then the config path in use.
    EXPECT_EQ(text.rfind("source\tfile:" + a.string() + "\tother\nconfig\t" + conf.string() + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("sensor\ttemp\tfile:" + a.string() + "\tcpu_temp\tCPU temperature\t47.000\tcpu_temp\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("channel\tmb_temp\tauto\tmb_temp\t-\n"), std::string::npos) << text;
    EXPECT_NE(text.find("channel\tcpu_fan\tauto\t-\tnot in this source\n"), std::string::npos) << text;

    // A short buffer holds whole lines only.
    const std::string first = "source\tfile:" + a.string() + "\tother\n";
    std::string part(first.size() + 5, '\x7f');
    // A buffer five bytes past the first line still returns the full size needed. Only the
    // complete first line is written, never part of the second.
    EXPECT_EQ(list(part.data(), static_cast<int32_t>(part.size())), list(nullptr, 0));
    EXPECT_EQ(std::string(part.c_str()), first);
    // A null buffer with a nonzero size is refused with -1.
    EXPECT_EQ(list(nullptr, 10), -1);

    std::array<char, 256> message{};
    // On success the message receives the path of the file written. The existing comment and
    // source line are kept, and the new choices are appended.
    EXPECT_EQ(save("mb_temp = none\nin4 = it8686-*/in2 * 6\n", message.data(), 256), 0) << message.data();
    EXPECT_EQ(std::string(message.data()), conf.string());
    std::ifstream in(conf);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), "# mine\nsource = file:" + a.string() + "\nmb_temp = none\nin4 = it8686-*/in2 * 6\n");
    // A bad choice returns 1 with the parse error in the message; null choices return -1.
    EXPECT_EQ(save("cpu_fan = a fan\n", message.data(), 256), 1);
    EXPECT_NE(std::string(message.data()).find("not CHIP/FEATURE"), std::string::npos) << message.data();
    EXPECT_EQ(save(nullptr, message.data(), 256), -1);

    // Read anew only when asked: the choice column follows the file then.
    EXPECT_NE(listed().find("channel\tmb_temp\tauto\t"), std::string::npos);
    std::ofstream(dir_ / "new.conf") << "source = file:" << b.string() << "\nmb_temp = none\n";
    fs::rename(dir_ / "new.conf", conf);
    // The config now names file b, but readings still come from a until reload() is called.
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 47);
    // 0x1A sets bits 1, 3 and 4, which are power_fan, cpu_temp and mb_temp, the three channels
    // file b names. mb_temp counts even though the config maps it to none.
    EXPECT_EQ(reload(), 0x1A);
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 52);
    EXPECT_EQ(lib.fn<int32_t (*)()>("GetChannelMask")(), 0x1A);
    EXPECT_NE(listed().find("channel\tmb_temp\tnone\tmb_temp\t-\n"), std::string::npos)
        << "the file source reads what its file names, whatever the map";
}

TEST_F(Exports, ASaveIntoAFileItCannotParseLeavesItAndSaysWhy) {
    const fs::path conf = dir_ / "xdg/zorv/zorv.conf";
    fs::create_directories(conf.parent_path());
    const std::string garbage = "source = sim\n[a section of another program]\n";
    std::ofstream(conf) << garbage;
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    std::array<char, 256> message{};
    EXPECT_EQ(lib.fn<int32_t (*)(const char*, char*, int32_t)>("SetChannelSensors")("cpu_fan = none\n", message.data(),
                                                                                    256),
              1);
    // The save is refused with 1, and the message carries the same "left as it is" reason and line
    // number that saveChoices gives.
    EXPECT_NE(std::string(message.data()).find("left as it is: line 2"), std::string::npos) << message.data();
    std::ifstream in(conf);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), garbage);
}

// GetWatchTrouble's lines, whole.
std::string troubleText(const LoadedCopy& lib, int32_t* mask = nullptr) {
    // The 1024-byte buffer is assumed to hold every trouble line. The export's return value is a
    // mask, handed back through the optional pointer.
    std::array<char, 1024> buf;
    buf.fill('\x7f');
    const int32_t m = lib.fn<int32_t (*)(char*, int32_t)>("GetWatchTrouble")(buf.data(), 1024);
    if (mask) *mask = m;
    return std::string(buf.data());
}

// A zorv.conf edit whose source names nothing keeps the source that reads and
// says why until a line names one again.
TEST_F(Exports, AnEditWhoseSourceNamesNothingKeepsTheSourceThatReads) {
    const fs::path readings = dir_ / "readings", conf = dir_ / "xdg/zorv/zorv.conf";
    std::ofstream(readings) << "cpu_temp = 47\nmb_temp = 33\n";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "source = file:" << readings.string() << "\n";
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto reload = lib.fn<int32_t (*)()>("ReloadSensors");
    ASSERT_EQ(lib.reading("GetCPUTemperature"), 47);
    EXPECT_EQ(troubleText(lib), "");

    const struct {
        std::string line;
        std::string said;
    } cases[] = {
        {"source = hwmonn", "source\tzorv.conf: source hwmonn names no source; still reading file:" + readings.string() + "\n"},
        {"source = file:/nonexistent",
         "source\tzorv.conf: source file:/nonexistent cannot be read; still reading file:" + readings.string() + "\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(conf) << c.line << "\n";
        // Neither bad source replaces the one in use, so the reload still reports bits 3 and 4,
        // cpu_temp and mb_temp from the readings file.
        EXPECT_EQ(reload(), 0x18) << c.line;
        EXPECT_EQ(lib.reading("GetCPUTemperature"), 47) << c.line;
        int32_t mask = 0;
        EXPECT_EQ(troubleText(lib, &mask), c.said);
        // The trouble mask flags the source problem and also that an earlier source is still in
        // use.
        EXPECT_EQ(mask, ZORV_TROUBLE_SOURCE | ZORV_TROUBLE_SOURCE_BEFORE) << c.line;
        char why[256];
        // GetSourceError describes the source actually reading, which works, so it returns 0 while
        // the trouble text explains the refused line.
        EXPECT_EQ(lib.fn<int32_t (*)(char*, int32_t)>("GetSourceError")(why, 256), 0) << "the source in use reads";
    }
    std::ofstream(conf) << "source = file:" << readings.string() << "\n";
    reload();
    EXPECT_EQ(troubleText(lib), "");
    // A null buffer with a nonzero size is refused with -1, while a null buffer of size 0 is
    // accepted.
    EXPECT_EQ(lib.fn<int32_t (*)(char*, int32_t)>("GetWatchTrouble")(nullptr, 5), -1);
    EXPECT_EQ(lib.fn<int32_t (*)(char*, int32_t)>("GetWatchTrouble")(nullptr, 0), 0);
}

TEST_F(Exports, AReadingsFileThatCannotBeReadIsSaidAtTheStart) {
    ::setenv("ZORV_SOURCE", "file:/nonexistent", 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    char why[256];
    // A file source that cannot be read is reported at load with ZORV_SOURCE_BROKEN, and the
    // message names the path.
    EXPECT_EQ(lib.fn<int32_t (*)(char*, int32_t)>("GetSourceError")(why, 256), ZORV_SOURCE_BROKEN);
    EXPECT_NE(std::string(why).find("/nonexistent"), std::string::npos) << why;
}

// A file: sensor stuck at a value its kind cannot have fails its read and says why.
TEST_F(Exports, AFileValueNoSensorCanHaveIsNoReading) {
    const fs::path readings = dir_ / "readings";
    // -128 C and 65535 RPM are treated as values no sensor can have, so the two channels holding
    // them fail their reads (bits 0 and 3) and read as 0. in3's 5000 is an ordinary reading.
    std::ofstream(readings) << "cpu_temp = -128\ncpu_fan = 65535\nin3 = 5000\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 0);
    EXPECT_EQ(lib.reading("GetFanCPURPM"), 0);
    EXPECT_EQ(lib.reading("GetVoltIN3"), 5000);
    EXPECT_EQ(lib.fn<int32_t (*)()>("GetReadFailures")(), (1 << 0) | (1 << 3));
    int32_t mask = 0;
    // The trouble lines follow channel order: cpu_fan, at index 0, comes before cpu_temp, at index
    // 3.
    EXPECT_EQ(troubleText(lib, &mask), "cpu_fan\tstuck at 65535 RPM\ncpu_temp\tstuck at -128 C\n");
    EXPECT_EQ(mask, (1 << 0) | (1 << 3));
    std::ofstream(readings) << "cpu_temp = 52\ncpu_fan = 900\nin3 = 5000\n";
    EXPECT_EQ(lib.reading("GetCPUTemperature"), 52);
    EXPECT_EQ(lib.reading("GetFanCPURPM"), 900);
    // Fixed values clear both lines at the next reads, with no reload.
    EXPECT_EQ(troubleText(lib), "");
}

}  // namespace

namespace {

TEST_F(Exports, FanDriveAndMachineKindBySource) {
    using DriveFn = int32_t (*)(int32_t);
    using KindFn = int32_t (*)();
    ::setenv("ZORV_SOURCE", "sim", 1);
    {
        LoadedCopy lib(dir_ / "sim", false, false);
        ASSERT_TRUE(lib.loaded()) << dlerror();
        const auto drive = lib.fn<DriveFn>("GetFanDrive");
        // On the simulated board every index answers -1, including indices outside the channel
        // range.
        for (int32_t channel : {-1, 0, 1, 2, 3, 11, 12, INT32_MIN, INT32_MAX})
            EXPECT_EQ(drive(channel), -1) << channel;  // the simulated board has no drive to read
        EXPECT_EQ(lib.fn<KindFn>("GetMachineKind")(), ZORV_MACHINE_BOARD);
        EXPECT_EQ(lib.fn<KindFn>("GetSimulated")(), 1) << "the simulated board is the board, and simulated";
    }

    const fs::path readings = dir_ / "readings";
    // cpu_fan reads 0 but still has a drive of 0; chassis_fan's 300 lies over the range; power_fan
    // has a drive but no reading.
    std::ofstream(readings) << "cpu_fan = 0\ncpu_fan_drive = 0\nchassis_fan = 700\nchassis_fan_drive = 300\n"
                               "power_fan_drive = 90\ncpu_temp = 47\n";
    ::setenv("ZORV_SOURCE", ("file:" + readings.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "file", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto drive = lib.fn<DriveFn>("GetFanDrive");
    const auto kind = lib.fn<KindFn>("GetMachineKind");
    EXPECT_EQ(drive(0), 0);
    // Index 1 is power_fan: a drive counts only for a fan the file gives a reading.
    EXPECT_EQ(drive(1), -1);   // a drive of a fan the file does not set is nobody's
    // 300 is clamped down to 255.
    EXPECT_EQ(drive(2), 255);  // clamped
    EXPECT_EQ(drive(3), -1);   // not a fan
    EXPECT_EQ(kind(), ZORV_MACHINE_BOARD);
    // Rewriting the file changes both the drive and the machine kind at the very next call, with
    // no reload.
    std::ofstream(readings) << "machine = today\ncpu_fan = 0\ncpu_fan_drive = 150\n";
    EXPECT_EQ(drive(0), 150);  // read at the call
    EXPECT_EQ(kind(), ZORV_MACHINE_TODAY);
    EXPECT_EQ(lib.fn<KindFn>("GetSimulated")(), 0) << "a file stands for a machine";
}

using CatalogFn = int32_t (*)(char*, int32_t);
using ReadFn = int32_t (*)(const int32_t*, int32_t, int32_t*);
using SensorDriveFn = int32_t (*)(int32_t);

// Plain sim and a file have nothing beyond the twelve; the arguments are checked
// and nothing is written when they are wrong.
TEST_F(Exports, TheCatalogueExportsCheckTheirArgumentsAndAreEmptyWithoutExtras) {
    ::setenv("ZORV_SOURCE", "sim", 1);
    LoadedCopy lib(dir_ / "sim", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto catalog = lib.fn<CatalogFn>("GetSensorCatalog");
    const auto read = lib.fn<ReadFn>("ReadSensors");
    const auto drive = lib.fn<SensorDriveFn>("GetSensorDrive");
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    // With no extra sensors the catalogue is an empty string, and 1 is its size including the NUL.
    EXPECT_EQ(catalog(nullptr, 0), 1);
    EXPECT_EQ(catalog(buf, sizeof buf), 1);
    EXPECT_EQ(buf[0], '\0');
    // A negative size, or a null buffer with a nonzero size, is refused with -1.
    EXPECT_EQ(catalog(buf, -1), -1);
    EXPECT_EQ(catalog(nullptr, 5), -1);
    int32_t values[3] = {7, 7, 7};
    const int32_t sensors[3] = {0, 1, -1};
    // A negative count, null ids with a count, or null outputs are each refused with -1 before any
    // value is written.
    EXPECT_EQ(read(sensors, -1, values), -1);
    EXPECT_EQ(read(nullptr, 2, values), -1);
    EXPECT_EQ(read(sensors, 2, nullptr), -1);
    EXPECT_EQ(values[0], 7) << "nothing written on wrong arguments";
    EXPECT_EQ(read(nullptr, 0, nullptr), 0);
    // The return value counts the sensors that gave no reading. Here none of the three ids exists,
    // so all three fail and each value is ZORV_NO_READING.
    EXPECT_EQ(read(sensors, 3, values), 3);
    for (int32_t v : values) EXPECT_EQ(v, ZORV_NO_READING);
    for (int32_t s : {-1, 0, 1, INT32_MAX}) EXPECT_EQ(drive(s), -1) << s;
}

TEST_F(Exports, AScenarioOffersAGpuAndADriveThatReadSensorsReadsAndTheScenarioDrives) {
    const fs::path scenario = dir_ / "extras.scenario";
    // Each scenario line names an extra sensor with a value: a GPU edge temperature and an NVMe
    // drive temperature.
    std::ofstream(scenario) << "0 gpu_edge = 55\n0 nvme = 41.5\n";
    ::setenv("ZORV_SOURCE", ("sim:" + scenario.string()).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto catalog = lib.fn<CatalogFn>("GetSensorCatalog");
    const int32_t need = catalog(nullptr, 0);
    // need includes the terminating NUL; the resize drops it so the text compares as plain lines.
    std::string text(static_cast<std::size_t>(need), '\0');
    ASSERT_EQ(catalog(text.data(), need), need);
    text.resize(static_cast<std::size_t>(need - 1));
    EXPECT_EQ(text,
              "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t55.000\tcrit=100\t100\twatch\t"
              "crit 100 C from amdgpu\n"
              "sensor\t1\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.500\tmax=84.85,crit=84.85\t"
              "84.85\twatch\tmax 84.85 C from the drive\n");
    // A buffer too small for both lines gets the first whole line only.
    std::string part(static_cast<std::size_t>(need - 5), 'x');
    // Five bytes short of the whole text still returns the full size, but only the first complete
    // line is written.
    EXPECT_EQ(catalog(part.data(), static_cast<int32_t>(part.size())), need);
    EXPECT_EQ(std::string(part.c_str()), text.substr(0, text.find('\n') + 1));

    const int32_t sensors[] = {1, 0, 2};
    int32_t values[3] = {};
    // Values come back in thousandths of a degree, in the order the ids were asked for: 41.5
    // becomes 41500 and 55 becomes 55000. Id 2 does not exist, so one failure is counted and its
    // slot gets ZORV_NO_READING.
    EXPECT_EQ(lib.fn<ReadFn>("ReadSensors")(sensors, 3, values), 1);
    EXPECT_EQ(values[0], 41500);
    EXPECT_EQ(values[1], 55000);
    EXPECT_EQ(values[2], ZORV_NO_READING);
    EXPECT_EQ(lib.fn<SensorDriveFn>("GetSensorDrive")(0), -1) << "a temperature has no drive";
    // The twelve read as the plain simulated board's.
    for (const auto& e : kSimReadings) {
        EXPECT_GE(lib.reading(e.name), e.low) << e.name;
        EXPECT_LE(lib.reading(e.name), e.high) << e.name;
    }
}

// scripts/run's scenario: a first run shows a GPU and a drive, quiet, beside the twelve.
TEST_F(Exports, TheScenarioOfAFirstRunOffersAQuietGpuAndDrive) {
    ::setenv("ZORV_SOURCE", ("sim:" + env("ZORV_TODAY_SCENARIO")).c_str(), 1);
    LoadedCopy lib(dir_ / "lib", false, false);
    ASSERT_TRUE(lib.loaded()) << dlerror();
    std::string text(4096, '\0');
    // 4096 bytes are assumed to hold the whole catalogue; the checks below only search the text
    // for each sensor's line.
    lib.fn<CatalogFn>("GetSensorCatalog")(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_NE(text.find("\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\t"), std::string::npos) << text;
    const int32_t sensors[] = {0, 1};
    int32_t values[2] = {};
    // 0 means both sensors read. The bounds in thousandths of a degree keep each value well below
    // its sensor's limit in the catalogue.
    ASSERT_EQ(lib.fn<ReadFn>("ReadSensors")(sensors, 2, values), 0);
    EXPECT_GT(values[0], 40000);
    EXPECT_LT(values[0], 60000) << "well below crit 100 C";
    EXPECT_GT(values[1], 30000);
    EXPECT_LT(values[1], 50000) << "well below max 84.85 C";
    for (const auto& e : kSimReadings) {
        EXPECT_GE(lib.reading(e.name), e.low) << e.name;
        EXPECT_LE(lib.reading(e.name), e.high) << e.name;
    }
}

}  // namespace
