// Every page of the main window, the window in a warning and the Settings
// dialog, on the system's board, the simulated board and a desktop of today,
// as the user sees them: kept pixel for pixel (Frozen.h). A change of how the
// core tells the window what to show must leave each of these pictures as it is.
#include "Frozen.h"
#include "PixelRig.h"

#include "SettingsDialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velmon::pixels {
namespace {

// The machine's own thresholds of the desktop, as the user keeps them; the
// 1997 defaults would have it warn at idle. The temperatures are the tops of the
// gauges this board's scales have (a higher one would be taken there, and said).
const std::map<std::string, std::string> kTodaysThresholds = {
    {"CPUFan", "300"}, {"ChassisFan", "300"}, {"CPUTemp", "90"}, {"MBTemp", "60"}};

struct Case {
    Board normal, warning;
    bool sensorsPage;
    // The Settings dialog differs between the system's boards and today's
    // machines only: it is kept for one of each.
    bool settings;
    // The warning has a sensor of the Sensors page in it too.
    bool warningOnSensorsPage;
};

const Case kCases[] = {
    {{"lm78", "file:", "lm78.readings", {}}, {"lm78-warning", "file:", "lm78-warning.readings", {}}, false, true, false},
    {{"sim", "sim:", "sim.scenario", {}}, {"sim-warning", "sim:", "sim-warning.scenario", {}}, true, false, false},
    {{"today", "file:", "today.readings", kTodaysThresholds},
     {"today-warning", "file:", "today-warning.readings", kTodaysThresholds},
     true,
     true,
     true},
};

// The page keys at the panel's right edge, and the Sensors oval beside System.
constexpr QPoint kPageKeys[] = {{545, 53}, {545, 121}, {545, 187}, {545, 255}};
constexpr QPoint kSensorsOval{327, 336};

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A press and a release where a user would click, delivered through the
// window system to whatever lies there.
void click(QWidget& window, QPoint at) {
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr) << "the window is not shown";
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

// No session entry: the dialog's box for it unticked.
struct NoAutostart final : dialogs::AutostartPort {
    [[nodiscard]] bool present() const override { return false; }
    void write(const std::string&) override {}
    void remove() override {}
};

// The window's own clocks stand still: a phase that follows the wall clock
// (the Sensors page's blinking, a held arrow's repeat) would be caught in
// either state on a busy machine. What changes with time changes by the
// core's ticks, which the test gives.
class FrozenClocks final : public QObject {
public:
    FrozenClocks() { qApp->installEventFilter(this); }
    ~FrozenClocks() override { qApp->removeEventFilter(this); }
    FrozenClocks(const FrozenClocks&) = delete;
    FrozenClocks& operator=(const FrozenClocks&) = delete;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Timer || qobject_cast<QTimer*>(object) == nullptr) return false;
        for (const QObject* p = object->parent(); p != nullptr; p = p->parent())
            if (p->isWidgetType()) return true;
        return false;
    }
};

QImage grabbed(QWidget& w) {
    settle();
    return w.grab().toImage();
}

class Pixels : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        work_ = fs::temp_directory_path() / ("velmon-pixels-" + std::to_string(::getpid()) + "-" + GetParam().normal.name);
        fs::remove_all(work_);
        fs::create_directories(work_ / "xdg");
        fs::create_directories(work_ / "registry");
        // Nothing of this machine or its user: no zorv.conf of theirs, no registry.
        ::unsetenv("ZORV_SOURCE");
        ::setenv("XDG_CONFIG_HOME", (work_ / "xdg").c_str(), 1);
        ::setenv("ZORV_REGISTRY", (work_ / "registry").c_str(), 1);
        // A text cursor that blinks by the clock would be caught on or off.
        QApplication::setCursorFlashTime(0);
        ASSERT_NE(std::getenv("ZORV_TEST_LIB"), nullptr) << "ZORV_TEST_LIB names the libzorv.so to read the boards with";
        ASSERT_FALSE(boardsFolder().empty()) << "VELMON_PIXELS_BOARDS names the boards' files";
    }
    void TearDown() override { fs::remove_all(work_); }

    void expectKept(const std::string& name, const QImage& picture) {
        const Verdict v = compareWithKept(name, picture);
        EXPECT_TRUE(v.same) << name << ": " << v.said;
    }

    fs::path work_;
    FrozenClocks clocks_;
};

// Every page of a board at rest, and the Settings dialog over the window.
TEST_P(Pixels, EveryPageAndTheSettingsDialog) {
    const Case& c = GetParam();
    Rig rig(c.normal, work_ / "normal");
    ASSERT_TRUE(rig.start()) << "startup ended";
    rig.poll(5);  // one reading of every group after the first
    rig.clickTrayIcon();
    window::MainWindow& window = rig.window().window();
    ASSERT_TRUE(rig.window().isWindowVisible());
    EXPECT_FALSE(rig.monitor().inWarning()) << "the board at rest warns";

    const char* pages[] = {"fan", "temperature", "voltage", "summary"};
    for (int p = 0; p < 4; ++p) {
        click(window, kPageKeys[p]);
        expectKept(c.normal.name + "-" + pages[p], grabbed(window));
    }
    if (c.sensorsPage) {
        click(window, kSensorsOval);
        expectKept(c.normal.name + "-sensors", grabbed(window));
    }
    click(window, kPageKeys[0]);
    if (!c.settings) return;

    dialogs::MonitorDialogHost host(rig.monitor());
    NoAutostart autostart;
    SettingsDialog settings(host, rig.prompter(), autostart, "/usr/bin/velmon", &window);
    settings.show();
    expectKept(c.normal.name + "-settings", grabbed(settings));
    settings.close();
    EXPECT_TRUE(rig.prompts().infos.empty());
    // Nothing of the library's catalogue was left unread.
    EXPECT_TRUE(rig.notes().empty()) << rig.notes().front();
}

// A channel goes out of range while the window is hidden: the window comes up
// on its page with its mark, in both phases of the blinking, and the Summary.
TEST_P(Pixels, TheWindowInAWarning) {
    const Case& c = GetParam();
    Rig rig(c.warning, work_ / "warning");
    ASSERT_TRUE(rig.start()) << "startup ended";
    // Until the warning's page comes up: a group's interval, and a machine of
    // today's on-delay.
    for (int tick = 0; tick < 30 && !rig.window().isWindowVisible(); ++tick) rig.poll(1);
    ASSERT_TRUE(rig.window().isWindowVisible()) << "no warning brought the window up";
    ASSERT_TRUE(rig.monitor().inWarning());
    window::MainWindow& window = rig.window().window();
    rig.alertTick();
    expectKept(c.warning.name + "-blink-1", grabbed(window));
    rig.alertTick();
    expectKept(c.warning.name + "-blink-2", grabbed(window));
    click(window, kPageKeys[3]);
    expectKept(c.warning.name + "-summary", grabbed(window));
    if (c.warningOnSensorsPage) {
        click(window, kSensorsOval);
        expectKept(c.warning.name + "-sensors", grabbed(window));
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, Pixels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.normal.name; });

}  // namespace
}  // namespace velmon::pixels
