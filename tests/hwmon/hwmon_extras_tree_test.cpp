// libzorv.so over real libsensors on the fake trees of today's desktop and
// laptop (tests/hwmon/trees/make_tree.sh): the catalogue of the sensors beyond
// the twelve, their reads in one call, a hot GPU or drive past its default, a
// chip that goes and comes back, and the user's sensors.d label. Each test gets
// a private mount namespace with a tmpfs over /sys/class.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReadCalls.h"
#include "TreeFixture.h"
#include "zorv.h"

namespace {

namespace fs = std::filesystem;

using hwmon_test::run;
using hwmon_test::script;

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(by, at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
}

// One line of GetSensorCatalog.
struct Line {
    std::vector<std::string> f;  // sensor INDEX ID KIND DEVICE NAME LABEL VALUE LIMITS DEFAULT WATCH WHY
    [[nodiscard]] const std::string& id() const { return f[2]; }
    [[nodiscard]] const std::string& kind() const { return f[3]; }
    [[nodiscard]] const std::string& name() const { return f[5]; }
    [[nodiscard]] const std::string& threshold() const { return f[9]; }
    [[nodiscard]] const std::string& watch() const { return f[10]; }
};

class Lib {
public:
    explicit Lib(const fs::path& dir) {
        const char* lib = std::getenv("ZORV_TEST_LIB");
        if (!lib) return;
        fs::create_directories(dir);
        fs::copy_file(lib, dir / "libzorv.so", fs::copy_options::overwrite_existing);
        handle_ = dlopen((dir / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        catalog_ = reinterpret_cast<std::int32_t (*)(char*, std::int32_t)>(dlsym(handle_, "GetSensorCatalog"));
        read_ = reinterpret_cast<std::int32_t (*)(const std::int32_t*, std::int32_t, std::int32_t*)>(
            dlsym(handle_, "ReadSensors"));
        drive_ = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(handle_, "GetSensorDrive"));
    }
    ~Lib() {
        if (handle_) dlclose(handle_);
    }
    Lib(const Lib&) = delete;
    Lib& operator=(const Lib&) = delete;
    [[nodiscard]] bool loaded() const { return catalog_ && read_ && drive_; }
    // The catalogue's whole text, the twelve's lines too once asked for.
    std::string text() {
        std::string text(static_cast<std::size_t>(catalog_(nullptr, 0)), '\0');
        catalog_(text.data(), static_cast<std::int32_t>(text.size()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    std::int32_t scope(std::int32_t s) {
        const auto set = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(handle_, "SetSensorCatalogScope"));
        return set ? set(s) : -2;
    }

    std::vector<Line> catalog() {
        std::string text(static_cast<std::size_t>(catalog_(nullptr, 0)), '\0');
        catalog_(text.data(), static_cast<std::int32_t>(text.size()));
        text.resize(std::strlen(text.c_str()));
        std::vector<Line> out;
        for (const auto& l : split(text, '\n')) {
            Line line{split(l, '\t')};
            EXPECT_EQ(line.f.size(), 12u) << l;
            EXPECT_EQ(line.f[0], "sensor") << l;
            if (line.f.size() == 12) out.push_back(line);
        }
        return out;
    }
    // Values by index, one call; failed counts the failures it answered.
    std::vector<std::int32_t> read(const std::vector<std::int32_t>& sensors, int* failed = nullptr) {
        std::vector<std::int32_t> values(sensors.size(), 7);
        const int n = read_(sensors.data(), static_cast<std::int32_t>(sensors.size()), values.data());
        if (failed) *failed = n;
        return values;
    }
    int drive(int sensor) { return drive_(sensor); }

private:
    void* handle_ = nullptr;
    std::int32_t (*catalog_)(char*, std::int32_t) = nullptr;
    std::int32_t (*read_)(const std::int32_t*, std::int32_t, std::int32_t*) = nullptr;
    std::int32_t (*drive_)(std::int32_t) = nullptr;
};

class Tree : public hwmon_test::TreeFixture {
protected:
    Tree() : TreeFixture("extras") {}
};

int indexOf(const std::vector<Line>& lines, const std::string& id) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].id() == id) return static_cast<int>(i);
    ADD_FAILURE() << id << " is not in the catalogue";
    return -1;
}

// Velmon's rule for a watched sensor with its default: a temperature at or
// above it, a fan at or below it (unless its drive stopped it), a voltage
// outside the band.
bool warns(const Line& l, std::int32_t value, int drive) {
    if (value == ZORV_NO_READING || l.watch() != "watch") return false;
    if (l.kind() == "temp") return value >= std::stod(l.threshold()) * 1000;
    if (l.kind() == "fan") return drive != 0 && value <= std::stod(l.threshold()) * 1000;
    const auto dots = l.threshold().find("..");
    return value <= std::stod(l.threshold().substr(0, dots)) * 1000 ||
           value >= std::stod(l.threshold().substr(dots + 2)) * 1000;
}

class EveryMachine : public Tree, public testing::WithParamInterface<const char*> {};

TEST_P(EveryMachine, TheCatalogueIsWhatTheTreeScriptSaysAndNothingWarnsAtIdle) {
    const std::string machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeTree(machine));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto lines = lib.catalog();
    std::string got;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].f[1], std::to_string(i));
        got += lines[i].id() + " " + lines[i].watch() + " " + lines[i].threshold() + "\n";
    }
    EXPECT_EQ(got, run(script() + " --catalog " + machine));

    // Every sensor in one call: the junk fails (a value no sensor has) or reads, nothing watched warns.
    std::vector<std::int32_t> all;
    for (std::size_t i = 0; i < lines.size(); ++i) all.push_back(static_cast<std::int32_t>(i));
    int failed = -1;
    const auto values = lib.read(all, &failed);
    int junkFailed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (values[i] == ZORV_NO_READING) {
            EXPECT_EQ(lines[i].watch(), "junk") << lines[i].id() << " fails to read";
            ++junkFailed;
        }
        EXPECT_FALSE(warns(lines[i], values[i], lib.drive(static_cast<int>(i))))
            << lines[i].id() << " warns at idle: " << values[i];
    }
    EXPECT_EQ(failed, junkFailed);
    EXPECT_GT(junkFailed, machine == "desktop-today" ? 2 : -1) << "the -62, 127 and -128 C inputs";
}

