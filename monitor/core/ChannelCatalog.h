// The twelve channels as things: one row each, in SensorChannel order, with
// its kind, its index within the kind, every name a screen, file or export
// gives it, and its settings keys. Whoever needs "which kind is channel c",
// "the third voltage input" or a channel's caption asks here.
//
// The captions differ between places on purpose (the second core input is
// "2.5Vb" on the Summary page, "Second Core" in the Sensors dialog and
// "VCORE" on its page): each field is the text of one place, kept as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmon {

// The channels in the order the monitor visits them; each has its row below.
enum class SensorChannel : int {
    CpuFan, PowerFan, ChassisFan, CpuTemp, MbTemp, In0, In1, In2, In3, In4, In5, In6
};

// An int index as an index into a std::array.
constexpr std::size_t slot(int i) { return static_cast<std::size_t>(i); }
// A channel as the index of its row in a per-channel array.
constexpr std::size_t slot(SensorChannel c) { return static_cast<std::size_t>(c); }

enum class ChannelKind { Fan = 0, Temperature = 1, Voltage = 2 };
inline constexpr int kChannelKinds = 3;

struct ChannelInfo {
    SensorChannel channel;
    ChannelKind kind;
    int index;  // within its kind: fan 0..2, gauge 0..1, input 0..6
    // The channel's own name: notifications, the warning log, sensor notices,
    // the history's captions.
    const char* name;
    const char* summary;     // its caption on the Summary page
    const char* page;        // its caption on its own page
    const char* pictureTip;  // the tooltip of a fan's dial or a temperature's gauge; "" for a voltage
    const char* dialog;      // its row in the Sensors dialog
    const char* library;     // the sensor library's name of it (zorv.conf, GetSensorList)
    const char* historyKey;  // its key in the history file
    const char* metric;      // the export's channel label
    const char* metricGroup; // the export's fan, sensor or input label
    const char* lowerKey;    // settings key of the lower threshold (fans, voltages); nullptr else
    const char* upperKey;    // settings key of the upper threshold (temperatures, voltages); nullptr else
    const char* installedKey;  // settings key of a fan's installed flag; nullptr else
    bool shown;              // whether a page shows it: input 1 is read and judged, never shown
    const char* readExport;  // the sensor library's function that reads it
    // The system's default threshold: a fan's lower end (RPM), a temperature's
    // upper (degrees Celsius), a voltage's band (volts); 0 for an end it has not.
    float defaultLower, defaultUpper;
    int scaleBase;           // the first whole unit of a gauge's or a bar's scale; 0 for a fan
};

namespace catalog_rows {
using K = ChannelKind;
using S = SensorChannel;

inline constexpr auto kRows = std::to_array<ChannelInfo>({
    {S::CpuFan, K::Fan, 0, "CPU Fan", "CPU:", "CPU", "CPU Fan ", "CPU Fan", "cpu_fan", "cpu-fan", "cpu_fan", "cpu",
     "CPUFan", nullptr, "CPUInst", true,
     "GetFanCPURPM", 2800, 0, 0},
    {S::PowerFan, K::Fan, 1, "Power Fan", "Power:", "Power", "Power Fan", "Power Fan", "power_fan", "power-fan",
     "power_fan", "power", "PowerFan", nullptr, "PowerInst", true,
     "GetFanPowerRPM", 2700, 0, 0},
    {S::ChassisFan, K::Fan, 2, "Chassis Fan", "Chassis:", "Chassis", "Chassis Fan", "Chassis Fan", "chassis_fan",
     "chassis-fan", "chassis_fan", "chassis", "ChassisFan", nullptr, "ChassisInst", true,
     "GetFanChasisRPM", 1800, 0, 0},
    {S::CpuTemp, K::Temperature, 0, "CPU Temperature", "CPU:", "CPU", "CPU Temperature", "CPU Temp", "cpu_temp",
     "cpu-temp", "cpu_temp", "cpu", nullptr, "CPUTemp", nullptr, true,
     "GetCPUTemperature", 0, 80, 40},
    {S::MbTemp, K::Temperature, 1, "Mainboard Temperature", "Mainboard:", "Mainboard", "Mainboard Temperature",
     "Mainboard Temp", "mb_temp", "mb-temp", "mainboard_temp", "mainboard", nullptr, "MBTemp", nullptr, true,
     "GetMBTemperature", 0, 50, 10},
    {S::In0, K::Voltage, 0, "VCORE", "VCORE:", "VCORE", "", "VCORE", "in0", "in0", "in0", "vcore", "VolDn0", "VolUp0",
     nullptr, true,
     "GetVoltIN0", 1.5F, 3.7F, 0},
    {S::In1, K::Voltage, 1, "2.5Vb", "2.5Vb:", "VCORE", "", "Second Core", "in1", "in1", "in1", "vcore2", "VolDn1",
     "VolUp1", nullptr, false,
     "GetVoltIN1", 1.3F, 3.7F, 0},
    {S::In2, K::Voltage, 2, "+3.3V", "+3.3V:", "+3.3V", "", "+3.3V", "in2", "in2", "in2", "3.3v", "VolDn2", "VolUp2",
     nullptr, true,
     "GetVoltIN2", 2.9F, 3.9F, 1},
    {S::In3, K::Voltage, 3, "+5V", "+5V:", "+5V", "", "+5V", "in3", "in3", "in3", "5v", "VolDn3", "VolUp3", nullptr,
     true,
     "GetVoltIN3", 4.5F, 5.5F, 3},
    {S::In4, K::Voltage, 4, "+12V", "+12V:", "+12V", "", "+12V", "in4", "in4", "in4", "12v", "VolDn4", "VolUp4",
     nullptr, true,
     "GetVoltIN4", 11.0F, 13.0F, 10},
    {S::In5, K::Voltage, 5, "-12V", "-12V:", "-12V", "", "-12V", "in5", "in5", "in5", "-12v", "VolDn5", "VolUp5",
     nullptr, true,
     "GetVoltIN5", -13.7F, -10.3F, -14},
    {S::In6, K::Voltage, 6, "-5V", "-5V:", "-5V", "", "-5V", "in6", "in6", "in6", "-5v", "VolDn6", "VolUp6", nullptr,
     true,
     "GetVoltIN6", -5.7F, -4.3F, -7},
});
}  // namespace catalog_rows

