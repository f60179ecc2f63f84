// Today's processors by name: a brand string (and, on Arm, the cpuinfo
// fields) becomes the processor record an ordinary user gets, and the shipped
// data file names it, as System Information shows it before the speed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AhdFormat.h"
#include "CpuBrand.h"
#include "Sources.h"
#include "TestSupport.h"

namespace {

using namespace cpudata_test;

// The staged build directory, taken from the environment variable VELMON_STAGE_DIR through envOr.
// The helpers below read the shared libraries, the zorvread tool and Zorv.ahd from it.
fs::path stage() { return envOr("VELMON_STAGE_DIR"); }

// The name the shipped data file gives the record built from these facts.
std::string shippedName(const std::string& brand, const std::string& cpuinfo, std::uint32_t x86Signature) {
    // The x86 cases pass empty cpuinfo text, and the Arm cases pass the kernel's fields. The
    // implementer parsed here decides below whether the id comes from the Arm main id or from the
    // x86 signature.
    const zorvdmi::CpuInfo cpu = zorvdmi::parseCpuInfo(cpuinfo);
    zorvdmi::VisibleFacts facts;
    facts.cpuModelName = brand;
    // The family code is worked out from both the parsed cpuinfo and the brand, so an Arm case
    // with an empty brand still gets one.
    facts.cpuFamilyCode = zorvdmi::processorFamily(cpu, brand);
    // A non-negative implementer is taken as an Arm core. Otherwise the caller's cpuid leaf 1
    // signature is used unchanged, so the Arm cases pass 0 for it.
    const std::uint32_t id = cpu.implementer >= 0 ? zorvdmi::armMainId(cpu) : x86Signature;
    // The id is stored low byte first. For 0x906A3, cpuId becomes A3 06 09 00.
    for (int i = 0; i < 4; ++i) facts.cpuId[i] = static_cast<std::uint8_t>(id >> (8 * i));
    // A fixed speed completes the facts. The tests compare only the name the data file returns.
    facts.cpuMhz = 2400;
    // The facts become a DMI memory image, which goes through the same entry point search and
    // processor record reader as real firmware data.
    const zorvdmi::Image image = zorvdmi::windowFromFacts(facts);
    const auto ep = zorvdmi::FindDmiEntryPoint(image.view());
    DmiProcessorRecord record;
    // Missing entry point or unreadable record: the sentinel text can never equal an expected
    // name, so the case fails and shows where it stopped.
    if (!ep || !zorvdmi::ReadProcessorRecord(image.view(), *ep, record)) return "<no record>";
    const auto query = cpudata::queryFromDmiRecord(
        platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(&record), sizeof record), 1);
    // The shipped data file is read again on every call. A missing file gives a sentinel, not an
    // empty name.
    const auto file = readFile(stage() / "Zorv.ahd");
    if (!query || !file) return "<no query or data file>";
    const auto hit = cpudata::searchStored(platform::ByteSpan(file->data(), file->size()), *query);
    // No match gives the empty string. That is what the unknown brands at the end of the list
    // expect.
    return hit ? std::string(hit->name) : std::string();
}

// One case. The x86 cases leave cpuinfo empty, the Arm cases leave the brand empty (except the
// ARMv7 one) and pass signature 0, and expected is the name with its trailing blank.
struct Named {
    const char* brand;
    std::string cpuinfo;
    std::uint32_t signature;  // cpuid leaf 1 EAX
    const char* expected;
};

class TodaysProcessors : public ::testing::TestWithParam<Named> {};

TEST_P(TodaysProcessors, GetTheirNameFromTheShippedFile) {
    const Named& n = GetParam();
    // On failure the brand and cpuinfo are printed, since the generated case names carry only an
    // index.
    EXPECT_EQ(shippedName(n.brand, n.cpuinfo, n.signature), n.expected) << n.brand << n.cpuinfo;
}

// The cpuinfo fields of an Arm core, as the kernel prints them.
std::string arm(const char* implementer, int architecture, const char* variant, const char* part, int revision) {
    // Tabs and colons follow the kernel's layout, which parseCpuInfo reads. Every field ends in a
    // newline.
    std::ostringstream out;
    out << "CPU implementer\t: " << implementer << "\nCPU architecture: " << architecture << "\nCPU variant\t: "
        << variant << "\nCPU part\t: " << part << "\nCPU revision\t: " << revision << "\n";
    return out.str();
}

