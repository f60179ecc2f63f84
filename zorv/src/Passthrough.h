#pragma once

#include <cstdint>
#include <string>

#include "platform/SharedLibrary.h"

namespace zorv {

// Answers for the DMI and CPU-name exports, through libzorvdmi.so and libzorvahd.so.
class Passthrough {
public:
    explicit Passthrough(const std::string& libraryDir);

    // Each writes a NUL-terminated string of at most size - 1 bytes into out (size >= 1).
    void mbProduct(char* out, std::size_t size);
    void mbManufacturer(char* out, std::size_t size);
    void biosVendor(char* out, std::size_t size);
    void biosVersion(char* out, std::size_t size);
    bool cpuName(char* out, std::size_t size);
    std::uint16_t mbClock();

private:
    void dmiString(const char* function, char* out, std::size_t size);
    // Opened at first use: next to libzorv first, then wherever the loader looks.
    platform::SharedLibrary dmi_;
    platform::SharedLibrary ahd_;
    bool lookupDone_ = false;
};

}  // namespace zorv
