// libvelmon-headless: `velmon --headless`, loaded by the launcher. The same
// watch as the tray program's (settings, rules, warnings log, history,
// metrics, actions) on QtCore alone: no display, no Qt Widgets or Gui. It
// answers --status, --ack, --off and --on over the instance's socket, ends
// with status 0 on SIGTERM after saving, and yields to a desktop Velmon
// started meanwhile.
#include "AlarmActions.h"
#include "HeadlessEnvironment.h"
#include "HeadlessPorts.h"
#include "HistoryKeeping.h"
#include "InstanceBeacon.h"
#include "SignalBridge.h"

#include "IniSettingsBackend.h"
#include "LibraryBinding.h"
#include "MetricsExport.h"
#include "Monitor.h"
#include "QtTimer.h"
#include "Taskbar.h"
#include "TaskbarRemote.h"
#include "TextfileWriter.h"
#include "WarningLog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Printed after each argument error, which ends with status 2.
constexpr const char* kUsage =
    "Usage: velmon --headless [--metrics-dir DIR]\n"
    "Watches the machine's fans, temperatures and voltages without a display, as the\n"
    "tray program does: the same settings, warnings log, history, metrics and actions.\n"
    "Ends with status 0 on SIGTERM, or when a desktop Velmon of the same user starts.\n";

void toStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    // Flushed at once so each line shows in order even when stderr is redirected.
    std::fflush(stderr);
}

}  // namespace