inline constexpr int kChannelCount = static_cast<int>(catalog_rows::kRows.size());
inline constexpr std::int32_t kAllChannels = (1 << kChannelCount) - 1;
inline constexpr const std::array<ChannelInfo, kChannelCount>& kChannelCatalog = catalog_rows::kRows;

constexpr const ChannelInfo& channelInfo(SensorChannel channel) {
    return kChannelCatalog[slot(static_cast<int>(channel))];
}
constexpr ChannelKind kindOf(SensorChannel channel) { return channelInfo(channel).kind; }
constexpr int indexOf(SensorChannel channel) { return channelInfo(channel).index; }

namespace catalog_rows {
struct KindRange {
    int first = 0, count = 0;
};
consteval std::array<KindRange, kChannelKinds> kindRanges() {
    std::array<KindRange, kChannelKinds> r{};
    for (int c = kChannelCount - 1; c >= 0; --c) {
        auto& k = r[slot(static_cast<int>(kRows[slot(c)].kind))];
        k.first = c;
        ++k.count;
    }
    return r;
}
inline constexpr std::array<KindRange, kChannelKinds> kKinds = kindRanges();
}  // namespace catalog_rows

// How many channels a kind has.
constexpr int countOf(ChannelKind kind) { return catalog_rows::kKinds[slot(static_cast<int>(kind))].count; }
inline constexpr int kFanCount = countOf(ChannelKind::Fan);
inline constexpr int kTempCount = countOf(ChannelKind::Temperature);
inline constexpr int kVoltCount = countOf(ChannelKind::Voltage);

// The channel of a kind with that index (fan 1: the power fan). An index
// outside the kind gives one past the last channel, which nothing holds.
constexpr SensorChannel channelOf(ChannelKind kind, int index) {
    const auto& k = catalog_rows::kKinds[slot(static_cast<int>(kind))];
    return static_cast<SensorChannel>(index >= 0 && index < k.count ? k.first + index : kChannelCount);
}

// One field of a kind's rows, in index order: the kind's defaults as the
// arrays the monitor keeps them in.
template <typename T, int N, typename Field>
constexpr std::array<T, N> kindColumn(ChannelKind kind, Field field) {
    std::array<T, N> column{};
    for (int i = 0; i < N; ++i) column[slot(i)] = static_cast<T>(field(channelInfo(channelOf(kind, i))));
    return column;
}

// A flag per channel, every one set.
inline constexpr std::array<bool, kChannelCount> kEveryChannel = [] {
    std::array<bool, kChannelCount> all{};
    all.fill(true);
    return all;
}();

// The channel named by an int in SensorChannel order.
constexpr SensorChannel channelAt(int c) { return static_cast<SensorChannel>(c); }

// The catalogue is the order: row c is channel c, each kind's indices count
// up from 0 in that order, and a kind's rows stand together.
consteval bool catalogueInOrder() {
    std::array<int, kChannelKinds> next{};
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& i = kChannelCatalog[slot(c)];
        if (static_cast<int>(i.channel) != c) return false;
        if (i.index != next[slot(static_cast<int>(i.kind))]++) return false;
        if (channelOf(i.kind, i.index) != i.channel) return false;
    }
    return true;
}
static_assert(catalogueInOrder());

}  // namespace velmon
