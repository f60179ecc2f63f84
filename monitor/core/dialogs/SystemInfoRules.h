// frmSystem's rules: what the machine says about itself, read once at load.
#pragma once

#include <cstdint>
#include <string>

#include "DialogPorts.h"

namespace velmon::dialogs {

struct SystemInfoTexts {
    std::string manufacturer;  // lblMBManufacturer
    std::string product;       // lblMBProduct
    std::string cpu;           // lblCPU
    std::string memory;        // lblMemory
    std::string biosVendor;    // lblBIOSVendor
    std::string biosVersion;   // lblBIOSVersion
};

// Whole MB plus one, made even: 33,554,432 bytes give "34 MB". Counted in 64
// bits, so memory beyond 2 GiB is not wrapped negative.
std::string memoryText(std::uint64_t totalBytes);

// The CPU name immediately followed by the speed, no separator: "Pentium II300".
std::string cpuText(const std::string& name, std::int16_t speed);

class SystemInfoRules {
public:
    SystemInfoRules(SensorPort& sensors, MemoryPort& memory);

    // Form_Load after centring: the queries in order.
    SystemInfoTexts formLoad();
    // cmdOK_Click: close.
    void okClicked(DialogWindow& window);

private:
    std::string query(DmiText which);

    SensorPort& sensors_;
    MemoryPort& memory_;
    TextBuffer buffer_{};
};

}  // namespace velmon::dialogs
