#include "HwmonSensors.h"

#include <algorithm>

#include <sensors/error.h>
#include <sensors/sensors.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include <unistd.h>

#include "HwmonChipFolder.h"
#include "KeptFile.h"
#include "platform/SharedLibrary.h"

namespace zorv::hwmon {
namespace {

// Bound by name: the header gives the types, the library is found at run time.
struct Api {
    decltype(&::sensors_init) init;
    decltype(&::sensors_cleanup) cleanup;
    decltype(&::sensors_get_detected_chips) detectedChips;
    decltype(&::sensors_snprintf_chip_name) chipName;
    decltype(&::sensors_get_features) features;
    decltype(&::sensors_get_subfeature) subfeature;
    decltype(&::sensors_get_label) label;
    decltype(&::sensors_get_value) value;
    decltype(&::sensors_strerror) strerror;
    decltype(&::sensors_fatal_error) fatalError;
    decltype(&::sensors_parse_error) parseError;
    decltype(&::sensors_parse_error_wfn) parseErrorWfn;
};

template <typename T>
bool bind(platform::SharedLibrary& lib, const char* name, T& out) {
    out = lib.function<T>(name);
    return out != nullptr;
}

thread_local sigjmp_buf* tGuard = nullptr;
std::atomic<bool> gBroken{false};
void (*gPreviousFatal)(const char*, const char*) = nullptr;
std::vector<std::string>* gParseSink = nullptr;

// libsensors must not get control back from a fatal error (it would go on
// with a null pointer), and the process must not end: jump back to the call.
void onFatal(const char* proc, const char* err) {
    gBroken = true;
    if (tGuard) siglongjmp(*tGuard, 1);
    // Not one of ours: whoever else calls libsensors in this process keeps
    // the handler it had.
    if (gPreviousFatal) gPreviousFatal(proc, err);
    std::abort();
}

void onParseError(const char* err, const char* file, int line) {
    if (!gParseSink) return;
    try {
        std::string m = file ? file : "sensors configuration";
        if (line > 0) m += ":" + std::to_string(line);
        m += ": ";
        m += err ? err : "parse error";
        gParseSink->push_back(std::move(m));
    } catch (...) {
        // Out of memory while reporting: the report is lost, not the process.
    }
}

void onParseErrorOld(const char* err, int line) { onParseError(err, nullptr, line); }

const Api* loadApi(const std::string& library) {
    static std::mutex m;
    static std::map<std::string, std::optional<Api>> loaded;
    const std::lock_guard lock(m);
    if (auto it = loaded.find(library); it != loaded.end()) return it->second ? &*it->second : nullptr;

    std::optional<Api> api;
    // Never closed: its handlers point into this library and its state lives on.
    platform::SharedLibrary lib(library);
    lib.keepLoaded();
    if (lib.load()) {
        Api a{};
        if (bind(lib, "sensors_init", a.init) && bind(lib, "sensors_cleanup", a.cleanup) &&
            bind(lib, "sensors_get_detected_chips", a.detectedChips) &&
            bind(lib, "sensors_snprintf_chip_name", a.chipName) && bind(lib, "sensors_get_features", a.features) &&
            bind(lib, "sensors_get_subfeature", a.subfeature) && bind(lib, "sensors_get_label", a.label) &&
            bind(lib, "sensors_get_value", a.value) && bind(lib, "sensors_strerror", a.strerror) &&
            bind(lib, "sensors_fatal_error", a.fatalError) && bind(lib, "sensors_parse_error", a.parseError) &&
            bind(lib, "sensors_parse_error_wfn", a.parseErrorWfn)) {
            if (*a.fatalError != &onFatal) gPreviousFatal = *a.fatalError;
            *a.fatalError = &onFatal;
            *a.parseError = &onParseErrorOld;
            *a.parseErrorWfn = &onParseError;
            api = a;
        }
    }
    auto& slot = loaded[library] = api;
    return slot ? &*slot : nullptr;
}

// Runs one libsensors call under the guard. The callable holds no objects
// with destructors, so jumping out of it skips nothing.
template <typename F>
bool guarded(F&& f) {
    return runGuarded([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &f);
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::atomic<bool> gSessionOpen{false};

class LibSensors final : public Backend {
public:
    LibSensors(const std::string& library, const std::string& configPath) {
        api_ = loadApi(library);
        if (!api_) {
            notes_.push_back("libsensors (" + library + ") could not be loaded: no chip is read");
            return;
        }
        if (gBroken) {
            notes_.push_back("libsensors stopped after a fatal error earlier in this process");
            return;
        }
        if (gSessionOpen.exchange(true)) {
            notes_.push_back("another libsensors session is open in this process");
            return;
        }
        own_ = true;
        start(configPath);
    }

    ~LibSensors() override {
        if (!own_) return;
        if (initialised_ && !gBroken) guarded([this] { api_->cleanup(); });
        gSessionOpen = false;
    }

    LibSensors(const LibSensors&) = delete;
    LibSensors& operator=(const LibSensors&) = delete;

    [[nodiscard]] const std::vector<ChipInfo>& chips() const override { return chips_; }
    [[nodiscard]] const std::vector<std::string>& notes() const override { return notes_; }
    [[nodiscard]] bool libraryLoaded() const override { return api_ != nullptr; }

    std::optional<int> inputOf(const FeatureRef& ref) override {
        for (std::size_t c = 0; c < chips_.size(); ++c) {
            if (chips_[c].name != ref.chip) continue;
            for (const auto& [name, number] : inputs_[c])
                if (name == ref.feature) return number;
        }
        return std::nullopt;
    }

    std::optional<double> read(int handle) override {
        if (!initialised_ || gBroken || handle < 0 || static_cast<std::size_t>(handle) >= handles_.size())
            return std::nullopt;
        Handle& h = handles_[static_cast<std::size_t>(handle)];
        if (h.scale > 0) {
            const auto raw = h.file.number();
            return raw ? std::optional<double>(*raw / h.scale) : std::nullopt;
        }
        double v = 0;
        int rc = -1;
        if (!guarded([&] { rc = api_->value(h.chip, h.subfeature, &v); }) || rc < 0) return std::nullopt;
        return v;
    }

    void reopenFiles() override {
        for (auto& h : handles_) h.file.forget();
    }

private:
    struct Handle {
        const sensors_chip_name* chip;
        int subfeature;
        // Read by hand, kept open, when libsensors is known to give the file's
        // number divided by scale; 0: through libsensors at every read.
        double scale = 0;
        KeptFile file;
    };

    // What libsensors makes of a number in the subfeature's file, found by
    // letting it read a copy of the file in a folder of ours: the compute
    // line of the user's configuration, the driver's unit, whatever else it
    // applies. The scale when it gives raw / scale for two numbers, else 0.
    double probeScale(const sensors_chip_name* chip, const sensors_subfeature* sub, const std::string& folder) {
        if (folder.empty() || !sub->name) return 0;
        const std::string file = folder + "/" + sub->name;
        sensors_chip_name copy = *chip;
        copy.path = const_cast<char*>(folder.c_str());
        double found = 0;
        for (const double raw : {8191237.0, -3071.0}) {
            File f(std::fopen(file.c_str(), "w"));
            if (!f || std::fprintf(f.get(), "%.0f\n", raw) < 0) return 0;
            f.reset();
            double v = 0;
            int rc = -1;
            const bool ok = guarded([&] { rc = api_->value(&copy, sub->number, &v); });
            ::unlink(file.c_str());
            if (!ok || rc < 0 || v == 0) return 0;
            double scale = 0;
            for (const double s : {1.0, 1000.0, 1000000.0})
                if (raw / s == v) scale = s;
            if (scale == 0 || (found != 0 && scale != found)) return 0;
            found = scale;
        }
        return found;
    }

    void start(const std::string& configPath) {
        File config;
        if (!configPath.empty()) {
            config.reset(std::fopen(configPath.c_str(), "r"));
            if (!config) notes_.push_back("cannot open " + configPath + ": using the system configuration");
        }
        std::vector<std::string> parseErrors;
        gParseSink = &parseErrors;
        int rc = -1;
        bool ok = guarded([&] { rc = api_->init(config.get()); });
        if (ok && rc != 0) {
            notes_.push_back(std::string("sensors_init: ") + api_->strerror(rc));
            for (auto& e : parseErrors) notes_.push_back(std::move(e));
            if (rc == -SENSORS_ERR_PARSE) {
                // Readings without the user's labels and compute lines beat no
                // readings at all, which Velmon would call a board without a chip.
                File empty(std::fopen("/dev/null", "r"));
                ok = empty && guarded([&] { rc = api_->init(empty.get()); });
                if (ok && rc == 0) notes_.push_back("reading the chips without any configuration");
            }
        }
        gParseSink = nullptr;
        if (!ok || rc != 0) {
            if (!ok) notes_.push_back("libsensors hit a fatal error while starting");
            return;
        }
        initialised_ = true;
        detect();
    }

    void detect() {
        const char* base = std::getenv("TMPDIR");
        std::string folderTemplate = std::string(base && *base ? base : "/tmp") + "/zorv-probe-XXXXXX";
        const char* tmp = ::mkdtemp(folderTemplate.data());
        const std::string probeFolder = tmp ? tmp : "";
        detectChips(probeFolder);
        if (tmp) ::rmdir(tmp);
    }

    void detectChips(const std::string& probeFolder) {
        for (int nr = 0;;) {
            const sensors_chip_name* chip = nullptr;
            if (!guarded([&] { chip = api_->detectedChips(nullptr, &nr); }) || !chip) break;
            char name[256] = {};
            int n = -1;
            if (!guarded([&] { n = api_->chipName(name, sizeof name, chip); }) || n < 0) continue;
            const std::string path = chip->path ? chip->path : "";
            // libsensors keeps one chip list per process, and a second
            // sensors_init in it (a second source: zorvread --list beside the
            // exported one) appends every chip again: the same name at the same place.
            const auto named = [&](const ChipInfo& c) { return c.name == name; };
            if (std::any_of(chips_.begin(), chips_.end(), [&](const ChipInfo& c) { return named(c) && c.path == path; }))
                continue;
            ChipInfo info{name, chip->prefix ? chip->prefix : "", {}, path, deviceNameOf(path), hwmonNumberOf(path)};
            std::vector<std::pair<std::string, int>> inputs;
            // libsensors finds a chip's features by its name, so for a chip
            // named as an earlier one it gives that one's: read its own folder.
            if (std::any_of(chips_.begin(), chips_.end(), named))
                readFolder(chip, info, inputs);
            else
                readFeatures(chip, probeFolder, info, inputs);
            chips_.push_back(std::move(info));
            inputs_.push_back(std::move(inputs));
        }
        nameAlikeChips(chips_);
    }

    void readFeatures(const sensors_chip_name* chip, const std::string& probeFolder, ChipInfo& info,
                      std::vector<std::pair<std::string, int>>& inputs) {
        for (int fnr = 0;;) {
            const sensors_feature* feature = nullptr;
            if (!guarded([&] { feature = api_->features(chip, &fnr); }) || !feature) break;
            if (!feature->name) continue;
            char* label = nullptr;
            guarded([&] { label = api_->label(chip, feature); });
            info.features.push_back({feature->name, label ? label : feature->name, limitsOf(chip, feature)});
            std::free(label);
            // Every type's input subfeature is the type shifted up by a byte.
            const auto inputType = static_cast<sensors_subfeature_type>(static_cast<int>(feature->type) << 8);
            const sensors_subfeature* sub = nullptr;
            if (guarded([&] { sub = api_->subfeature(chip, feature, inputType); }) && sub &&
                (sub->flags & SENSORS_MODE_R)) {
                inputs.emplace_back(feature->name, static_cast<int>(handles_.size()));
                Handle h{chip, sub->number, probeScale(chip, sub, probeFolder), KeptFile()};
                if (h.scale > 0 && chip->path && sub->name)
                    h.file = KeptFile(std::string(chip->path) + "/" + sub->name);
                else
                    h.scale = 0;
                handles_.push_back(std::move(h));
            }
        }
    }

    // The chip's inputs as its folder has them, read by hand. A label of the
    // user's sensors.d still names a feature the earlier chip has too.
    void readFolder(const sensors_chip_name* chip, ChipInfo& info, std::vector<std::pair<std::string, int>>& inputs) {
        std::map<std::string, const sensors_feature*> known;
        for (int fnr = 0;;) {
            const sensors_feature* feature = nullptr;
            if (!guarded([&] { feature = api_->features(chip, &fnr); }) || !feature) break;
            if (feature->name) known.emplace(feature->name, feature);
        }
        for (FolderInput& in : folderInputs(info.path)) {
            if (const auto it = known.find(in.feature.name); it != known.end()) {
                char* label = nullptr;
                guarded([&] { label = api_->label(chip, it->second); });
                if (label) in.feature.label = label;
                std::free(label);
            }
            inputs.emplace_back(in.feature.name, static_cast<int>(handles_.size()));
            handles_.push_back(Handle{chip, -1, in.scale, KeptFile(in.file)});
            info.features.push_back(std::move(in.feature));
        }
    }

    // A limit subfeature's value, when the driver has one and it reads.
    std::optional<double> limit(const sensors_chip_name* chip, const sensors_feature* feature,
                                sensors_subfeature_type type) {
        const sensors_subfeature* sub = nullptr;
        if (!guarded([&] { sub = api_->subfeature(chip, feature, type); }) || !sub || !(sub->flags & SENSORS_MODE_R))
            return std::nullopt;
        double v = 0;
        int rc = -1;
        if (!guarded([&] { rc = api_->value(chip, sub->number, &v); }) || rc < 0) return std::nullopt;
        return v;
    }

    // The limits the machine's defaults and the catalogue are made from; read once, as defaults are.
    Limits limitsOf(const sensors_chip_name* chip, const sensors_feature* feature) {
        Limits l;
        switch (feature->type) {
        case SENSORS_FEATURE_FAN:
            l.min = limit(chip, feature, SENSORS_SUBFEATURE_FAN_MIN);
            break;
        case SENSORS_FEATURE_IN:
            l.min = limit(chip, feature, SENSORS_SUBFEATURE_IN_MIN);
            l.max = limit(chip, feature, SENSORS_SUBFEATURE_IN_MAX);
            break;
        case SENSORS_FEATURE_TEMP:
            l.min = limit(chip, feature, SENSORS_SUBFEATURE_TEMP_MIN);
            l.max = limit(chip, feature, SENSORS_SUBFEATURE_TEMP_MAX);
            l.crit = limit(chip, feature, SENSORS_SUBFEATURE_TEMP_CRIT);
            l.emergency = limit(chip, feature, SENSORS_SUBFEATURE_TEMP_EMERGENCY);
            break;
        default:
            break;
        }
        return l;
    }

    const Api* api_ = nullptr;
    bool own_ = false;
    bool initialised_ = false;
    std::vector<ChipInfo> chips_;
    std::vector<std::vector<std::pair<std::string, int>>> inputs_;  // per chip: feature name → handle
    std::vector<Handle> handles_;
    std::vector<std::string> notes_;
};

}  // namespace

std::string sensorsConfigPath() {
    const char* p = std::getenv("ZORV_SENSORS_CONF");
    return p ? p : "";
}

bool runGuarded(void (*fn)(void*), void* context) {
    if (gBroken) return false;
    sigjmp_buf here;
    sigjmp_buf* const outer = tGuard;
    if (sigsetjmp(here, 0) != 0) {
        tGuard = outer;
        return false;
    }
    tGuard = &here;
    fn(context);
    tGuard = outer;
    return true;
}

std::unique_ptr<Backend> openLibSensors(const std::string& library, const std::string& configPath) {
    return std::make_unique<LibSensors>(library, configPath);
}

}  // namespace zorv::hwmon
