// The sensors beyond the twelve of a desktop of today, as the library's
// catalogue lists them, for the dialogs' tests.
#pragma once

#include <string>

#include "ExtraSensors.h"

namespace velmon::dialogs::testing {

// k10temp, an amdgpu card with its fan, two NVMe drives (the second sets no
// limit), an unconnected input, the case switch and a chassis fan on a drive.
inline constexpr const char* kDesktopCatalog =
    "sensor\t0\tk10temp-pci-00c3/temp3\ttemp\tcpu\tCPU Tccd1\tTccd1\t47.5\t-\t97\twatch\tno crit from k10temp: 97 C\n"
    "sensor\t1\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t55.0\tcrit=100,emergency=105\t100\twatch\tcrit 100 C from amdgpu\n"
    "sensor\t2\tamdgpu-pci-0300/fan1\tfan\tgpu\tGPU fan\tfan1\t0\t-\t300\twatch\tdriven by pwm1\n"
    "sensor\t3\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85,crit=84.85\t84.85\twatch\tmax 84.85 C from the drive\n"
    "sensor\t4\tnvme-pci-0200/temp1\ttemp\tdrive\tNVMe drive 2\tComposite\t38.85\t-\t-\tshow\t65261.85 C: the drive sets no limit\n"
    "sensor\t5\tnct6798-isa-0290/temp7\ttemp\tboard\tAUXTIN3\tAUXTIN3\t127.0\t-\t-\tjunk\treads 127 C: not connected\n"
    "sensor\t6\tnct6798-isa-0290/intrusion0\tother\tboard\tintrusion0\t-\t1\t-\t-\tjunk\tintrusion switch\n"
    "sensor\t7\tnct6798-isa-0290/fan4\tfan\tboard\tFan 4\tfan4\t812\t-\t300\twatch\tdriven by pwm4\n";

// The rows' order in the dialog: by device, the catalogue's order within.
enum DesktopRow { Tccd1, GpuEdge, GpuFan, Nvme, Nvme2, Auxtin3, Intrusion, Fan4 };

}  // namespace velmon::dialogs::testing
