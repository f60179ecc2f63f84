// Prints what libzorv reads, once or every second: a quick look at a source
// without starting Velmon.
#include <sys/sysinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "HwmonDefaults.h"
#include "HwmonSource.h"
#include "platform/ModulePath.h"
#include "platform/SharedLibrary.h"
#include "zorv.h"

namespace {

// The reading exports in channel order, as zorv.h lists them.
using Reading = int16_t(ZORV_CALL*)(void);
constexpr Reading kReadings[] = {
#define ZORVREAD_READING(name) name,
    ZORV_READINGS(ZORVREAD_READING)
#undef ZORVREAD_READING
};
static_assert(std::size(kReadings) == zorv::kChannelCount);

const char* unitOf(zorv::Channel c) {
    switch (zorv::kindOf(c)) {
    case zorv::ChannelKind::Fan: return "RPM";
    case zorv::ChannelKind::Temp: return "C";
    case zorv::ChannelKind::Volt: break;
    }
    return "mV";
}

void printOnce(int32_t mask) {
    for (int i = 0; i < zorv::kChannelCount; ++i) {
        const auto channel = static_cast<zorv::Channel>(i);
        const std::string name(zorv::channelName(channel));
        if (mask & (1 << i))
            std::printf("%-11s %6d %s\n", name.c_str(), kReadings[i](), unitOf(channel));
        else
            std::printf("%-11s %6s\n", name.c_str(), "absent");
    }
}

// The text before the first NUL of an 80-byte buffer, as the dialog reads it.
std::string trimmed(const char* buf) { return std::string(buf, strnlen(buf, ZORV_TEXT_BUFFER)); }

// What the System Information dialog shows, label for label and in its
// order: the CPU name with the speed right after it, memory in whole MB plus
// one, made even.
void printBoard() {
    // Velmon's startup stores the hardware data file before anything asks for a name.
    const std::string exe = platform::executablePath();
    if (!exe.empty()) {
        platform::SharedLibrary ahd("libzorvahd.so", platform::directoryOf(exe), platform::LibrarySearch::FolderOnly);
        // Left mapped: the pass-through binds the same library for the name.
        ahd.keepLoaded();
        if (auto store = ahd.function<std::int32_t (*)()>("WriteCPUInfoIntoRegistry")) store();
    }
    char buf[ZORV_TEXT_BUFFER];
    auto query = [&](auto fn) {
        std::memset(buf, 0, sizeof buf);
        fn(buf);
        return trimmed(buf);
    };
    const std::string manufacturer = query(DMI_GetMBManufacturer);
    const std::string product = query(DMI_GetMBProduct);
    const std::string vendor = query(DMI_GetBIOSVender);
    const std::string version = query(DMI_GetBIOSVersion);
    const int speed = DMI_GetMBClock();
    const std::string cpu = query(GetCPUName) + std::to_string(speed);
    struct sysinfo si {};
    std::uint64_t mb = 0;
    if (sysinfo(&si) == 0) mb = static_cast<std::uint64_t>(si.totalram) * si.mem_unit / 1048576U + 1U;
    if (mb % 2U != 0U) ++mb;
    std::printf("Mainboard\n");
    std::printf("  Manufacturer:     %s\n", manufacturer.c_str());
    std::printf("  Product:          %s\n", product.c_str());
    std::printf("  CPU:              %s\n", cpu.c_str());
    std::printf("  Physical Memory:  %llu MB\n", static_cast<unsigned long long>(mb));
    std::printf("BIOS\n");
    std::printf("  Vendor:           %s\n", vendor.c_str());
    std::printf("  Version:          %s\n\n", version.c_str());
}

// What a source is, in a few words, for the first line of --list.
std::string describeSource(const std::string& name) {
    if (name == "sim") return "a simulated LM78 board";
    if (name.rfind("sim:", 0) == 0) return "a simulated LM78 board with the scenario " + name.substr(4);
    if (name == "hwmon") return "the machine's sensor chips through libsensors";
    if (name.rfind("file:", 0) == 0) return "readings from the file " + name.substr(5);
    return "unknown";
}

// --list: the source in force first, then what it has. The hwmon source's
// chips and map are built here rather than through the exports, so that they
// can be shown even when zorv.conf or ZORV_SOURCE chooses another source;
// then they are shown as what hwmon would use, not as what is in force.
int printList() {
    const std::string exe = platform::executablePath();
    const zorv::Config config = zorv::loadConfig(exe.empty() ? std::string() : platform::directoryOf(exe));
    const std::string name = zorv::chooseSourceName(config);
    const std::string origin = zorv::sourceOrigin(config);
    std::printf("source in force: %s (%s), %s\n", name.c_str(),
                origin.empty() ? "the default" : ("from " + origin).c_str(), describeSource(name).c_str());
    // An unknown name ends here; a hwmon source that reads nothing is listed,
    // then said why below.
    if (char why[256]; GetSourceError(why, sizeof why) == 1) {
        std::printf("it cannot be used: %s\n", why);
        return 1;
    }
    zorv::hwmon::HwmonSource source(
        zorv::hwmon::openLibSensors(zorv::hwmon::kLibSensors, zorv::hwmon::sensorsConfigPath()), config);
    if (name == "hwmon") {
        std::puts("");
        std::fputs(source.listing(config).c_str(), stdout);
        // "no chips found" alone leaves the user guessing: say why, and end so
        // that a script sees it.
        if (const zorv::Source::Trouble t = source.trouble(); !t.text.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "zorvread: %s\n", t.text.c_str());
            return t.noChip ? 3 : 2;
        }
        return 0;
    }
    // Velmon takes its defaults from the source in use; only hwmon has any of the machine's own.
    std::printf("\nthe source in use is %s, not hwmon; what it has, and its defaults:\n", name.c_str());
    const int32_t mask = GetChannelMask();
    for (int i = 0; i < zorv::kChannelCount; ++i) {
        const auto channel = static_cast<zorv::Channel>(i);
        const std::string text = (mask & (1 << i)) ? "default " + zorv::hwmon::describeDefault(channel, {}) : "absent";
        std::printf("  %-12s %s\n", std::string(zorv::channelName(channel)).c_str(), text.c_str());
    }
    std::puts("\nreadings now:");
    printOnce(mask);
    std::string hwmon = source.listing(config);
    if (hwmon.find("no chips found") != std::string::npos) {
        std::puts("\n(the hwmon source, not in force, finds no chips here)");
        return 0;
    }
    for (std::size_t at; (at = hwmon.find("map in force")) != std::string::npos;)
        hwmon.replace(at, 12, "map hwmon would use");
    std::printf("\nthe hwmon source, not in force, would see:\n%s", hwmon.c_str());
    return 0;
}