INSTANTIATE_TEST_SUITE_P(Today, EveryMachine, testing::Values("desktop-today", "laptop-today"),
                         [](const testing::TestParamInfo<const char*>& m) {
                             std::string n = m.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// "FILE VALUE" of the tree script's --gpu-hot and --drive-hot.
std::pair<std::string, std::string> change(const std::string& option, const std::string& machine) {
    std::istringstream in(run(script() + " " + option + " " + machine));
    std::string file, value;
    in >> file >> value;
    return {file, value};
}

TEST_F(Tree, AGpuOrADrivePastItsLimitWarnsAtTheNextReadAndRecovers) {
    ASSERT_NO_FATAL_FAILURE(makeTree("desktop-today"));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto lines = lib.catalog();
    const int gpu = indexOf(lines, "amdgpu-pci-0300/temp1"), drive = indexOf(lines, "nvme-pci-0100/temp1");
    ASSERT_GE(gpu, 0);
    ASSERT_GE(drive, 0);
    EXPECT_EQ(lines[static_cast<std::size_t>(gpu)].name(), "GPU edge");
    EXPECT_EQ(lines[static_cast<std::size_t>(drive)].name(), "NVMe drive");

    const auto [gpuFile, gpuValue] = change("--gpu-hot", "desktop-today");
    const auto [driveFile, driveValue] = change("--drive-hot", "desktop-today");
    ASSERT_TRUE(fs::exists(fs::path("/sys/class") / gpuFile)) << gpuFile;
    ASSERT_TRUE(fs::exists(fs::path("/sys/class") / driveFile)) << driveFile;
    put(fs::path("/sys/class") / gpuFile, gpuValue);
    put(fs::path("/sys/class") / driveFile, driveValue);
    auto v = lib.read({gpu, drive});
    EXPECT_EQ(v[0], 104000);
    EXPECT_EQ(v[1], 86000);
    EXPECT_TRUE(warns(lines[static_cast<std::size_t>(gpu)], v[0], -1));
    EXPECT_TRUE(warns(lines[static_cast<std::size_t>(drive)], v[1], -1));

    put(fs::path("/sys/class") / gpuFile, "52000");
    put(fs::path("/sys/class") / driveFile, "40850");
    v = lib.read({gpu, drive});
    EXPECT_FALSE(warns(lines[static_cast<std::size_t>(gpu)], v[0], -1)) << v[0];
    EXPECT_FALSE(warns(lines[static_cast<std::size_t>(drive)], v[1], -1)) << v[1];

    // The laptop's drive too; it has no GPU to make hot.
    EXPECT_EQ(change("--gpu-hot", "laptop-today").first, "");
    EXPECT_EQ(change("--drive-hot", "laptop-today").first, "hwmon/hwmon4/temp1_input");
}

using hwmon_test::readCallsOf;

// A poll reads each kind due in a call of its own; the chips' notices are
// asked once for the three, so the poll costs its reads and one more.
TEST_F(Tree, ThePollOfEveryKindReadsEachSensorOnceAndAsksForChangesOnce) {
    ASSERT_NO_FATAL_FAILURE(makeTree("desktop-today"));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    std::map<std::string, std::vector<std::int32_t>> byKind;
    std::size_t sensors = 0;
    for (const Line& line : lib.catalog()) {
        if (line.watch() != "watch") continue;
        byKind[line.kind()].push_back(std::stoi(line.f[1]));
        ++sensors;
    }
    ASSERT_GE(byKind.size(), 2u);
    const auto poll = [&] {
        for (const auto& [kind, indexes] : byKind) lib.read(indexes);
    };
    poll();  // opens what it keeps
    const long calls = readCallsOf(poll);
    EXPECT_GE(calls, static_cast<long>(sensors));
    EXPECT_LE(calls, static_cast<long>(sensors) + 1) << sensors << " sensors in " << byKind.size() << " calls";
}

TEST_F(Tree, FansDrivesAreReadAtTheCall) {
    ASSERT_NO_FATAL_FAILURE(makeTree("desktop-today"));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto lines = lib.catalog();
    const int fan3 = indexOf(lines, "nct6798-isa-0290/fan3"), fan4 = indexOf(lines, "nct6798-isa-0290/fan4");
    const int gpuFan = indexOf(lines, "amdgpu-pci-0300/fan1"), edge = indexOf(lines, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(lib.drive(fan3), 77);
    EXPECT_EQ(lib.drive(fan4), 0) << "stopped by its drive";
    EXPECT_EQ(lib.drive(gpuFan), 0) << "the card's fan stands still at idle";
    EXPECT_EQ(lib.drive(edge), -1) << "not a fan";
    EXPECT_EQ(lib.drive(static_cast<int>(lines.size())), -1);
    put("/sys/class/hwmon/hwmon0/pwm4", "180");
    EXPECT_EQ(lib.drive(fan4), 180);
}

TEST_F(Tree, AChipThatGoesFailsItsSensorsAndIsReadAgainUnderItsIndexWhenBack) {
    ASSERT_NO_FATAL_FAILURE(makeTree("desktop-today"));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto lines = lib.catalog();
    const int gpu = indexOf(lines, "amdgpu-pci-0300/temp1"), drive = indexOf(lines, "nvme-pci-0100/temp1");
    ASSERT_EQ(lib.read({gpu, drive}), (std::vector<std::int32_t>{41000, 38850}));

    // The card's driver unloads: its hwmon folder goes.
    const fs::path link = "/sys/class/hwmon/hwmon2";
    const fs::path target = fs::read_symlink(link);
    fs::remove(link);
    int failed = -1;
    auto v = lib.read({gpu, drive}, &failed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(v[0], ZORV_NO_READING);
    EXPECT_EQ(v[1], 38850);

    // Back under another number, hot: the same index reads it.
    put(fs::path("/sys/class/hwmon") / target / "temp1_input", "99000");
    fs::create_directory_symlink(target, "/sys/class/hwmon/hwmon9");
    v = lib.read({gpu, drive}, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(v[0], 99000);
    EXPECT_EQ(lib.catalog().size(), lines.size());
}

TEST_F(Tree, TheUsersSensorsDLabelNamesTheSensor) {
    ASSERT_NO_FATAL_FAILURE(makeTree("desktop-today"));
    std::ofstream(work / "sensors.conf") << "chip \"nvme-pci-0200\"\n    label temp1 \"Games SSD\"\n"
                                            "chip \"nct6798-*\"\n    label fan3 \"Front intake\"\n";
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto lines = lib.catalog();
    const auto& ssd = lines[static_cast<std::size_t>(indexOf(lines, "nvme-pci-0200/temp1"))];
    EXPECT_EQ(ssd.name(), "Games SSD");
    EXPECT_EQ(ssd.f[6], "Games SSD");
    EXPECT_EQ(ssd.watch(), "show") << "a name changes nothing of the limits";
    EXPECT_EQ(lines[static_cast<std::size_t>(indexOf(lines, "nct6798-isa-0290/fan3"))].name(), "Front intake");
    EXPECT_EQ(lines[static_cast<std::size_t>(indexOf(lines, "nvme-pci-0100/temp1"))].name(), "NVMe drive");
}

// The system's own thresholds, in the catalogue's form.
constexpr const char* kSystemDefaults[] = {"2800",       "2700",       "1800",       "80",
                                           "50",         "1.50..3.70", "1.30..3.70", "2.90..3.90",
                                           "4.50..5.50", "11.00..13.00", "-13.70..-10.30", "-5.70..-4.30"};

std::string twoPlaces(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

class EveryTree : public Tree, public testing::WithParamInterface<std::string> {};

// Asked for, the catalogue lists each channel the machine has first, with what
// it reads and its default as the tree script states them; ReadSensors reads
// each as its export, and nothing for a channel the machine lacks.
TEST_P(EveryTree, TheTwelveAreListedAndReadAsTheTreeScriptSays) {
    const std::string machine = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeTree(machine));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    ASSERT_EQ(lib.scope(ZORV_CATALOG_ALL), ZORV_CATALOG_BEYOND);
    std::istringstream expect(run(script() + " --expect " + machine)), defaults(run(script() + " --defaults " + machine));
    std::vector<std::vector<std::string>> listed;
    for (const auto& line : split(lib.text(), '\n'))
        if (line.rfind("channel\t", 0) == 0) listed.push_back(split(line, '\t'));
    std::vector<std::int32_t> handles, want;
    std::size_t at = 0;
    for (int c = 0; c < 12; ++c) {
        std::string name, value, dName, lower, upper, origin;
        expect >> name >> value;
        defaults >> dName;
        ASSERT_EQ(dName, name);
        handles.push_back(ZORV_CHANNEL_SENSOR(c));
        if (value == "absent") {
            std::getline(defaults, origin);
            want.push_back(ZORV_NO_READING);
            continue;
        }
        defaults >> lower >> upper >> origin;
        const bool volt = c >= 5;
        want.push_back(volt ? std::stoi(value) : std::stoi(value) * 1000);
        ASSERT_LT(at, listed.size()) << name << " is not listed";
        const auto& f = listed[at++];
        ASSERT_EQ(f.size(), 12u);
        EXPECT_EQ(f[1], std::to_string(ZORV_CHANNEL_SENSOR(c)));
        EXPECT_EQ(f[2], name);
        EXPECT_NE(f[6].find('/'), std::string::npos) << name << " reads a chip's feature: " << f[6];
        char shown[32];
        std::snprintf(shown, sizeof shown, volt ? "%.3f" : c < 3 ? "%.0f" : "%.3f",
                      volt ? std::stoi(value) / 1000.0 : std::stod(value));
        EXPECT_EQ(f[7], shown) << name;
        std::string threshold = kSystemDefaults[c];
        if (origin != "system")
            threshold = volt ? twoPlaces(std::stoi(lower) / 1000.0) + ".." + twoPlaces(std::stoi(upper) / 1000.0)
                             : (c < 3 ? lower : upper);
        EXPECT_EQ(f[9], threshold) << name;
        const std::string why = origin == "system" ? "system default" : origin == "chip" ? "chip limit" : "today's default";
        EXPECT_EQ(f[11].rfind(why, 0), 0u) << name << ": " << f[11];
    }
    EXPECT_EQ(at, listed.size()) << "a channel listed that the machine does not have";
    EXPECT_EQ(lib.read(handles), want);
}

INSTANTIATE_TEST_SUITE_P(Trees, EveryTree,
                         testing::Values("lm78", "amd-nct6798", "intel-nct6775", "ite-it8686", "ite-it8686-labelled",
                                         "thinkpad", "dell", "arm-cpu-thermal", "none", "desktop-today",
                                         "laptop-today"),
                         [](const testing::TestParamInfo<std::string>& m) {
                             std::string n = m.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Two chips without a device (libsensors' "virtual", address 0) and of one
// driver: libsensors gives both one name, and the second the first one's
// features. Each is listed with its own inputs and read from its own files,
// under an ID that stays with it when the kernel numbers them otherwise.
class VirtualTwins : public Tree {
protected:
    // hwmonN, a virtual chip of the name "pch_cannonlake" (a chipset's
    // thermal zone) with the files given.
    void virtualChip(int n, const std::map<std::string, std::string>& files) {
        const fs::path dev = fs::path("/sys/class/devices/virtual/thermal/thermal_zone") += std::to_string(n);
        const fs::path hw = dev / "hwmon" / ("hwmon" + std::to_string(n));
        fs::create_directories(hw);
        put(hw / "name", "pch_cannonlake");
        for (const auto& [file, value] : files) put(hw / file, value);
        fs::create_directories("/sys/class/hwmon");
        fs::create_directory_symlink(fs::path("..") / fs::relative(hw, "/sys/class"), fs::path("/sys/class/hwmon") /
                                                                                         ("hwmon" + std::to_string(n)));
    }
    static std::map<std::string, std::string> ids(Lib& lib) {
        std::map<std::string, std::string> out;  // ID -> value read now
        const auto lines = lib.catalog();
        for (std::size_t i = 0; i < lines.size(); ++i)
            out[lines[i].id()] = std::to_string(lib.read({static_cast<std::int32_t>(i)})[0]);
        return out;
    }
    void SetUp() override {
        Tree::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        put(work / "sensors.conf", "# no configuration");
        setenv("ZORV_SENSORS_CONF", (work / "sensors.conf").c_str(), 1);
    }
};

TEST_F(VirtualTwins, BothAreListedEachWithItsOwnInputsAndIDs) {
    // The first zone registered has a critical trip point; the second has two inputs.
    const std::map<std::string, std::string> first{{"temp1_input", "41000"}, {"temp1_crit", "95000"}};
    const std::map<std::string, std::string> second{{"temp1_input", "52000"}, {"temp2_input", "48000"}};
    const std::map<std::string, std::string> expected{{"pch_cannonlake-virtual-0/temp1", "41000"},
                                                      {"pch_cannonlake-virtual-0-2/temp1", "52000"},
                                                      {"pch_cannonlake-virtual-0-2/temp2", "48000"}};
    {
        virtualChip(3, first);
        virtualChip(5, second);
        Lib lib(work / "lib");
        ASSERT_TRUE(lib.loaded()) << dlerror();
        EXPECT_EQ(ids(lib), expected);
        const auto lines = lib.catalog();
        const int first = indexOf(lines, "pch_cannonlake-virtual-0/temp1");
        const int second = indexOf(lines, "pch_cannonlake-virtual-0-2/temp2");
        ASSERT_TRUE(first >= 0 && second >= 0);
        EXPECT_EQ(lines[static_cast<std::size_t>(first)].threshold(), "90") << "its own crit, 5 C less";
        EXPECT_EQ(lines[static_cast<std::size_t>(second)].threshold(), "-") << "the other has none";
        EXPECT_EQ(lines[static_cast<std::size_t>(second)].name(), "pch_cannonlake 2 temp2");
    }
    // Another start, the kernel's numbers moved up by other drivers (made
    // in the other order, as a folder's order does not follow the numbers).
    ASSERT_EQ(umount("/sys/class"), 0);
    ASSERT_EQ(mount("zorvtwins", "/sys/class", "tmpfs", 0, nullptr), 0) << std::strerror(errno);
    virtualChip(9, second);
    virtualChip(7, first);
    Lib again(work / "again");
    ASSERT_TRUE(again.loaded()) << dlerror();
    EXPECT_EQ(ids(again), expected);

    const std::string listed = run("ZORV_SOURCE=hwmon " + (fs::path(std::getenv("ZORV_TEST_LIB")).parent_path() / "zorvread").string() +
                                   " --catalog");
    for (const auto& [id, value] : expected) EXPECT_NE(listed.find(id), std::string::npos) << id << "\n" << listed;
}

TEST_F(Tree, TheLm78BoardAndTheOlderMachinesKeepTheirTwelve) {
    ASSERT_NO_FATAL_FAILURE(makeTree("lm78"));
    Lib lib(work / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_TRUE(lib.catalog().empty()) << "the 1997 board has nothing beyond its twelve";
}

}  // namespace
