// A sensor library of a laptop: it says which channels it has (the CPU fan,
// the CPU temperature and +5 V), and answers 0 for the others. It knows the
// CPU fan's and the CPU's own defaults.
#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT std::int32_t GetChannelMask() { return (1 << 0) | (1 << 3) | (1 << 8) | (1 << 20); }
EXPORT std::int16_t GetFanCPURPM() { return 2400; }
EXPORT std::int16_t GetFanPowerRPM() { return 0; }
EXPORT std::int16_t GetFanChasisRPM() { return 0; }
EXPORT std::int16_t GetCPUTemperature() { return 51; }
EXPORT std::int16_t GetMBTemperature() { return 0; }
EXPORT std::int16_t GetVoltIN0() { return 0; }
EXPORT std::int16_t GetVoltIN1() { return 0; }
EXPORT std::int16_t GetVoltIN2() { return 0; }
EXPORT std::int16_t GetVoltIN3() { return 5020; }
EXPORT std::int16_t GetVoltIN4() { return 0; }
EXPORT std::int16_t GetVoltIN5() { return 0; }
EXPORT std::int16_t GetVoltIN6() { return 0; }
EXPORT char* DMI_GetMBProduct(char* b) {
    std::strcpy(b, "Stand-in Laptop");
    return b;
}
EXPORT std::int16_t DMI_GetMBClock() { return 100; }

// 1: the chip's limit, 2: today's default, 0: the system's; 7 is an origin
// this program does not know.
EXPORT std::int32_t GetChannelDefault(std::int32_t channel, std::int32_t* lower, std::int32_t* upper) {
    if (!lower || !upper || channel < 0 || channel > 11) return -1;
    *lower = *upper = 0;
    switch (channel) {
    case 0: *lower = 400; return 1;
    case 3: *upper = 95; return 2;
    case 8: *lower = 4700; *upper = 5300; return 7;
    default: return 0;
    }
}

// Two sensors beyond the twelve: the laptop's NVMe drive and a fan with a drive.
namespace {
const char kCatalog[] =
    "sensor\t0\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.9\tmax=84.85\t84.9\twatch\tmax 84.85 C from the drive\n"
    "sensor\t1\tthinkpad-isa-0000/fan2\tfan\tboard\tFan 2\tfan2\t0\t-\t300\twatch\thas a drive\n";
}  // namespace

EXPORT std::int32_t GetSensorCatalog(char* buffer, std::int32_t size) {
    const auto need = static_cast<std::int32_t>(sizeof kCatalog);
    if (size < 0 || (buffer == nullptr && size > 0)) return -1;
    if (buffer == nullptr) return need;
    if (size >= need) std::memcpy(buffer, kCatalog, sizeof kCatalog);
    else if (size > 0) buffer[0] = '\0';
    return need;
}

// Sensor 0 reads 41.9 C; sensor 1 is a fan standing still; any other index fails.
EXPORT std::int32_t ReadSensors(const std::int32_t* sensors, std::int32_t count, std::int32_t* values) {
    if (count < 0 || (count > 0 && (sensors == nullptr || values == nullptr))) return -1;
    std::int32_t failed = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        switch (sensors[i]) {
        case 0: values[i] = 41900; break;
        case 1: values[i] = 0; break;
        default: values[i] = -2147483647 - 1; ++failed;
        }
    }
    return failed;
}

EXPORT std::int32_t GetSensorDrive(std::int32_t sensor) { return sensor == 1 ? 0 : -1; }