// Exported for the launcher. "--headless" is skipped, and "--metrics-dir DIR" or
// "--metrics-dir=DIR" sets the metrics folder. Any other argument ends with status 2 before Qt
// starts.
extern "C" __attribute__((visibility("default"))) int velmonHeadlessMain(int argc, char** argv) {
    std::optional<std::string> metricsDir;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--headless") == 0) continue;
        if (std::strcmp(arg, "--metrics-dir") == 0 || std::strncmp(arg, "--metrics-dir=", 14) == 0) {
            // "--metrics-dir" is 13 characters, so arg[13] is '=' for the joined form. Otherwise
            // the next argument is the value and is consumed. A missing or empty value gives
            // status 2.
            const char* value = arg[13] == '=' ? arg + 14 : (i + 1 < argc ? argv[++i] : nullptr);
            if (value == nullptr || *value == '\0') {
                std::fprintf(stderr, "velmon: --metrics-dir needs a directory\n%s", kUsage);
                return 2;
            }
            metricsDir = value;
            continue;
        }
        std::fprintf(stderr, "velmon: '%s' cannot go with --headless\n%s", arg, kUsage);
        return 2;
    }
    // Qt sees only the program name, so none of the options reach it; qtArgc must outlive app,
    // which keeps a reference to it.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmon"));

    using namespace velmon;
    app::StderrPrompter prompter;
    FatalHandler fatal = [](int status) { std::exit(status); };
    ZorvSensorPort sensor(prompter, fatal);
    ZorvAhdCpuDataPort cpuData(prompter, fatal);
    IniSettingsBackend settings;
    // Saves requested from inside the settings code run later from the event loop, not in the
    // caller's stack.
    settings.setSaveLater([&settings] {
        QMetaObject::invokeMethod(qApp, [&settings] { settings.save(); }, Qt::QueuedConnection);
    });
    settings.setReport(toStderr);

    // The timers must exist before Ports and the core, so their callbacks reach the core through
    // these pointers and skip ticks while they are null.
    Monitor* monitor = nullptr;
    MainWindowEvents* events = nullptr;
    std::function<void()> afterAlertTick;
    window::QtTimer tmrMonitor(1000, [&events] { if (events) events->tmrMonitorTick(); });
    tmrMonitor.setQuietTicks([&monitor] { return monitor ? monitor->quietTicks() : 0; });
    window::QtTimer tmrWarn(700, [&events, &afterAlertTick] {
        if (!events) return;
        events->tmrWarnTick();
        if (afterAlertTick) afterAlertTick();
    });
    app::SilentBeeper beeper;
    app::NoTray tray;
    app::NoWindow view;
    app::NoLogo logo;
    app::HeadlessEnvironment env;
    Ports ports{sensor, cpuData, settings, tmrMonitor, tmrWarn, beeper, prompter, tray, view, logo, env};
    Monitor core(ports);
    monitor = &core;
    Taskbar taskbar(ports, core);
    events = &core;
    // Each time the event loop is about to sleep, the core's news observers hear of changes,
    // offHeard among them.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                     [&core] { core.news().changed(); });

    const MetricsDirectoryChoice metrics = chooseMetricsDirectory(
        metricsDir, settings.readFrom("Export", "TextfileDirectory"), QDir::currentPath().toStdString());
    if (!metrics.message.empty()) toStderr(metrics.message);
    std::optional<TextfileWriter> metricsFile;
    std::optional<MetricsExporter> exporter;
    // Without a directory neither the writer nor the exporter is made, and no metrics are written.
    if (!metrics.directory.empty()) {
        metricsFile.emplace(metrics.directory, toStderr);
        const auto unixMs = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        };
        exporter.emplace(
            core, [&taskbar] { return taskbar.isOn(); }, unixMs, VELMON_VERSION,
            [&metricsFile](const std::string& text) { metricsFile->write(text); });
    }

    SystemClock wallClock;
    app::HistoryKeeping history;
    WarningLogFile warningLog(warningLogFolder(), toStderr);
    WarningRecorder warningRecorder(wallClock, [&warningLog](const std::string& line) { warningLog.append(line); });
    app::AlarmActions alarmActions(
        wallClock,
        [&warningLog, &wallClock](const std::string& line) {
            toStderr(line);
            const std::string text = line.rfind("velmon: ", 0) == 0 ? line.substr(8) : line;
            warningLog.append(isoLocalTime(wallClock.now()) + " action " + text);
        },
        toStderr);
    alarmActions.configure(settings.text(), settings.path());
    // Every event the recorder makes is handed to the actions.
    warningRecorder.setOnEvent([&alarmActions](const WarningEvent& event) { alarmActions.fire(event); });
    core.setOnAcknowledged([&warningRecorder, &core](SensorChannel channel) {
        warningRecorder.acknowledged(channel, core.readings(), core.thresholds());
    });
    core.setOnExtraAcknowledged([&warningRecorder, &core](int channel) {
        warningRecorder.acknowledgedExtra(core.extras().at(channel));
    });
    window::QtTimer shelfTimer(10000, [&taskbar] { taskbar.shelfTick(); });
    taskbar.setShelfClock(&wallClock, &shelfTimer);
    taskbar.setOnShelf([&warningRecorder, &taskbar](std::optional<WallTime> until) {
        warningRecorder.offUntil(until, taskbar.shelfSpan());
    });
    // On each news change the recorder and the actions re-read whether the taskbar is on;
    // setWatching ignores repeats.
    struct OffHeard final : MonitorObserver {
        std::function<void()> look;
        void changed() override { look(); }
    } offHeard;
    offHeard.look = [&warningRecorder, &alarmActions, &taskbar] {
        warningRecorder.watching(taskbar.isOn());
        alarmActions.setWatching(taskbar.isOn());
    };
    core.news().subscribe(offHeard);
    // Runs after each warning tick. It marks the channels whose readings failed, then updates the
    // recorder with alarms, readings and thresholds. The extras are updated after that.
    afterAlertTick = [&warningRecorder, &core] {
        std::array<bool, kChannelCount> noReading{};
        for (int c = 0; c < kChannelCount; ++c)
            noReading[static_cast<std::size_t>(c)] = core.health().failed(static_cast<SensorChannel>(c));
        static_cast<void>(warningRecorder.update(core.alarms(), core.readings(), core.thresholds(), noReading));
        static_cast<void>(warningRecorder.updateExtras(core.extras()));
    };

    bool started = false;
    // sessionEnding runs only once startup has finished; exit(0) then leaves the event loop.
    app::SignalBridge signalBridge([&taskbar, &started](int) {
        if (started) taskbar.sessionEnding();
        QCoreApplication::exit(0);
    });
    // A failed startup ends with the taskbar's status; yielded tells whether the reason was
    // another running Velmon.
    if (!taskbar.startup()) {
        if (env.yielded()) toStderr("velmon: a Velmon already watches for this user; this one ends");
        return taskbar.exitStatus();
    }
    // A SIGTERM during startup ends with 0 before the loop; exit() called before exec does not
    // stop a later exec.
    if (signalBridge.received()) return 0;
    started = true;

    // Nothing can be shown, so show requests get an empty handler.
    app::InstanceBeacon beacon(env.beaconPath(), [] {});
    TaskbarRemote remote(taskbar, core);
    beacon.setOnRemote([&remote](const std::string& line) { return answerRequest(line, remote); });
    // A desktop Velmon of this user starts: it watches from here on. This one
    // ends as SIGTERM ends it, and the lock goes with it.
    beacon.setOnTakeOver([&taskbar] {
        toStderr("velmon: a desktop Velmon takes over the watch; this one ends");
        taskbar.sessionEnding();
        QCoreApplication::exit(0);
    });

    SensorNotices sensorNotices(nullptr, toStderr);
    core.setSensorNotices(&sensorNotices);
    if (exporter) exporter->started();
    settings.keepDamagedFile();

    history.start(core, wallClock, beacon, toStderr);

    // The same reason applies here: a signal that came before exec returns 0 without entering the
    // loop.
    const int status = signalBridge.received() ? 0 : QCoreApplication::exec();
    // tmrWarn outlives the loop, so the recorder update is dropped first. The session then ends
    // before history and settings are saved.
    afterAlertTick = nullptr;
    taskbar.sessionEnding();
    history.save();
    settings.save();
    return status;
}