// --check: whether every line of zorv.conf (and ZORV_SOURCE) names something
// that reads, and whether a channel reads a value its sensor cannot have; what
// Velmon would say about them, without starting it.
int printCheck() {
    const std::string exe = platform::executablePath();
    const zorv::Config config = zorv::loadConfig(exe.empty() ? std::string() : platform::directoryOf(exe));
    const std::string name = zorv::chooseSourceName(config);
    const std::string origin = zorv::sourceOrigin(config);
    std::printf("zorv.conf: %s\n", config.path.empty() ? "none found" : config.path.c_str());
    std::printf("source: %s (%s)\n", name.c_str(), origin.empty() ? "the default" : ("from " + origin).c_str());
    int problems = 0;
    char why[512];
    if (GetSourceError(why, sizeof why) != 0) {
        std::printf("names nothing that reads: %s\n", why);
        return 1;
    }
    // One reading of each channel, so that a value stuck at an error code is judged.
    const int32_t mask = GetChannelMask();
    printOnce(mask);
    std::string trouble(4096, '\0');
    const int32_t bits = GetWatchTrouble(trouble.data(), static_cast<int32_t>(trouble.size()));
    trouble.resize(std::char_traits<char>::length(trouble.c_str()));
    if (bits > 0) {
        std::puts("\nnot watched as meant:");
        std::size_t at = 0;
        while (at < trouble.size()) {
            std::size_t end = trouble.find('\n', at);
            if (end == std::string::npos) end = trouble.size();
            std::string line = trouble.substr(at, end - at);
            if (const auto tab = line.find('\t'); tab != std::string::npos) line.replace(tab, 1, ": ");
            std::printf("  %s\n", line.c_str());
            ++problems;
            at = end + 1;
        }
    }
    const int32_t failures = GetReadFailures();
    for (int i = 0; i < zorv::kChannelCount; ++i)
        if ((failures & (1 << i)) && !(bits > 0 && (bits & (1 << i)))) {
            std::printf("  %s: no reading\n", std::string(zorv::channelName(static_cast<zorv::Channel>(i))).c_str());
            ++problems;
        }
    if (problems == 0) std::puts("\nevery line names a sensor that reads");
    return problems == 0 ? 0 : 1;
}

