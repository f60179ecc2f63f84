// The kept exposition files once more, this time from a running monitor: the
// readings, thresholds and alarms the core holds after startup and polling
// come out of the export byte for byte as expected/<name>.prom. The
// exposition tests pin the text of a snapshot; these pin what the monitor
// puts into the snapshot.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "MetricsExport.h"

#include <fstream>
#include <sstream>
#include <string>

namespace velmon::test {
namespace {

std::string kept(const std::string& name) {
    std::ifstream in(std::string(EXPECTED_DIR) + "/" + name + ".prom", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ExportedRig : Rig {
    std::vector<std::string> texts;
    std::int64_t now = 0;
    MetricsExporter exporter{monitor, [this] { return taskbar.isOn(); }, [this] { return now; }, "1.3.0",
                             [this](const std::string& t) { texts.push_back(t); }};
};

// The twelve comfortably inside their thresholds.
TEST(ExportedFromTheMonitor, HealthyBoard) {
    ExportedRig r;
    r.now = 1765389600250;
    ASSERT_TRUE(r.taskbar.startup());
    r.exporter.started();
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts.back(), kept("healthy"));
}

// The CPU fan slowed to its threshold and +5 V on its upper one, read by the
// polling cycle.
TEST(ExportedFromTheMonitor, TwoChannelsInWarning) {
    ExportedRig r;
    ASSERT_TRUE(r.taskbar.startup());
    r.exporter.started();
    r.sensor[SensorChannel::CpuFan] = 2800;
    r.sensor[SensorChannel::In3] = 5500;
    r.now = 1765389600250;
    r.tick(5);
    ASSERT_GE(r.texts.size(), 2u);
    EXPECT_EQ(r.texts.back(), kept("alarm"));
}

// A machine's sensors beyond the twelve as the catalogue lists them: a drive
// past its limit, a GPU, its fan stood still by its drive, a second drive
// without a reading under the name its user gave it, the core's voltage.
TEST(ExportedFromTheMonitor, SensorsBeyondTheTwelve) {
    ExportedRig r;
    r.sensor.catalog =
        "sensor\t0\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85\t84.85\twatch\tmax\n"
        "sensor\t1\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t61.5\tcrit=100\t100\twatch\tcrit\n"
        "sensor\t2\tamdgpu-pci-0300/fan1\tfan\tgpu\tGPU fan\tfan1\t0\t-\t300\twatch\tdrive\n"
        "sensor\t3\tnvme-pci-0200/temp1\ttemp\tdrive\tNVMe drive 2\tComposite\t38.85\tmax=79.85\t79.85\twatch\tmax\n"
        "sensor\t4\tnct6798-isa-0290/in0\tin\tboard\tVcore\tVcore\t1.125\tmin=0.9,max=1.3\t0.90..1.30\twatch\tband\n";
    r.sensor.extraValues = {{0, 41850}, {1, 61500}, {2, 0}, {3, 38850}, {4, 1125}};
    r.sensor.extraDrives = {{2, 0}};
    r.settings.values["Sensor.nvme-pci-0200/temp1.Name"] = "Backup \"old\" C:\\";
    ASSERT_TRUE(r.taskbar.startup());
    r.exporter.started();
    // The drive heats past its limit and stays there; the second one is lost.
    r.sensor.extraValues[0] = 86000;
    r.sensor.extraValues.erase(3);
    for (int tick = 0; tick < 60 && !r.monitor.inWarning(); ++tick) r.tick();
    ASSERT_TRUE(r.monitor.inWarning());
    r.now = 1765389600250;
    r.tick(5);
    EXPECT_EQ(r.texts.back(), kept("extras"));
}

}  // namespace
}  // namespace velmon::test
