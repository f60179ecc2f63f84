// libzorv.so (named by ZORV_TEST_LIB) copied for one test and opened on its
// own, so that each test has its own process-wide source and zorv.conf.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hwmon_test {

// The twelve channels' reads, in channel order.
inline const char* const kExports[] = {"GetFanCPURPM",     "GetFanPowerRPM", "GetFanChasisRPM", "GetCPUTemperature",
                                       "GetMBTemperature", "GetVoltIN0",     "GetVoltIN1",      "GetVoltIN2",
                                       "GetVoltIN3",       "GetVoltIN4",     "GetVoltIN5",      "GetVoltIN6"};

using ChannelRead = std::int16_t (*)();

// The copy's handle (nullptr without ZORV_TEST_LIB or when it does not load),
// with conf written as its zorv.conf and the twelve reads bound (nullptr where
// one is missing).
inline void* openZorvCopy(const std::filesystem::path& dir, const std::string& conf, ChannelRead (&reads)[12]) {
    const char* lib = std::getenv("ZORV_TEST_LIB");
    if (!lib) return nullptr;
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(lib, dir / "libzorv.so", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "zorv.conf") << conf;
    void* handle = dlopen((dir / "libzorv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    for (int i = 0; i < 12; ++i) reads[i] = reinterpret_cast<ChannelRead>(dlsym(handle, kExports[i]));
    return handle;
}

}  // namespace hwmon_test