// --catalog: the sensors beyond the twelve as GetSensorCatalog lists them,
// one a line, with the value now, the default and why.
int printCatalog() {
    if (char why[256]; GetSourceError(why, sizeof why) != 0) {
        std::fprintf(stderr, "zorvread: %s\n", why);
        return 1;
    }
    const int32_t need = GetSensorCatalog(nullptr, 0);
    std::string text(static_cast<std::size_t>(need > 0 ? need : 1), '\0');
    GetSensorCatalog(text.data(), static_cast<int32_t>(text.size()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    if (text.empty()) {
        std::puts("no sensors beyond the twelve channels");
        return 0;
    }
    std::printf("%-5s %-30s %-5s %-7s %-22s %10s  %-9s %-11s %s\n", "INDEX", "ID", "KIND", "DEVICE", "NAME", "VALUE",
                "WATCH", "DEFAULT", "WHY (LIMITS)");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> f;
        for (std::size_t p = at; p <= end;) {
            const std::size_t tab = std::min(text.find('\t', p), end);
            f.push_back(text.substr(p, tab - p));
            p = tab + 1;
        }
        at = end + 1;
        if (f.size() < 12 || f[0] != "sensor") continue;
        std::printf("%-5s %-30s %-5s %-7s %-22s %10s  %-9s %-11s %s (%s)\n", f[1].c_str(), f[2].c_str(), f[3].c_str(),
                    f[4].c_str(), f[5].c_str(), f[7].c_str(), f[10].c_str(), f[9].c_str(), f[11].c_str(), f[8].c_str());
    }
    return 0;
}

void usage() {
    std::puts("usage: zorvread [--watch] [--board] | --list | --check | --catalog\n"
              "  prints the twelve readings of the source that ZORV_SOURCE or zorv.conf chooses\n"
              "  (\"absent\" for a channel the machine does not have)\n"
              "  --watch   print them again every second\n"
              "  --board   first print what System Information shows: board, processor name\n"
              "            and speed, memory, BIOS\n"
              "  --list    name the source in force and list what it has: for hwmon every chip\n"
              "            feature libsensors sees, the channel map in force and each channel's\n"
              "            default threshold and where it comes from (a line\n"
              "            \"cpu_fan = CHIP/FEATURE\" in zorv.conf maps a channel); for sim and\n"
              "            file: the channels, their defaults and readings\n"
              "  --check   say whether the source and every channel line of zorv.conf name\n"
              "            something that reads, and whether a sensor is stuck at a value it\n"
              "            cannot have (what Velmon would say is not watched)\n"
              "  --catalog list every sensor beyond the twelve channels: its name, value now,\n"
              "            whether it is watched by default, its default threshold and why\n"
              "  --help    print this text and exit\n"
              "exit status:\n"
              "  0  read (or listed) as asked; with --check: nothing to say\n"
              "  1  with --check: something names nothing or does not read (stdout says what)\n"
              "  1  the source chosen cannot read (an unknown name, libsensors missing, no chip);\n"
              "     stderr says why\n"
              "  2  a wrong option; with --list: libsensors could not be loaded\n"
              "  3  with --list: libsensors finds no sensor chip under /sys/class/hwmon");
}

}  // namespace

int main(int argc, char** argv) {
    bool watch = false, board = false, list = false, check = false, catalog = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--watch") watch = true;
        else if (a == "--board") board = true;
        else if (a == "--list") list = true;
        else if (a == "--check") check = true;
        else if (a == "--catalog") catalog = true;
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "zorvread: unknown option '%s'\n", argv[i]);
            usage();
            return 2;
        }
    }
    if (list) return printList();
    if (check) return printCheck();
    if (catalog) return printCatalog();
    if (char why[256]; GetSourceError(why, sizeof why) != 0) {
        std::fprintf(stderr, "zorvread: %s\n", why);
        return 1;
    }
    if (board) printBoard();
    const int32_t mask = GetChannelMask();  // asked once, as Velmon does
    do {
        printOnce(mask);
        if (watch) {
            std::puts("");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } while (watch);
    return 0;
}
