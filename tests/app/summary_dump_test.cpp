// The end-to-end tests' dump passes the extras on to the window's page and
// notes each watched one as the user sees it.
#include "SummaryDump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExtraSensors.h"
#include "FakeViewAndSettings.h"

namespace velmon::app {
namespace {

TEST(SummaryDump, PassesExtrasOnAndNotesTheWatchedOnes) {
    const auto path = std::filesystem::temp_directory_path() / ("velmon-dump-" + std::to_string(::getpid()));
    test::FakeView inner;
    SummaryDump dump(inner, path.string());
    test::FakeSettings settings;
    ExtraChannels extras;
    extras.load(parseCatalog("sensor\t0\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85\t84.9\twatch\tdrive\n"
                             "sensor\t1\tnct6798-isa-0290/temp5\ttemp\tboard\tAUXTIN2\tAUXTIN2\t127\t-\t-\tjunk\tnot connected\n"),
                settings);
    extras.take(ExtraKind::Temp, {86000}, nullptr, todaysTiming(), 0);
    dump.extrasChanged(extras, -1);
    EXPECT_EQ(inner.extrasChanges, std::vector<int>{-1});
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "extra nvme-pci-0100/temp1 = 86 °C, 84.9 °C\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace velmon::app
