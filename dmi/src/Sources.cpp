/*
 * Produces the memory image the DMI reader walks, trying sources in a fixed order in chooseImage:
 * an image file, the kernel's exported firmware tables, a read of the memory device, and last a
 * table built from sysfs DMI id files, cpuinfo, cpuid and device-tree properties. SourcePaths
 * carries the paths, normally taken from environment variables, and the first source that yields
 * an image wins; when all of them fail, an empty Image comes back. Exported tables and built
 * tables are wrapped by windowAround into a window whose offset 0 holds a legacy "_DMI_" entry
 * point with its checksum and whose offset 0x20 holds the table. TableWriter and Structure lay out
 * the built table's structures and string sets, and readVisibleFacts gathers what they hold.
 */
#include "Sources.h"

#include "platform/ByteWriter.h"
#include "platform/Files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "DeviceTree.h"
#include "platform/IniReader.h"

namespace zorvdmi {
namespace {

using platform::ByteSpan;

// An image file is read up to 0x10000 bytes.
constexpr std::size_t kFileImageSize = 0x10000;
constexpr std::size_t kEntryPointAt = 0;
constexpr std::size_t kTableAt = 0x20;
// The memory device is read over its first 0x100000 bytes.
constexpr std::size_t kFlatSize = 0x100000;

// A variable that is set but empty yields the empty string, not the fallback.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}

// The first line of a small text file, without trailing blanks; empty when unreadable.
std::string readLine(const std::filesystem::path& path) {
    const auto bytes = platform::readFilePrefix(path.string(), 4096);
    if (!bytes) return {};
    std::string text(bytes->begin(), bytes->end());
    // The two-character view keeps the NUL in the search set; a plain literal would end before it.
    // When neither character occurs, the whole text stays.
    text = text.substr(0, text.find_first_of(std::string_view("\n\0", 2)));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

// A window with a legacy entry point at its start and the table after it;
// a table longer than the window is cut, and the walk ends where it is cut.
Image windowAround(const std::vector<std::uint8_t>& table, std::uint16_t count, std::uint8_t bcdRevision,
                   Source source) {
    Image image;
    image.bytes.assign(kWindowSize, 0);
    image.mode = Mode::Window;
    image.source = source;
    // The table gets the window minus the 0x20 bytes in front of it.
    const std::size_t fits = std::min(table.size(), kWindowSize - kTableAt);
    std::copy_n(table.begin(), fits, image.bytes.begin() + kTableAt);
    auto& b = image.bytes;
    const std::string_view anchor = "_DMI_";
    std::copy(anchor.begin(), anchor.end(), b.begin() + kEntryPointAt);
    platform::ByteWriter out(b);
    // Offset 6 gets the number of table bytes actually copied, so a cut table reports its cut
    // length.
    out.u16le(kEntryPointAt + 6, static_cast<std::uint16_t>(fits));
    // The address is kBiosAreaStart + 0x20, which TablePosition accepts as lying inside the
    // window.
    out.u32le(kEntryPointAt + ep::kTableAddress, static_cast<std::uint32_t>(kBiosAreaStart + kTableAt));
    out.u16le(kEntryPointAt + ep::kStructureCount, count);
    b[kEntryPointAt + 14] = bcdRevision;
    std::uint8_t sum = 0;
    // The checksum covers the first 15 bytes while byte 5 is still zero; byte 5 then takes
    // whatever brings the sum to 0 modulo 256. Example: a sum of 0x37 gives 0xC9, and a sum of 0
    // gives 0x100, which the cast turns into 0.
    for (std::size_t i = 0; i < 15; ++i) sum = static_cast<std::uint8_t>(sum + b[kEntryPointAt + i]);
    b[kEntryPointAt + 5] = static_cast<std::uint8_t>(0x100 - sum);
    return image;
}

std::uint8_t bcd(std::uint8_t major, std::uint8_t minor) {
    // Packs major and minor into one BCD byte, each capped at 9. Example: 3.2 gives 0x32 and 10.1
    // gives 0x91.
    return static_cast<std::uint8_t>((std::min<std::uint8_t>(major, 9) << 4) | std::min<std::uint8_t>(minor, 9));
}

// Builds a table of structures with their string sets.
class TableWriter {
public:
    // Adds one structure; strings[i] is string number i + 1.
    void add(std::vector<std::uint8_t> formatted, const std::vector<std::string>& strings) {
        // The length byte is set to the formatted size, and the handle at offsets 2 and 3 becomes
        // the type times 256, so the BIOS structure gets 0x0000 and the processor 0x0400.
        formatted[1] = static_cast<std::uint8_t>(formatted.size());
        platform::ByteWriter(formatted).u16le(2, static_cast<std::uint16_t>(formatted[0] << 8));
        bytes_.insert(bytes_.end(), formatted.begin(), formatted.end());
        for (const std::string& s : strings) {
            bytes_.insert(bytes_.end(), s.begin(), s.end());
            bytes_.push_back(0);
        }
        // A structure without strings gets two zeros, the empty set; otherwise the last string's
        // zero and this one make the pair.
        if (strings.empty()) bytes_.push_back(0);
        bytes_.push_back(0);
        ++count_;
    }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] std::uint16_t count() const { return count_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint16_t count_ = 0;
};

// Numbers the non-empty strings of one structure; an empty one is number 0.
// One structure being laid out: its formatted bytes, type first, and the
// strings its fields number in the order they were set.
class Structure {
public:
    // The formatted bytes start as zeros with the type at offset 0; TableWriter::add later writes
    // the length and the handle.
    Structure(std::uint8_t type, std::size_t length) : bytes(length, 0) { bytes[0] = type; }
    // An empty text is no string: its field reads 0.
    void text(std::size_t offset, const std::string& s) {
        if (s.empty()) return;
        strings.push_back(s);
        // The field gets the 1-based position in strings, so numbers follow the order of the text
        // calls. Example: an empty BIOS vendor and a version "1.0" leave field 4 at 0 and set
        // field 5 to 1.
        bytes[offset] = static_cast<std::uint8_t>(strings.size());
    }

    std::vector<std::uint8_t> bytes;
    std::vector<std::string> strings;
};

// The main id goes little-endian into the first four bytes, and the last four are cleared.
void putMainId(std::uint8_t (&id)[8], std::uint32_t mainId) {
    for (int i = 0; i < 4; ++i) id[i] = static_cast<std::uint8_t>(mainId >> (8 * i));
    for (int i = 4; i < 8; ++i) id[i] = 0;
}

// Fills id with cpuid leaf 1's eax and then edx, each little-endian; when that leaf is not
// available, or on a processor other than x86, id is left as it was.
void readCpuId(std::uint8_t (&id)[8]) {
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return;
    for (int i = 0; i < 4; ++i) {
        id[i] = static_cast<std::uint8_t>(eax >> (8 * i));
        id[4 + i] = static_cast<std::uint8_t>(edx >> (8 * i));
    }
#else
    (void)id;
#endif
}

// A device-tree property; empty when missing, unreadable or larger than the
// limit, so that a huge file names nothing rather than a cut piece of it.
std::vector<std::uint8_t> readProperty(const std::filesystem::path& path) {
    // One byte over the limit is read so that a file exactly at the limit is kept and a longer one
    // is noticed.
    auto bytes = platform::readFilePrefix(path.string(), kDeviceTreePropertyLimit + 1);
    if (!bytes || bytes->size() > kDeviceTreePropertyLimit) return {};
    return std::move(*bytes);
}

// Missing files give empty strings; chassisType changes only when its file parses to a value from
// 1 to 255.
void readDmiId(const std::filesystem::path& dir, VisibleFacts& f) {
    f.biosVendor = readLine(dir / "bios_vendor");
    f.biosVersion = readLine(dir / "bios_version");
    f.biosDate = readLine(dir / "bios_date");
    f.boardVendor = readLine(dir / "board_vendor");
    f.boardName = readLine(dir / "board_name");
    f.boardVersion = readLine(dir / "board_version");
    f.boardSerial = readLine(dir / "board_serial");
    f.chassisVendor = readLine(dir / "chassis_vendor");
    f.chassisVersion = readLine(dir / "chassis_version");
    f.chassisSerial = readLine(dir / "chassis_serial");
    f.chassisAsset = readLine(dir / "chassis_asset_tag");
    const std::string chassis = readLine(dir / "chassis_type");
    if (!chassis.empty()) {
        const std::int64_t t = platform::parseLeadingInt(chassis);
        if (t > 0 && t <= 0xFF) f.chassisType = static_cast<std::uint8_t>(t);
    }
}

// The processor's fields of the facts; false when neither cpuid's brand nor
// cpuinfo nor the frequency driver says anything about it.
bool readProcessor(const std::string& sysfsRoot, const std::string& cpuinfoPath, bool useCpuidBrand,
                   VisibleFacts& f) {
    // cpuid's signature is written first, and an Arm main id from cpuinfo replaces it when it is
    // nonzero.
    readCpuId(f.cpuId);
    const auto text = platform::readFilePrefix(cpuinfoPath, kCpuInfoLimit);
    const CpuInfo cpu = parseCpuInfo(text ? std::string_view(reinterpret_cast<const char*>(text->data()), text->size())
                                          : std::string_view());
    if (const std::uint32_t mainId = armMainId(cpu)) putMainId(f.cpuId, mainId);
    const std::string brand = useCpuidBrand ? cpuidBrand() : std::string();
    f.cpuVendor = cpu.vendor;
    // The cpuid brand, when it is asked for and present, wins over cpuinfo's model name.
    f.cpuModelName = brand.empty() ? cpu.modelName : brand;
    f.cpuFamilyCode = processorFamily(cpu, f.cpuModelName);
    double mhz = cpu.mhz;
    if (mhz <= 0) {
        // Arm kernels print no speed; the frequency driver knows the highest one, in kHz.
        const std::string khz = readLine(std::filesystem::path(sysfsRoot) / "devices" / "system" / "cpu" / "cpu0" /
                                         "cpufreq" / "cpuinfo_max_freq");
        // Example: 1800000 kHz gives 1800 MHz.
        if (!khz.empty()) mhz = static_cast<double>(platform::parseLeadingInt(khz)) / 1000.0;
    }
    // The speed is rounded and capped at 0xFFFF: 2399.6 gives 2400.
    if (mhz > 0) f.cpuMhz = static_cast<std::uint16_t>(std::min(std::lround(mhz), 0xFFFFL));
    // An implementer value of 0 or more from cpuinfo also counts as knowing the processor.
    return !f.cpuModelName.empty() || !f.cpuVendor.empty() || cpu.implementer >= 0 || f.cpuMhz > 0;
}

}  // namespace

SourcePaths SourcePaths::fromEnvironment() {
    SourcePaths p;
    p.imageFile = envOr("ZORVDMI_IMAGE", "");
    p.sysfsRoot = envOr("ZORVDMI_SYSFS_ROOT", "/sys");
    p.devMem = envOr("ZORVDMI_DEVMEM", "/dev/mem");
    p.cpuinfo = envOr("ZORVDMI_CPUINFO", "/proc/cpuinfo");
    // Setting ZORVDMI_CPUINFO turns off the cpuid brand, so the model name comes from that file
    // rather than from the running processor.
    p.cpuidBrand = std::getenv("ZORVDMI_CPUINFO") == nullptr;
    return p;
}

// The file's bytes become a window image as they were read, with no check for an entry point; a
// shorter file gives a shorter image.
std::optional<Image> loadImageFile(const std::string& path) {
    auto bytes = platform::readFilePrefix(path, kFileImageSize);
    if (!bytes) return std::nullopt;
    Image image;
    image.bytes = std::move(*bytes);
    image.mode = Mode::Window;
    image.source = Source::ImageFile;
    return image;
}

// Counts structures by header length and a two-zero search for each set's end. The count stops at
// an end-of-table structure (type 127, which is counted), at a structure or set running past the
// table, or at 0xFFFF. Example: a set "X\0\0" ends with the zeros at S + 1 and S + 2, and the next
// structure starts at S + 3.
std::uint16_t countStructures(const std::vector<std::uint8_t>& table) {
    const ByteSpan b(table.data(), table.size());
    std::size_t pos = 0;
    unsigned count = 0;
    while (count < 0xFFFF) {
        const auto type = b.u8(pos);
        const auto length = b.u8(pos + 1);
        if (!type || !length || *length < hdr::kSize || !b.contains(pos, *length)) break;
        std::size_t i = pos + *length;
        while (b.contains(i, 2) && !(table[i] == 0 && table[i + 1] == 0)) ++i;
        if (!b.contains(i, 2)) break;
        ++count;
        if (*type == 127) break;
        pos = i + 2;
    }
    return static_cast<std::uint16_t>(count);
}

std::optional<Image> windowFromFirmwareTables(const std::vector<std::uint8_t>& entryPoint,
                                              const std::vector<std::uint8_t>& table) {
    const ByteSpan e(entryPoint.data(), entryPoint.size());
    // The "_SM3_" entry point's structure count comes from countStructures, and its version bytes
    // at 7 and 8 are packed into BCD.
    if (e.matches(0, "_SM3_")) {
        const auto major = e.u8(7), minor = e.u8(8);
        if (!major || !minor) return std::nullopt;
        return windowAround(table, countStructures(table), bcd(*major, *minor), Source::FirmwareTables);
    }
    // This entry point carries its legacy part at 0x10, so the count and the BCD revision are read
    // at 0x1C and 0x1E.
    if (e.matches(0, "_SM_") && e.matches(0x10, "_DMI_")) {
        const auto count = e.u16le(0x1C);
        const auto revision = e.u8(0x1E);
        if (!count || !revision) return std::nullopt;
        return windowAround(table, *count, *revision, Source::FirmwareTables);
    }
    // A bare legacy entry point gives its own count at the ep offset and its revision at byte 14.
    if (e.matches(0, "_DMI_")) {
        const auto count = e.u16le(ep::kStructureCount);
        const auto revision = e.u8(14);
        if (!count || !revision) return std::nullopt;
        return windowAround(table, *count, *revision, Source::FirmwareTables);
    }
    return std::nullopt;
}

#ifdef _WIN32
// Windows has no memory device; its own live views are the library's load-time ones.
std::optional<Image> loadDevMem(const std::string&) { return std::nullopt; }
#else
// Reads the first 0x100000 bytes in 64 KiB chunks; fails when no chunk read any byte, or when the
// bytes hold no entry point whose table address lies in the image.
std::optional<Image> loadDevMem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The deleter closes the descriptor on every return path.
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    Image image;
    image.bytes.assign(kFlatSize, 0);
    image.mode = Mode::Flat;
    image.source = Source::DevMem;
    // Pages the kernel refuses stay zero.
    constexpr std::size_t kChunk = 0x10000;
    bool any = false;
    for (std::size_t at = 0; at < kFlatSize; at += kChunk) {
        const ssize_t got = ::pread(fd, image.bytes.data() + at, kChunk, static_cast<off_t>(at));
        // A failed or short read leaves zeros in its chunk, and the loop goes on to the next
        // chunk.
        if (got > 0) any = true;
    }
    if (!any) return std::nullopt;
    const auto entry = FindDmiEntryPoint(image.view());
    if (!entry || !TablePosition(image.view(), *entry)) return std::nullopt;
    return image;
}
#endif

// Maps cpuid vendor, family and model to a processor family code; an unlisted family or model of
// the two listed vendors gives 0x01, and any other vendor gives 0x02.
std::uint8_t familyCode(const std::string& vendor, int family, int model) {
    if (vendor == "GenuineIntel") {
        switch (family) {
        case 4: return 0x06;  // 486
        case 5: return (model == 4 || model == 8) ? 0x0E : 0x0B;  // Pentium with MMX, Pentium
        case 6:
            if (model == 1) return 0x0C;  // Pentium Pro
            if (model == 3 || model == 5 || model == 6) return 0x0D;  // Pentium II
            if (model == 7 || model == 8 || model == 10 || model == 11) return 0x11;  // Pentium III
            return 0x01;
        case 15: return 0xB2;  // Pentium 4
        default: return 0x01;
        }
    }
    if (vendor == "AuthenticAMD") {
        switch (family) {
        case 4: return 0x06;
        case 5:
            if (model >= 0 && model <= 3) return 0x19;  // K5
            if (model == 6 || model == 7) return 0x1A;  // K6
            if (model == 8) return 0x1B;  // K6-2
            if (model == 9 || model == 13) return 0x1C;  // K6-III
            return 0x01;
        case 6: return 0x1D;  // Athlon
        case 15: return 0x83;  // Athlon 64
        default: return 0x01;
        }
    }
    return 0x02;
}

// Joins the eax, ebx, ecx and edx bytes of leaves 0x80000002 to 0x80000004 into up to 48
// characters, little-endian per register; the result is empty when those leaves are missing, a
// call fails, or the processor is not x86.
std::string cpuidBrand() {
    std::string brand;
#if defined(__i386__) || defined(__x86_64__)
    constexpr unsigned kFirst = 0x80000002, kLast = 0x80000004;
    if (__get_cpuid_max(0x80000000, nullptr) < kLast) return brand;
    for (unsigned leaf = kFirst; leaf <= kLast; ++leaf) {
        unsigned r[4] = {};
        if (!__get_cpuid(leaf, &r[0], &r[1], &r[2], &r[3])) return {};
        for (unsigned v : r)
            for (int i = 0; i < 4; ++i) brand.push_back(static_cast<char>(v >> (8 * i)));
    }
    // The text is cut at its first NUL, and then leading and trailing spaces are trimmed.
    brand.resize(std::min(brand.find('\0'), brand.size()));
    const auto first = brand.find_first_not_of(' ');
    brand.erase(0, first == std::string::npos ? brand.size() : first);
    while (!brand.empty() && brand.back() == ' ') brand.pop_back();
#endif
    return brand;
}

// Tries the given brand, then cpuinfo's model name when it differs, then the Arm architecture when
// cpuinfo has an implementer, and last familyCode.
std::uint16_t processorFamily(const CpuInfo& cpu, std::string_view brand) {
    std::uint16_t named = familyFromBrand(brand);
    // A virtual machine may give cpuid a brand of its own while the kernel names the processor.
    if (named == kFamilyOther && cpu.modelName != brand) named = familyFromBrand(cpu.modelName);
    if (named != kFamilyOther) return named;
    if (cpu.implementer >= 0) return armFamily(cpu.architecture);
    return familyCode(cpu.vendor, cpu.family, cpu.model);
}

// An empty sysfsRoot gives nothing. With the sysfs DMI id directory present, facts come back in
// every case; without it the board comes from the device-tree model and compatible properties, and
// nothing comes back only when the processor and both board names are unknown.
std::optional<VisibleFacts> readVisibleFacts(const std::string& sysfsRoot, const std::string& cpuinfoPath,
                                             bool useCpuidBrand) {
    if (sysfsRoot.empty()) return std::nullopt;
    const std::filesystem::path dir = std::filesystem::path(sysfsRoot) / "class" / "dmi" / "id";
    std::error_code ec;
    VisibleFacts f;
    f.fromDmi = std::filesystem::is_directory(dir, ec);
    if (f.fromDmi) readDmiId(dir, f);
    const bool processorKnown = readProcessor(sysfsRoot, cpuinfoPath, useCpuidBrand, f);
    if (!f.fromDmi) {
        const std::filesystem::path base = std::filesystem::path(sysfsRoot) / "firmware" / "devicetree" / "base";
        const auto model = readProperty(base / "model");
        const auto compatible = readProperty(base / "compatible");
        const DeviceTreeBoard board = parseDeviceTree(ByteSpan(model.data(), model.size()),
                                                      ByteSpan(compatible.data(), compatible.size()));
        f.boardVendor = board.maker;
        f.boardName = board.name;
        if (!processorKnown && f.boardVendor.empty() && f.boardName.empty()) return std::nullopt;
    }
    return f;
}

Image windowFromFacts(const VisibleFacts& f) {
    TableWriter table;
    // Builds the BIOS, board, chassis, processor and end-of-table structures in that order, with
    // string fields numbered separately in each structure.
    Structure bios(0, 0x12);
    bios.text(4, f.biosVendor);
    bios.text(5, f.biosVersion);
    bios.text(8, f.biosDate);
    bios.bytes[10] = 0x08;  // characteristics not supported
    table.add(bios.bytes, bios.strings);

    Structure board(2, 0x08);
    board.text(4, f.boardVendor);
    board.text(5, f.boardName);
    board.text(6, f.boardVersion);
    board.text(7, f.boardSerial);
    table.add(board.bytes, board.strings);

    Structure chassis(3, 0x09);
    chassis.text(4, f.chassisVendor);
    chassis.bytes[5] = f.chassisType;
    chassis.text(6, f.chassisVersion);
    chassis.text(7, f.chassisSerial);
    chassis.text(8, f.chassisAsset);
    table.add(chassis.bytes, chassis.strings);

    // The layout of SMBIOS 2.6, whose Processor Family 2 names today's families.
    Structure cpu(4, 0x2A);
    std::vector<std::uint8_t>& b = cpu.bytes;
    b[5] = 0x03;  // central processor
    constexpr std::uint16_t kFamilyIn2 = 0xFE;
    // A code of 0xFE or above puts 0xFE here and leaves the full value to the word at 0x28, which
    // fillProcessor reads back. Example: 0x0118 gives 0xFE here and 0x0118 at 0x28.
    b[6] = static_cast<std::uint8_t>(f.cpuFamilyCode < kFamilyIn2 ? f.cpuFamilyCode : kFamilyIn2);
    platform::ByteWriter out(b);
    out.u16le(0x28, f.cpuFamilyCode);
    for (std::size_t cache : {0x1A, 0x1C, 0x1E}) out.u16le(cache, 0xFFFF);  // no cache structures
    cpu.text(7, f.cpuVendor);
    // cpuId fills offsets 8 to 15, where fillProcessor reads processor_id.
    std::copy(std::begin(f.cpuId), std::end(f.cpuId), b.begin() + 8);
    cpu.text(0x10, f.cpuModelName);
    out.u16le(0x16, f.cpuMhz);
    b[0x18] = 0x41;  // socket populated, enabled
    b[0x19] = 0x02;  // upgrade unknown
    table.add(b, cpu.strings);

    // Four bytes of 0x7F make a structure of type 127, the end of the table; add rewrites its
    // length and handle.
    table.add(std::vector<std::uint8_t>(4, 0x7F), {});
    // 0x20 is the revision byte, the value that bcd(2, 0) gives; the source records whether the
    // facts came from the DMI id files.
    Image image = windowAround(table.bytes(), table.count(), 0x20, f.fromDmi ? Source::SysfsId : Source::Kernel);
    return image;
}

// Each source that fails falls through to the next one, and an Image with no bytes comes back when
// all of them fail.
Image chooseImage(const SourcePaths& paths) {
    if (!paths.imageFile.empty())
        if (auto image = loadImageFile(paths.imageFile)) return std::move(*image);
    if (!paths.sysfsRoot.empty()) {
        const std::filesystem::path tables = std::filesystem::path(paths.sysfsRoot) / "firmware" / "dmi" / "tables";
        const auto entry = platform::readFilePrefix((tables / "smbios_entry_point").string(), 64);
        // A table larger than the window is cut later by windowAround.
        const auto table = platform::readFilePrefix((tables / "DMI").string(), 0x100000);
        if (entry && table)
            if (auto image = windowFromFirmwareTables(*entry, *table)) return std::move(*image);
    }
    if (!paths.devMem.empty())
        if (auto image = loadDevMem(paths.devMem)) return std::move(*image);
    if (auto facts = readVisibleFacts(paths.sysfsRoot, paths.cpuinfo, paths.cpuidBrand)) return windowFromFacts(*facts);
    return Image{};
}

}  // namespace zorvdmi
