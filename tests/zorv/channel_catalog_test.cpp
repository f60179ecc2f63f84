// The source's trouble bit clear of every channel's. Each test loads its own
// copy of libzorv.so, so each has its own source.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zorv.h"

namespace {

namespace fs = std::filesystem;

using CatalogFn = int32_t (*)(char*, int32_t);
using ReadFn = int32_t (*)(const int32_t*, int32_t, int32_t*);
using IntFn = int32_t (*)(int32_t);

class Lib {
public:
    explicit Lib(const fs::path& dir) {
        const char* lib = std::getenv("ZORV_TEST_LIB");
        if (!lib) return;
        fs::create_directories(dir);
        fs::copy_file(lib, dir / "libzorv.so", fs::copy_options::overwrite_existing);
        handle_ = dlopen((dir / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Lib() {
        if (handle_) dlclose(handle_);
    }
    Lib(const Lib&) = delete;
    Lib& operator=(const Lib&) = delete;
    [[nodiscard]] bool loaded() const { return handle_ != nullptr; }

    template <typename Fn>
    Fn fn(const char* name) const {
        void* p = dlsym(handle_, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<Fn>(p);
    }
    int16_t reading(const char* name) const { return fn<int16_t (*)()>(name)(); }
    std::string catalog() const {
        const auto f = fn<CatalogFn>("GetSensorCatalog");
        const int32_t need = f(nullptr, 0);
        std::string text(static_cast<std::size_t>(need), '\0');
        EXPECT_EQ(f(text.data(), need), need);
        text.resize(static_cast<std::size_t>(need - 1));
        return text;
    }
    int32_t scope(int32_t s) const { return fn<IntFn>("SetSensorCatalogScope")(s); }
    std::vector<int32_t> read(const std::vector<int32_t>& sensors, int32_t* failed = nullptr) const {
        std::vector<int32_t> values(sensors.size(), 7);
        const int32_t n = fn<ReadFn>("ReadSensors")(sensors.data(), static_cast<int32_t>(sensors.size()), values.data());
        if (failed) *failed = n;
        return values;
    }

private:
    void* handle_ = nullptr;
};

class CatalogOfChannels : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorv-channels-" + std::to_string(::getpid()) + "-" +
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

// The source's line has a bit of its own, clear of the channels' bits and of
// the sign; the old bit 12 stands beside it while it is no channel's.
TEST_F(CatalogOfChannels, TheSourceTroubleBitIsClearOfEveryChannel) {
    static_assert(ZORV_TROUBLE_SOURCE > 0 && (ZORV_TROUBLE_SOURCE & ((1 << 30) - 1)) == 0);
    const fs::path readings = dir_ / "readings", conf = dir_ / "xdg/zorv/zorv.conf";
    std::ofstream(readings) << "cpu_temp = 47\nmb_temp = 127\n";
    fs::create_directories(conf.parent_path());
    std::ofstream(conf) << "source = file:" << readings.string() << "\n";
    Lib lib(dir_ / "lib");
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const auto trouble = lib.fn<CatalogFn>("GetWatchTrouble");
    ASSERT_EQ(lib.reading("GetMBTemperature"), 0);
    char text[512];
    EXPECT_EQ(trouble(text, sizeof text), 1 << 4) << text;
    std::ofstream(conf) << "source = hwmonn\n";
    lib.fn<int32_t (*)()>("ReloadSensors")();
    lib.reading("GetMBTemperature");
    EXPECT_EQ(trouble(text, sizeof text), ZORV_TROUBLE_SOURCE | ZORV_TROUBLE_SOURCE_BEFORE | 1 << 4) << text;
    EXPECT_EQ(ZORV_TROUBLE_SOURCE_BEFORE, 1 << 12);
    EXPECT_EQ(trouble(nullptr, 0), 0x40001010);
}

}  // namespace
