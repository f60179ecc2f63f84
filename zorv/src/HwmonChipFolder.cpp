/*
 * Reads a chip's sysfs folder directly, without libsensors. deviceNameOf and hwmonNumberOf accept
 * either the hwmonN folder or its "device" folder, because both first strip a trailing "/device".
 * nameAlikeChips renames every chip but one in each group sharing a libsensors name, ordering each
 * group by the device and hwmon fields of ChipInfo. folderInputs lists the folder's *_input files
 * in kTypes order, with their labels and their limits scaled to libsensors' units.
 */
#include "HwmonChipFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "KeptFile.h"
#include "Source.h"
#include "platform/Files.h"

namespace zorv::hwmon {
namespace {

constexpr std::string_view kDeviceTail = "/device";

// Trailing slashes go first, so "…/hwmon5/device/" also loses its tail. The size test leaves a
// path that is exactly "/device" unchanged rather than emptying it.
std::string hwmonFolderOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.size() > kDeviceTail.size() && std::string_view(path).ends_with(kDeviceTail))
        path.resize(path.size() - kDeviceTail.size());
    return path;
}

// "/sys/class/hwmon/hwmon5/" gives "hwmon5". A path with no slash is returned whole.
std::string lastPart(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// zorv.conf reads a chip as letters, digits, '-' and '_'.
std::string chipWord(std::string_view text) {
    // Every character other than a letter, digit or '_' becomes '_', so "PNP0C0B:01" becomes
    // "PNP0C0B_01".
    std::string out(text);
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep) c = '_';
    }
    return out;
}

// The kernel's input files by type, in libsensors' order of feature types,
// and the unit each file's number is in.
struct InputType {
    std::string_view word;
    double scale;
};
// A type's index here is its sort key in folderInputs. Scale turns sysfs units into libsensors'
// units: temp1_input "45000" / 1000 = 45 C, power1_input "15000000" / 1e6 = 15 W.
constexpr std::array<InputType, 7> kTypes = {{{"in", 1000},
                                               {"fan", 1},
                                               {"temp", 1000},
                                               {"power", 1e6},
                                               {"energy", 1e6},
                                               {"curr", 1000},
                                               {"humidity", 1000}}};

std::optional<double> numberIn(const std::string& path) {
    const std::string text = readSmallFile(path);
    // Missing and unreadable files both read as empty text and give nothing, without parsing.
    return text.empty() ? std::nullopt : sysfsNumber(text);
}

}  // namespace

std::string deviceNameOf(const std::string& chipPath) {
    const std::string link = hwmonFolderOf(chipPath) + std::string(kDeviceTail);
    struct stat st {};
    // lstat checks the link itself, not its target, so a chip with no device link gives an empty
    // name.
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    // The link is relative, "../../../PNP0C0B:01" or "../..": where it leads names the device.
    const std::unique_ptr<char, void (*)(void*)> target(::realpath(link.c_str(), nullptr), &std::free);
    return target ? lastPart(target.get()) : std::string();
}

int hwmonNumberOf(const std::string& chipPath) {
    const std::string folder = lastPart(hwmonFolderOf(chipPath));
    constexpr std::string_view kWord = "hwmon";
    if (folder.size() <= kWord.size() || folder.compare(0, kWord.size(), kWord) != 0) return -1;
    int n = -1;
    const char* end = folder.data() + folder.size();
    const auto r = std::from_chars(folder.data() + kWord.size(), end, n);
    // from_chars must consume the whole rest: "hwmon", "hwmonx" and "hwmon5a" all give -1.
    return r.ec == std::errc{} && r.ptr == end && n >= 0 ? n : -1;
}

void nameAlikeChips(std::vector<ChipInfo>& chips) {
    // A chip that keeps its name also stays in taken, so no renamed chip can take it.
    std::map<std::string, std::vector<std::size_t>> byLibsensorsName;
    for (std::size_t i = 0; i < chips.size(); ++i) byLibsensorsName[chips[i].name].push_back(i);
    std::set<std::string> taken;
    for (const auto& c : chips) taken.insert(c.name);
    for (auto& [name, group] : byLibsensorsName) {
        if (group.size() < 2) continue;
        // An empty device sorts before any name, so a chip without a device keeps the shared name
        // over one with a device. Without devices, the lowest hwmon number wins. Example: hwmon3,
        // hwmon7 and hwmon9 under "lm75-virtual-0" give the names unchanged, "-2" and "-3".
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            const ChipInfo &x = chips[a], &y = chips[b];
            if (x.device != y.device) return x.device < y.device;
            return x.hwmon < y.hwmon;
        });
        for (std::size_t k = 1; k < group.size(); ++k) {
            ChipInfo& chip = chips[group[k]];
            const std::string base = name + "-";
            std::string own = base + (chip.device.empty() ? std::to_string(k + 1) : chipWord(chip.device));
            // On a clash the suffix falls back to the next free number, counting up from k+1.
            for (std::size_t more = k + 1; taken.count(own) != 0; ++more) own = base + std::to_string(more);
            taken.insert(own);
            chip.name = std::move(own);
        }
    }
}

std::vector<FolderInput> folderInputs(const std::string& folder) {
    struct Found {
        std::size_t type;
        int number;
        std::string feature;
    };
    std::vector<Found> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return {};
    // readdir order is arbitrary, which is why the sort below is needed.
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view file(e->d_name);
        if (!file.ends_with("_input")) continue;
        const std::string_view feature = file.substr(0, file.size() - 6);
        for (std::size_t t = 0; t < kTypes.size(); ++t) {
            const std::string_view word = kTypes[t].word;
            if (feature.size() <= word.size() || feature.substr(0, word.size()) != word) continue;
            int number = -1;
            const char* end = feature.data() + feature.size();
            const auto r = std::from_chars(feature.data() + word.size(), end, number);
            // "temp12_input" gives type temp, number 12. A file like "intrusion0_input" fails the
            // number parse and is dropped.
            if (r.ec == std::errc{} && r.ptr == end && number >= 0) found.push_back({t, number, std::string(feature)});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.type != b.type ? a.type < b.type : a.number < b.number; });
    std::vector<FolderInput> out;
    for (const Found& f : found) {
        const std::string at = folder + "/" + f.feature;
        const double scale = kTypes[f.type].scale;
        const auto limit = [&](const char* which) {
            const auto v = numberIn(at + "_" + which);
            return v ? std::optional<double>(*v / scale) : std::nullopt;
        };
        const std::string text = readSmallFile(at + "_label");
        std::string label(platform::trimBlanks(std::string_view(text).substr(0, text.find('\n'))));
        Limits limits;
        // Only in, fan and temp read limit files; the other types get empty limits. Example:
        // temp1_crit "95000" / 1000 = 95 C.
        if (kTypes[f.type].word == "in") {
            limits.min = limit("min");
            limits.max = limit("max");
        } else if (kTypes[f.type].word == "fan") {
            limits.min = limit("min");
        } else if (kTypes[f.type].word == "temp") {
            limits.min = limit("min");
            limits.max = limit("max");
            limits.crit = limit("crit");
            limits.emergency = limit("emergency");
        }
        // A label file that is missing, or blank on its first line, falls back to the feature
        // name.
        out.push_back({{f.feature, label.empty() ? f.feature : label, limits}, at + "_input", scale});
    }
    return out;
}

}  // namespace zorv::hwmon
