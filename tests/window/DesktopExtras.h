// The sensors beyond the twelve of a desktop of today, as the library lists
// them: k10temp, an amdgpu card (edge, junction, mem, a fan standing still at
// idle, a rail without limits), two NVMe drives (the second without limits), a
// SATA disk, a super-I/O chip's third and fourth fan, a banded rail, a zone,
// unconnected inputs and an intrusion switch.
#pragma once

#include "ExtraSensors.h"
#include "FakeViewAndSettings.h"

#include <cmath>
#include <map>

namespace velmon::test {

inline constexpr const char* kDesktopCatalog =
    "sensor\t0\tk10temp-pci-00c3/temp1\ttemp\tcpu\tCPU Tctl\tTctl\t48.5\t-\t97\twatch\tno crit from k10temp\n"
    "sensor\t1\tk10temp-pci-00c3/temp3\ttemp\tcpu\tCPU Tccd1\tTccd1\t45.25\t-\t97\twatch\tno crit from k10temp\n"
    "sensor\t2\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t52\tcrit=100,emergency=105\t100\twatch\tcrit 100 C from amdgpu\n"
    "sensor\t3\tamdgpu-pci-0300/temp2\ttemp\tgpu\tGPU junction\tjunction\t58\tcrit=110,emergency=115\t110\twatch\tcrit 110 C from amdgpu\n"
    "sensor\t4\tamdgpu-pci-0300/temp3\ttemp\tgpu\tGPU mem\tmem\t54\tcrit=105,emergency=110\t105\twatch\tcrit 105 C from amdgpu\n"
    "sensor\t5\tamdgpu-pci-0300/fan1\tfan\tgpu\tGPU fan\tfan1\t0\t-\t300\twatch\tdriven by pwm1\n"
    "sensor\t6\tamdgpu-pci-0300/in0\tin\tgpu\tGPU vddgfx\tvddgfx\t0.81\t-\t-\tshow\tno limit from its driver\n"
    "sensor\t7\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85,crit=84.85\t84.85\twatch\tmax 84.85 C from the drive\n"
    "sensor\t8\tnvme-pci-0200/temp1\ttemp\tdrive\tNVMe drive 2\tComposite\t38.85\t-\t-\tshow\t65261.85 C: the drive sets no limit\n"
    "sensor\t9\tdrivetemp-scsi-0-0/temp1\ttemp\tdrive\tSATA drive\ttemp1\t34\tmax=60\t60\twatch\tmax 60 C from the drive\n"
    "sensor\t10\tnct6798-isa-0290/fan3\tfan\tboard\tFan 3\tfan3\t812\t-\t300\twatch\tdriven by pwm3\n"
    "sensor\t11\tnct6798-isa-0290/fan4\tfan\tboard\tFan 4\tfan4\t0\t-\t-\tshow\treads 0 RPM, no drive\n"
    "sensor\t12\tnct6798-isa-0290/in5\tin\tboard\tin5\tin5\t1.02\tmin=0.9,max=1.3\t0.90..1.30\twatch\tband from the chip\n"
    "sensor\t13\tnct6798-isa-0290/temp7\ttemp\tboard\tAUXTIN3\tAUXTIN3\t127\t-\t-\tjunk\treads 127 C: not connected\n"
    "sensor\t14\tnct6798-isa-0290/temp8\ttemp\tboard\tAUXTIN4\tAUXTIN4\t-62\t-\t-\tjunk\treads -62 C: not connected\n"
    "sensor\t15\tnct6798-isa-0290/intrusion0\tother\tboard\tintrusion0\tintrusion0\t1\t-\t-\tjunk\tintrusion switch\n"
    "sensor\t16\tnct6798-isa-0290/temp2\ttemp\tboard\tSYSTIN\tSYSTIN\t36\t-\t-\tshow\tno limit from its driver\n"
    "sensor\t17\tacpitz-acpi-0/temp1\ttemp\tboard\tACPI zone\ttemp1\t27.8\tcrit=105\t105\twatch\tcrit 105 C from ACPI\n";

// The channels with their readings taken as a poll takes them; no on-delay,
// so a reading past its threshold warns at once.
struct DesktopExtras {
    FakeSettings settings;
    ExtraChannels extras;

    DesktopExtras() {
        extras.load(parseCatalog(kDesktopCatalog), settings);
        for (ExtraKind kind : {ExtraKind::Temp, ExtraKind::Fan, ExtraKind::Volt}) poll(kind, {});
    }
    // Every due sensor of a kind reads its catalogue value, or the one given by channel.
    void poll(ExtraKind kind, std::map<int, double> byChannel) {
        std::vector<std::int32_t> values;
        for (int c : extras.dueChannels(kind)) {
            const double v = byChannel.count(c) ? byChannel[c] : extras.at(c).entry.value.value_or(0);
            values.push_back(static_cast<std::int32_t>(std::lround(v * 1000.0)));
        }
        // The GPU's fan stands still by design: its drive is off.
        extras.take(kind, values, [](std::int32_t) { return std::optional<int>(0); }, AlarmTiming{}, 5);
    }
};

}  // namespace velmon::test
