/*
 * Binds the sensor library libzorv.so and the CPU data library libzorvahd.so at run time and turns
 * their C exports into the SensorPort and CpuDataPort calls. DynamicLibrary tries to load its
 * library at each lookup. symbol() is for the exports a port cannot do without: a failure shows a
 * message through the Prompter and calls the fatal handler, and a library that cannot be loaded is
 * reported at most once. optionalSymbol() is for exports a library may lack: their absence quietly
 * gives a neutral answer or the SensorPort base behaviour. The ports keep some function pointers
 * in members so that, once found, those are not looked up again.
 */
#include "LibraryBinding.h"

#include "WatchTrouble.h"

#include <platform/ModulePath.h>

#include "MonitorState.h"

namespace velmon {
namespace {

// Indexed by the DmiText value in text(), so the order here is the order of that enum's values and
// the size matches texts_.
constexpr std::array<const char*, 5> kTextNames{"DMI_GetMBProduct", "DMI_GetMBManufacturer", "DMI_GetBIOSVender",
                                                "DMI_GetBIOSVersion", "GetCPUName"};

}  // namespace

std::string missingLibraryText(const std::string& library, const std::string& function, const std::string& why) {
    // For example "The library libzorv.so could not be loaded (needed for GetCPUName)." followed
    // by the loader's reason on a second line when it gave one.
    std::string text = "The library " + library + " could not be loaded (needed for " + function + ").";
    if (!why.empty()) text += "\n" + why;
    return text;
}

std::string missingFunctionText(const std::string& library, const std::string& function) {
    return "The library " + library + " has no function " + function + ".";
}

namespace {

// An explicit directory is the only place; otherwise the program's own
// folder comes first and the loader's search follows.
platform::SharedLibrary bindingOf(std::string fileName, const std::string& directory) {
    if (!directory.empty())
        return platform::SharedLibrary(std::move(fileName), directory, platform::LibrarySearch::FolderOnly);
    // When the program's own path is unknown, an empty directory is passed on.
    const std::string exe = platform::executablePath();
    return platform::SharedLibrary(std::move(fileName), exe.empty() ? std::string() : platform::directoryOf(exe));
}

}  // namespace

DynamicLibrary::DynamicLibrary(std::string fileName, std::string directory, Prompter& prompter, FatalHandler fatal)
    : lib_(bindingOf(std::move(fileName), directory)), prompter_(prompter), fatal_(std::move(fatal)) {}

DynamicLibrary::~DynamicLibrary() = default;

void DynamicLibrary::fail(const std::string& text) {
    // The message comes first so it is shown even when the fatal handler ends the program; when
    // the handler returns, the caller goes on with a null symbol.
    prompter_.information(kTitle, text);
    if (fatal_) fatal_(kMissingLibraryStatus);
}

bool DynamicLibrary::open(const char* forFunction, bool report) {
    if (lib_.load()) return true;
    // failed_ keeps a library that cannot be loaded from being reported twice; a quiet attempt
    // (report false) leaves failed_ unset, so a later symbol() still reports it.
    if (failed_ || !report) return false;
    failed_ = true;
    fail(missingLibraryText(lib_.fileName(), forFunction, lib_.error()));
    return false;
}

void* DynamicLibrary::symbol(const char* name) {
    if (!open(name)) return nullptr;
    void* s = lib_.symbol(name);
    // A library that loads but lacks the export is reported at this call; the caller keeps null
    // and asks again next time.
    if (s == nullptr) fail(missingFunctionText(lib_.fileName(), name));
    return s;
}

void* DynamicLibrary::optionalSymbol(const char* name) {
    if (!open(name, false)) return nullptr;
    return lib_.symbol(name);
}

// dlsym hands out object pointers; the exports are functions of known types.
template <typename Fn>
Fn asFunction(void* p) {
    return platform::functionCast<Fn>(p);
}

ZorvSensorPort::ZorvSensorPort(Prompter& prompter, FatalHandler fatal, std::string directory)
    : lib_("libzorv.so", std::move(directory), prompter, std::move(fatal)) {}

std::int16_t ZorvSensorPort::read(SensorChannel channel) {
    const auto i = static_cast<std::size_t>(channel);
    // A channel index beyond the catalog reads 0; only a found pointer is kept, so a failed lookup
    // is tried again at the next read.
    if (i >= reads_.size()) return 0;
    if (reads_[i] == nullptr) reads_[i] = asFunction<ReadFn>(lib_.symbol(kChannelCatalog[i].readExport));
    return reads_[i] != nullptr ? reads_[i]() : std::int16_t{0};
}

void ZorvSensorPort::text(DmiText query, TextBuffer& buffer) {
    // Cleared first, so a missing export leaves an empty text rather than the previous one.
    buffer.fill('\0');
    const auto i = static_cast<std::size_t>(query);
    if (i >= texts_.size()) return;
    if (texts_[i] == nullptr) texts_[i] = lib_.symbol(kTextNames[i]);
    if (texts_[i] == nullptr) return;
    // These two exports return an int32 and the other three a char pointer; neither result is
    // used, only what was written into the buffer.
    if (query == DmiText::BIOSVender || query == DmiText::CPUName) {
        asFunction<std::int32_t (*)(char*)>(texts_[i])(buffer.data());
    } else {
        asFunction<char* (*)(char*)>(texts_[i])(buffer.data());
    }
    // Whatever the library wrote, the text ends inside the buffer.
    buffer.back() = '\0';
}

std::int16_t ZorvSensorPort::mbClock() {
    if (clock_ == nullptr) clock_ = asFunction<ReadFn>(lib_.symbol("DMI_GetMBClock"));
    return clock_ != nullptr ? clock_() : std::int16_t{0};
}

namespace {

// GetSourceError's result for a source that works but finds no chip.
constexpr std::int32_t kSourceNoChip = 3;

}  // namespace

std::pair<std::int32_t, std::string> ZorvSensorPort::askSource() {
    using ErrorFn = std::int32_t (*)(char*, std::int32_t);
    const auto fn = asFunction<ErrorFn>(lib_.optionalSymbol("GetSourceError"));
    if (fn == nullptr) return {0, {}};
    // Zeroed and its last byte forced to NUL, so the text ends inside the 512 bytes whatever the
    // library wrote.
    std::array<char, 512> buffer{};
    const std::int32_t rc = fn(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // Result 0 means the source is fine; the text is then ignored.
    if (rc == 0) return {0, {}};
    buffer.back() = '\0';
    std::string text = buffer.data();
    // A library that says "error" without words still gets a message.
    if (text.empty()) text = "The sensor library libzorv.so cannot read its sensor source.";
    return {rc, text};
}

std::string ZorvSensorPort::sourceError() {
    auto [rc, text] = askSource();
    // Result 3 goes to noChipReason() and any other nonzero result here: a source with no chip
    // gives an empty sourceError() but its text as noChipReason().
    return rc == kSourceNoChip ? std::string() : text;
}

std::string ZorvSensorPort::noChipReason() {
    auto [rc, text] = askSource();
    return rc == kSourceNoChip ? text : std::string();
}

std::int32_t ZorvSensorPort::channelMask() {
    using MaskFn = std::int32_t (*)();
    void* s = lib_.optionalSymbol("GetChannelMask");
    // Without the export every channel counts as present; otherwise the mask is cut to
    // kAllChannels, dropping bits beyond the known channels.
    if (s == nullptr) return kAllChannels;
    return asFunction<MaskFn>(s)() & kAllChannels;
}

std::int32_t ZorvSensorPort::readFailures() {
    using FailuresFn = std::int32_t (*)();
    const auto fn = asFunction<FailuresFn>(lib_.optionalSymbol("GetReadFailures"));
    return fn == nullptr ? 0 : fn() & kAllChannels;
}

std::optional<int> ZorvSensorPort::fanDrive(int fan) {
    using DriveFn = std::int32_t (*)(std::int32_t);
    const auto fn = asFunction<DriveFn>(lib_.optionalSymbol("GetFanDrive"));
    // Only fans 0, 1 and 2 are asked; a duty outside 0..255 counts as unknown.
    if (fn == nullptr || fan < 0 || fan > 2) return std::nullopt;
    const std::int32_t duty = fn(fan);
    if (duty < 0 || duty > 255) return std::nullopt;
    return static_cast<int>(duty);
}

bool ZorvSensorPort::todaysMachine() {
    using KindFn = std::int32_t (*)();
    const auto fn = asFunction<KindFn>(lib_.optionalSymbol("GetMachineKind"));
    // Only an answer of exactly 1 counts; no export or any other value gives false.
    return fn != nullptr && fn() == 1;
}

bool ZorvSensorPort::simulated() {
    using SimulatedFn = std::int32_t (*)();
    const auto fn = asFunction<SimulatedFn>(lib_.optionalSymbol("GetSimulated"));
    return fn != nullptr && fn() == 1;
}

std::optional<ChannelDefault> ZorvSensorPort::channelDefault(SensorChannel channel) {
    using DefaultFn = std::int32_t (*)(std::int32_t, std::int32_t*, std::int32_t*);
    const auto fn = asFunction<DefaultFn>(lib_.optionalSymbol("GetChannelDefault"));
    if (fn == nullptr) return std::nullopt;
    std::int32_t lower = 0, upper = 0;
    // 1 is a chip default and 2 a Today default, with the bounds the export wrote.
    switch (fn(static_cast<std::int32_t>(channel), &lower, &upper)) {
    case 1: return ChannelDefault{DefaultOrigin::Chip, lower, upper};
    case 2: return ChannelDefault{DefaultOrigin::Today, lower, upper};
    default: return std::nullopt;  // the system's default, or an answer this program does not know
    }
}

std::optional<std::string> ZorvSensorPort::listText(const char* name) {
    using ListFn = std::int32_t (*)(char*, std::int32_t);
    const auto fn = asFunction<ListFn>(lib_.optionalSymbol(name));
    if (fn == nullptr) return std::nullopt;
    // The list may grow between the two calls (a chip came back): ask again.
    std::int32_t need = fn(nullptr, 0);
    for (int attempt = 0; attempt < 3 && need > 0; ++attempt) {
        std::string text(static_cast<std::size_t>(need) + 256, '\0');
        const std::int32_t size = static_cast<std::int32_t>(text.size());
        const std::int32_t now = fn(text.data(), size);
        if (now <= 0) return std::nullopt;
        if (now <= size) {
            text.back() = '\0';
            // Cut at the first NUL, so the spare room does not end up in the text.
            text.resize(std::char_traits<char>::length(text.c_str()));
            return text;
        }
        need = now;
    }
    return std::nullopt;
}

std::optional<std::string> ZorvSensorPort::sensorList() { return listText("GetSensorList"); }

bool ZorvSensorPort::saveChannelSensors(const std::string& choices, std::string& message) {
    using SaveFn = std::int32_t (*)(const char*, char*, std::int32_t);
    const auto fn = asFunction<SaveFn>(lib_.optionalSymbol("SetChannelSensors"));
    // Without the export, the SensorPort base class answers.
    if (fn == nullptr) return SensorPort::saveChannelSensors(choices, message);
    std::array<char, 1024> buffer{};
    const std::int32_t rc = fn(choices.c_str(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
    buffer.back() = '\0';
    message = buffer.data();
    // Success is a result of 0 only; a failure without words gets a message of its own.
    if (rc != 0 && message.empty()) message = "The sensor library did not save the choice.";
    return rc == 0;
}

std::optional<SensorPort::WatchTrouble> ZorvSensorPort::watchTrouble() {
    using TroubleFn = std::int32_t (*)(char*, std::int32_t);
    const auto fn = asFunction<TroubleFn>(lib_.optionalSymbol("GetWatchTrouble"));
    if (fn == nullptr) return std::nullopt;
    // A dozen short lines; whole lines only, so a cut one is never half read.
    std::array<char, 4096> buffer{};
    // A negative result means the library had nothing to say; the text is parsed by
    // parseWatchTrouble.
    if (fn(buffer.data(), static_cast<std::int32_t>(buffer.size())) < 0) return std::nullopt;
    buffer.back() = '\0';
    return parseWatchTrouble(buffer.data());
}

bool ZorvSensorPort::reloadSensors() {
    using ReloadFn = std::int32_t (*)();
    const auto fn = asFunction<ReloadFn>(lib_.optionalSymbol("ReloadSensors"));
    if (fn == nullptr) return false;
    // The export's result is ignored: true only says that a reload was asked for.
    fn();
    return true;
}

std::optional<std::string> ZorvSensorPort::sensorCatalog() { return listText("GetSensorCatalog"); }

int ZorvSensorPort::readSensors(const std::vector<std::int32_t>& sensors, std::vector<std::int32_t>& values) {
    using ReadSensorsFn = std::int32_t (*)(const std::int32_t*, std::int32_t, std::int32_t*);
    // Looked up once: it runs at every poll of a group with extras.
    if (readSensors_ == nullptr) readSensors_ = lib_.optionalSymbol("ReadSensors");
    const auto fn = asFunction<ReadSensorsFn>(readSensors_);
    // The count is passed as an int32, so a longer list goes to the base class instead.
    if (fn == nullptr || sensors.size() > static_cast<std::size_t>(INT32_MAX))
        return SensorPort::readSensors(sensors, values);
    // Failed until the library says otherwise: a value it leaves unwritten is no reading.
    values.assign(sensors.size(), INT32_MIN);
    if (sensors.empty()) return 0;
    const std::int32_t failed = fn(sensors.data(), static_cast<std::int32_t>(sensors.size()), values.data());
    // A negative result fails every sensor, and the values are reset because the library may have
    // written some of them.
    if (failed < 0) {
        values.assign(sensors.size(), INT32_MIN);
        return static_cast<int>(sensors.size());
    }
    // The count comes from the values themselves, not from the library's result: a sensor left at
    // INT32_MIN is a failure.
    int count = 0;
    for (const std::int32_t v : values) count += v == INT32_MIN ? 1 : 0;
    return count;
}

std::optional<int> ZorvSensorPort::sensorDrive(std::int32_t sensor) {
    using DriveFn = std::int32_t (*)(std::int32_t);
    // Asked at every poll of a fan that reads 0: looked up once.
    if (sensorDrive_ == nullptr) sensorDrive_ = lib_.optionalSymbol("GetSensorDrive");
    const auto fn = asFunction<DriveFn>(sensorDrive_);
    // A negative sensor number is never passed to the library.
    if (fn == nullptr || sensor < 0) return std::nullopt;
    const std::int32_t duty = fn(sensor);
    if (duty < 0 || duty > 255) return std::nullopt;
    return static_cast<int>(duty);
}

ZorvAhdCpuDataPort::ZorvAhdCpuDataPort(Prompter& prompter, FatalHandler fatal, std::string directory)
    : lib_("libzorvahd.so", std::move(directory), prompter, std::move(fatal)) {}

std::int32_t ZorvAhdCpuDataPort::writeCpuInfoIntoRegistry() {
    // Required like read(): a missing export is reported and answers 0, and only a found pointer
    // is kept.
    if (write_ == nullptr) write_ = asFunction<WriteFn>(lib_.symbol("WriteCPUInfoIntoRegistry"));
    return write_ != nullptr ? write_() : 0;
}

}  // namespace velmon
