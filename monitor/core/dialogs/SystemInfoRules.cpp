/*
 * Builds the System Information texts from one read each of the sensor library's DMI strings, its
 * clock and the memory size, then formats the CPU and memory lines.
 */
#include "SystemInfoRules.h"

#include "Texts.h"

namespace velmon::dialogs {

std::string memoryText(std::uint64_t totalBytes) {
    // 512 MiB (536,870,912 bytes) gives 512 + 1 = 513, which is odd, so "514 MB".
    std::uint64_t mb = totalBytes / 1048576U + 1U;
    if (mb % 2U != 0U) {
        ++mb;
    }
    return std::to_string(mb) + " MB";
}

std::string cpuText(const std::string& name, std::int16_t speed) {
    return name + std::to_string(speed);
}

SystemInfoRules::SystemInfoRules(SensorPort& sensors, MemoryPort& memory) : sensors_(sensors), memory_(memory) {}

std::string SystemInfoRules::query(DmiText which) {
    // One buffer serves every query; a library that leaves no NUL in it is
    // still read only within its 80 bytes.
    sensors_.text(which, buffer_);
    return trimAtNull(buffer_.data(), buffer_.size());
}

SystemInfoTexts SystemInfoRules::formLoad() {
    SystemInfoTexts t;
    t.manufacturer = query(DmiText::MBManufacturer);
    t.product = query(DmiText::MBProduct);
    t.biosVendor = query(DmiText::BIOSVender);
    t.biosVersion = query(DmiText::BIOSVersion);
    // The clock is read before the CPU name is queried; both end up in the one CPU line.
    const std::int16_t speed = sensors_.mbClock();
    t.cpu = cpuText(query(DmiText::CPUName), speed);
    t.memory = memoryText(memory_.totalPhysicalBytes());
    return t;
}

void SystemInfoRules::okClicked(DialogWindow& window) { window.close(); }

}  // namespace velmon::dialogs