// Each fixture gives the implementer, architecture, variant, part and revision. kA7 also carries a
// model name line and architecture 7, and kOddArm's fields expect only the generic ARMv8 name.
const std::string kA53 = arm("0x41", 8, "0x0", "0xd03", 4);
const std::string kA72 = arm("0x41", 8, "0x0", "0xd08", 3);
const std::string kA76 = arm("0x41", 8, "0x4", "0xd0b", 1);
const std::string kA55 = arm("0x41", 8, "0x2", "0xd05", 0);
const std::string kN1 = arm("0x41", 8, "0x3", "0xd0c", 1);
const std::string kV1 = arm("0x41", 8, "0x1", "0xd40", 1);
const std::string kM1 = arm("0x61", 8, "0x1", "0x023", 1);
const std::string kA7 = "model name\t: ARMv7 Processor rev 5 (v7l)\n" + arm("0x41", 7, "0x0", "0xc07", 5);
const std::string kOddArm = arm("0x51", 8, "0xa", "0x801", 4);

// Every known name ends in a blank because System Information puts the speed after it. The
// parameter generator names the cases case0, case1 and so on by their index.
INSTANTIATE_TEST_SUITE_P(
    Shipped, TodaysProcessors,
    ::testing::Values(
        Named{"Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", "", 0x1067A, "Intel Core 2 Duo "},
        Named{"Intel(R) Core(TM) i7-2600K CPU @ 3.40GHz", "", 0x206A7, "Intel Core i7 "},
        Named{"Intel(R) Core(TM) i3-4130 CPU @ 3.40GHz", "", 0x306C3, "Intel Core i3 "},
        Named{"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", "", 0x806EA, "Intel Core i5 "},
        Named{"12th Gen Intel(R) Core(TM) i7-1260P", "", 0x906A3, "Intel Core i7 "},
        Named{"13th Gen Intel(R) Core(TM) i9-13900K", "", 0xB0671, "Intel Core i9 "},
        Named{"Intel(R) Core(TM) Ultra 7 155H", "", 0xA06A4, "Intel Core Ultra 7 "},
        Named{"Intel(R) Core(TM) Ultra 5 226V", "", 0xB06D1, "Intel Core Ultra 5 "},
        Named{"Intel(R) Core(TM) 5 120U", "", 0xA0652, "Intel Core 5 "},
        Named{"Intel(R) Xeon(R) Platinum 8380 CPU @ 2.30GHz", "", 0x606A6, "Intel Xeon "},
        Named{"Intel(R) Atom(TM) CPU N270   @ 1.60GHz", "", 0x106C2, "Intel Atom "},
        Named{"Intel(R) Celeron(R) N4020 CPU @ 1.10GHz", "", 0x706A8, "Intel Celeron "},
        Named{"Intel(R) Pentium(R) Silver N5000 CPU @ 1.10GHz", "", 0x706A1, "Intel Pentium "},
        Named{"AMD Phenom(tm) II X4 955 Processor", "", 0x100F43, "AMD Phenom II "},
        Named{"AMD FX(tm)-8350 Eight-Core Processor", "", 0x600F20, "AMD FX "},
        Named{"AMD A10-7850K Radeon R7, 12 Compute Cores 4C+8G", "", 0x630F81, "AMD A-Series APU "},
        Named{"AMD Ryzen 7 1700 Eight-Core Processor", "", 0x800F11, "AMD Ryzen/EPYC "},
        Named{"AMD Ryzen 9 7950X 16-Core Processor", "", 0xA60F12, "AMD Ryzen/EPYC "},
        Named{"AMD Ryzen Threadripper PRO 5995WX 64-Cores", "", 0xA00F82, "AMD Ryzen/EPYC "},
        Named{"AMD EPYC 9654 96-Core Processor", "", 0xA10F11, "AMD Ryzen/EPYC "},
        Named{"AMD Athlon Silver 3050U with Radeon Graphics", "", 0x820F01, "AMD Athlon "},
        Named{"", kA53, 0, "Arm Cortex-A53 "},
        Named{"", kA55, 0, "Arm Cortex-A55 "},
        Named{"", kA72, 0, "Arm Cortex-A72 "},
        Named{"", kA76, 0, "Arm Cortex-A76 "},
        Named{"", kN1, 0, "Arm Neoverse N1 "},
        Named{"", kV1, 0, "Arm Neoverse V1 "},
        Named{"", kM1, 0, "Apple M1 "},
        Named{"ARMv7 Processor rev 5 (v7l)", kA7, 0, "Arm Cortex-A7 "},
        Named{"", kOddArm, 0, "ARMv8 processor "},
        // Unknown brands keep "other", which the file does not name.
        Named{"QEMU Virtual CPU version 2.5+", "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 6\n", 0x663, ""},
        Named{"AMD Custom APU 0405", "vendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 144\n", 0x890F02, ""}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// Lower-cases the brand and splits it at whitespace. It is true when any word starts with intel,
// amd or genuine. "12th Gen Intel(R) Core(TM)" matches through "intel(r)", while "QEMU Virtual CPU
// version 2.5+" does not.
bool namesMaker(const std::string& brand) {
    std::string lower;
    for (char c : brand) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::istringstream words(lower);
    for (std::string w; words >> w;)
        if (w.rfind("intel", 0) == 0 || w.rfind("amd", 0) == 0 || w.rfind("genuine", 0) == 0) return true;
    return false;
}

// What System Information asks for on this machine, as an ordinary user: the
// sensor library's GetCPUName over the real DMI and CPU data libraries, the
// DMI library building the record from what any user can read.
TEST(ThisMachine, AnOrdinaryUserSeesAProcessorNameForAKnownMaker) {
    // The real /proc/cpuinfo of the machine running the test. It is used both for the skip
    // decision and for the expected name.
    std::ifstream in("/proc/cpuinfo");
    std::stringstream text;
    text << in.rdbuf();
    const zorvdmi::CpuInfo cpu = zorvdmi::parseCpuInfo(text.str());
    // The cpuid brand is preferred. Where it is empty, as it can be on Arm, the cpuinfo model name
    // stands in.
    std::string brand = zorvdmi::cpuidBrand();
    if (brand.empty()) brand = cpu.modelName;
    // These two implementer codes are the ones the Arm fixtures above use with named results.
    const bool armKnown = cpu.implementer == 0x41 || cpu.implementer == 0x61;
    if (!namesMaker(brand) && !namesMaker(cpu.modelName) && !armKnown)
        GTEST_SKIP() << "neither \"" << brand << "\" nor \"" << cpu.modelName << "\" names a known maker";

    // The libraries and data file are copied into a fresh folder so the child loads exactly the
    // staged set.
    ScopedRegistry reg;
    TempDir dir;
    for (const char* f : {"libzorv.so", "libzorvahd.so", "libzorvdmi.so", "Zorv.ahd"})
        fs::copy_file(stage() / f, dir.path() / f);
    // A fake sysfs DMI tree holding only board_name, which the child's DMI library is pointed at.
    fs::create_directories(dir.path() / "sys" / "class" / "dmi" / "id");
    std::ofstream(dir.path() / "sys" / "class" / "dmi" / "id" / "board_name") << "Today-Board\n";

    // A child of its own, so that the libraries start from their first call.
    int fds[2];
    // The child's answer comes back through this pipe. Its exit code tells which step failed: 3
    // for a library that did not load, 4 for a missing symbol or a data write not returning 1, and
    // 5 for a failed pipe write.
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // These are set in the child only and before any library loads, so the parent's
        // environment and the inherited overrides cannot steer the libraries.
        setenv("ZORVDMI_SYSFS_ROOT", (dir.path() / "sys").c_str(), 1);
        setenv("ZORVDMI_DEVMEM", "", 1);
        unsetenv("ZORVDMI_IMAGE");
        unsetenv("ZORVDMI_CPUINFO");
        // Zero-filled so the name is terminated even if GetCPUName writes less.
        std::array<char, 80> name{};
        void* ahd = dlopen((dir.path() / "libzorvahd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        void* zorv = dlopen((dir.path() / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!ahd || !zorv) _exit(3);
        auto write = reinterpret_cast<std::int32_t (*)()>(dlsym(ahd, "WriteCPUInfoIntoRegistry"));
        auto getName = reinterpret_cast<std::int32_t (*)(char*)>(dlsym(zorv, "GetCPUName"));
        // The data must be written before GetCPUName is asked, the order in which the sensor
        // library expects them.
        if (!write || !getName || write() != 1) _exit(4);
        getName(name.data());
        // The last byte is forced to a terminator, so strlen below stops inside the 80 bytes
        // whatever GetCPUName wrote.
        name.back() = '\0';
        // Qualified with :: because the local variable named write hides the system call.
        const ssize_t n = ::write(fds[1], name.data(), std::strlen(name.data()));
        // _exit skips the test framework's and static destructors in the forked copy.
        _exit(n < 0 ? 5 : 0);
    }
    // The parent closes its write end so that read returns 0 once the child has exited.
    close(fds[1]);
    std::string name;
    char buf[128];
    // Reads until end of file or an error, appending each chunk.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) name.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Anything but a normal exit with 0 fails here, before the name is judged.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(name.empty()) << "brand \"" << brand << "\"";
    EXPECT_EQ(name.back(), ' ') << "the speed follows the name's last blank: \"" << name << "\"";
    // Signature 0 is passed, so the id bytes are zero unless the machine's cpuinfo gives an
    // implementer.
    EXPECT_EQ(name, shippedName(brand, text.str(), 0)) << "brand \"" << brand << "\"";
}

// zorvread --board prints the dialog's texts; here for a firmware-style table
// whose processor is given in Processor Family 2 and for an LM78-era capture.
std::string boardOutput(const fs::path& image) {
    // ZORVDMI_IMAGE points the tool at the given image file, and ZORV_SOURCE=sim is set for this
    // one run. 2>&1 folds error text into the output so a failure shows in the assertion messages.
    const std::string cmd = "ZORVDMI_IMAGE='" + image.string() + "' ZORV_SOURCE=sim '" +
                            (stage() / "zorvread").string() + "' --board 2>&1";
    std::string out;
    // If popen fails the output stays empty, and every find check in the test then fails with it
    // printed.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST(Zorvread, BoardShowsWhatSystemInformationShows) {
    // The registry scope keeps the tool's stored data from outliving this test.
    ScopedRegistry reg;  // the tool stores the data file as Velmon's startup does
    TempDir dir;
    zorvdmi::VisibleFacts f;
    f.biosVendor = "Firmware Works";
    f.biosVersion = "2.4";
    f.boardVendor = "Board Maker Inc.";
    f.boardName = "Ultra-Board";
    // This code, with the brand below, is what the data file is asked to name.
    f.cpuFamilyCode = 0x306;
    f.cpuModelName = "Intel(R) Core(TM) Ultra 7 155H";
    f.cpuMhz = 3800;
    const auto image = zorvdmi::windowFromFacts(f);
    writeFile(dir.path() / "today.bin", image.bytes);
    const std::string out = boardOutput(dir.path() / "today.bin");
    EXPECT_NE(out.find("  Manufacturer:     Board Maker Inc.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Product:          Ultra-Board\n"), std::string::npos) << out;
    // The name keeps its trailing blank, and the speed of 3800 follows it directly.
    EXPECT_NE(out.find("  CPU:              Intel Core Ultra 7 3800\n"), std::string::npos) << out;
    // Only the unit is checked, since the memory size in the image is not set here.
    EXPECT_NE(out.find(" MB\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Vendor:           Firmware Works\n  Version:          2.4\n"), std::string::npos) << out;

    // A SeaBIOS capture says "other": no name, the speed alone, as before.
    const fs::path capture = fs::path(envOr("CPUDATA_DMI_DATA")) / "p2b-0922-97.bin";
    const std::string old = boardOutput(capture);
    EXPECT_NE(old.find("  Product:          P2B-LS\n"), std::string::npos) << old;
    // With no name found, the CPU line holds the speed alone.
    EXPECT_NE(old.find("  CPU:              450\n"), std::string::npos) << old;
}

}  // namespace
