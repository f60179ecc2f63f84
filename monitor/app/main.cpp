// libvelmon-tray: the tray program, loaded by the velmon launcher. Builds the Qt realisations of the core's ports,
// runs the tray window's startup and then the event loop.
#include "AlarmActions.h"
#include "AppEnvironment.h"
#include "AppDialogs.h"
#include "HeapBlocks.h"
#include "HistoryKeeping.h"
#include "HistoryView.h"
#include "HistoryRequest.h"
#include "InstanceBeacon.h"
#include "MemoryTrim.h"
#include "QuietWatches.h"
#include "PlatformChoice.h"
#include "SignalBridge.h"
#include "SummaryDump.h"
#include "TrayChanges.h"
#include "TrayDigitsSetting.h"

#include "AlarmNotice.h"
#include "ConfigWatch.h"
#if VELMON_HAVE_DIALOGS
#include "SensorsRules.h"
#endif
#include "DesktopNotifications.h"
#include "IniSettingsBackend.h"
#include "LibraryBinding.h"
#include "LazyMainWindow.h"
#include "MetricsExport.h"
#include "Monitor.h"
#include "QtPorts.h"
#include "StandingDialogs.h"
#include "TaskbarRemote.h"
#include "Taskbar.h"
#include "TextfileWriter.h"
#include "ThresholdAutosave.h"
#include "TrayIcon.h"
#include "WarningLog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: velmon [--metrics-dir DIR] [--version] [--help]\n"
    "       velmon --show history|warnings|monitor|settings\n"
    "       velmon --export-history FILE\n"
    "       velmon --test-actions\n"
    "       velmon --headless [--metrics-dir DIR]\n"
    "       velmon --status | --ack | --off DURATION | --on\n"
    "Watches the mainboard's fans, temperatures and voltages from the tray.\n"
    "  --metrics-dir DIR  write velmon.prom for node_exporter's textfile collector\n"
    "                     into DIR (instead of TextfileDirectory in group Export\n"
    "                     of Velmon.ini)\n"
    "  --show WINDOW      open that window in the running Velmon (History,\n"
    "                     Warnings, the main window or Settings); a Velmon not\n"
    "                     running is started and opens it\n"
    "  --export-history FILE\n"
    "                     ask the running Velmon to write its history (the last\n"
    "                     hour's readings, 7 days of minutes) into FILE as CSV;\n"
    "                     0 when it is written, 1 when no Velmon runs or it\n"
    "                     could not write the file\n"
    "  --test-actions     send a test event through every action set in [Actions]\n"
    "                     of Velmon.ini and print what each answered; 0 when all\n"
    "                     answered well\n"
    "  --headless         watch with no display: the same settings, warnings log,\n"
    "                     history, metrics and actions; SIGTERM ends it with 0\n"
    "  --status           print the running Velmon's state, each channel in warning\n"
    "                     with its reading and each channel not watched; exit\n"
    "                     status 0 normal, 1 warning, 2 not watching (Off, or\n"
    "                     nothing to watch), 3 no Velmon running\n"
    "  --ack              acknowledge the warnings that stand, as the tray does\n"
    "  --off DURATION     switch the running Velmon Off for 90s, 30m, 1h, 1h30m,\n"
    "                     2d ... (up to 7 days); it is On again by itself after\n"
    "  --on               switch the running Velmon On\n"
    "  --version          print the version and exit\n"
    "  --help             print this text and exit\n"
    "The sensor source is chosen by ZORV_SOURCE (sim, sim:SCENARIO, file:PATH, hwmon).\n"
    "Exit status:\n"
    "  0  ended by Exit, by the end of the session, or handed over to the Velmon\n"
    "     already running\n"
    "  1  another monitoring agent is installed, or the board has no sensor chip\n"
    "     (with the hwmon source: none under /sys/class/hwmon)\n"
    "  2  a wrong option, or a sensor source that cannot be used (an unknown\n"
    "     name, libsensors missing)\n"
    "  3  a library Velmon needs (libzorv.so, libzorvahd.so) or one of its\n"
    "     functions is missing\n"
    "  4  no display to run on\n"
    "Each of these ends says why on stderr, and in a message box where there is a display.\n";

constexpr int kNoDisplayStatus = 4;

// Qt ends the program inside QApplication's constructor when its platform
// cannot start, which in practice means no display. Until the application
// stands, a fatal message ends Velmon with a status of its own and says why
// instead of aborting.
bool gApplicationStarted = false;
QtMessageHandler gQtHandler = nullptr;
QString gPlatformWhy;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The first of the platform's words names the cause ("could not connect to display").
    if (!gApplicationStarted && type != QtFatalMsg && gPlatformWhy.isEmpty() && context.category != nullptr &&
        std::strncmp(context.category, "qt.qpa", 6) == 0) {
        gPlatformWhy = text.trimmed();
    }
    if (gApplicationStarted || type != QtFatalMsg) {
        if (gQtHandler) gQtHandler(type, context, text);
        return;
    }
    const auto shown = [](const char* name) {
        const QByteArray v = qgetenv(name);
        return v.isEmpty() ? QStringLiteral("%1 is not set").arg(QLatin1String(name))
                           : QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(v));
    };
    std::fprintf(stderr,
                 "velmon: there is no display to run on (%s, %s%s%s).\n"
                 "Velmon is a tray program of the desktop: start it inside a desktop session, or set\n"
                 "DISPLAY or WAYLAND_DISPLAY to a running display.\n",
                 qPrintable(shown("DISPLAY")), qPrintable(shown("WAYLAND_DISPLAY")),
                 gPlatformWhy.isEmpty() ? "" : "; ", qPrintable(gPlatformWhy));
    std::fflush(stderr);
    std::_Exit(kNoDisplayStatus);
}

struct Options {
    std::optional<std::string> metricsDir;
    std::optional<std::string> exportHistory;
    std::optional<std::string> show;
};

// The options that take a value, "--name value" or "--name=value".
struct ValueOption {
    const char* name;
    const char* what;  // said when the value is missing
    std::optional<std::string> Options::*value;
};
constexpr ValueOption kValueOptions[] = {{"--metrics-dir", "a directory", &Options::metricsDir},
                                         {"--export-history", "a file", &Options::exportHistory},
                                         {"--show", "a window: history, warnings, monitor or settings", &Options::show}};

// Returns the status to end with, or -1 to run.
int handleArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const ValueOption* option = nullptr;
        for (const ValueOption& o : kValueOptions) {
            const std::size_t n = std::strlen(o.name);
            if (std::strncmp(arg, o.name, n) == 0 && (arg[n] == '\0' || arg[n] == '=')) option = &o;
        }
        if (option != nullptr) {
            const std::size_t n = std::strlen(option->name);
            const char* value = arg[n] == '=' ? arg + n + 1 : (i + 1 < argc ? argv[++i] : nullptr);
            if (value == nullptr || *value == '\0') {
                std::fprintf(stderr, "velmon: %s needs %s\n%s", option->name, option->what, kUsage);
                return 2;
            }
            if (option->value == &Options::show && !velmon::app::showTargetNamed(value)) {
                std::fprintf(stderr, "velmon: --show needs %s, not '%s'\n%s", option->what, value, kUsage);
                return 2;
            }
            options.*(option->value) = value;
            continue;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("Velmon V%d.%d\n", VELMON_VERSION_MAJOR, VELMON_VERSION_MINOR);
            return 0;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Qt's own options (-platform, -display …) pass through to QApplication.
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "-display") == 0) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "velmon: unknown option '%s'\n%s", arg, kUsage);
        return 2;
    }
    return -1;
}

}  // namespace

// Called by the velmon launcher when no running Velmon took a hand-over;
// the instance lock decides between two first starts.
extern "C" __attribute__((visibility("default"))) int velmonTrayMain(int argc, char** argv) {
    Options options;
    if (const int status = handleArguments(argc, argv, options); status >= 0) return status;
    // The running Velmon writes the file; this start makes no display.
    if (options.exportHistory) return velmon::app::exportHistoryCommand(*options.exportHistory);
    velmon::app::keepLargeBlocksApart();

    // Qt scales the whole panel and every dialog to the desktop's density
    // (Xft.dpi, the output scale); the layout stays in logical pixels, at
    // 96 logical dpi. QT_ENABLE_HIGHDPI_SCALING=0 or QT_SCALE_FACTOR set by
    // the user are left for Qt to honour.
    if (const std::string platform = velmon::app::choosePlatform(velmon::app::sessionFacts(argc, argv)); !platform.empty())
        qputenv("QT_QPA_PLATFORM", platform.c_str());
    gQtHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    gApplicationStarted = true;
    QApplication::setApplicationName(QStringLiteral("Velmon"));
    QApplication::setQuitOnLastWindowClosed(false);

    using namespace velmon;
    window::QtPrompter prompter;
    // A missing library or function has been reported to the user by now.
    FatalHandler fatal = [](int status) { std::exit(status); };
    ZorvSensorPort sensor(prompter, fatal);
    ZorvAhdCpuDataPort cpuData(prompter, fatal);
    IniSettingsBackend settings;
    // The writes of one handler (all thresholds at once) make one save.
    settings.setSaveLater([&settings] {
        QMetaObject::invokeMethod(qApp, [&settings] { settings.save(); }, Qt::QueuedConnection);
    });
    const auto toStderr = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    settings.setReport(toStderr);
    // What the settings have to say (damage, intervals) waits until the
    // notifications stand, after startup.
    settings.holdReports();
    Monitor* monitor = nullptr;
    // The warning log's lines after each alert tick, and what it says of a
    // warning's end.
    std::function<void()> afterAlertTick;
    MainWindowEvents* events = nullptr;
    window::QtTimer tmrMonitor(1000, [&events] { if (events) events->tmrMonitorTick(); });
    // Between readings a tick only counts: the process sleeps through those.
    tmrMonitor.setQuietTicks([&monitor] {
        return monitor ? monitor->quietTicks() : 0;
    });
    // The notification follows the alert ticks, and every other event (an
    // acknowledgement, Off) as soon as it is handled.
    std::function<void()> followNotice;
    window::QtTimer tmrWarn(700, [&events, &followNotice, &afterAlertTick] {
        if (!events) return;
        events->tmrWarnTick();
        if (followNotice) followNotice();
        if (afterAlertTick) afterAlertTick();
    });
    window::CanberraPlayer sounds;
    window::QtBeeper beeper(&sounds);
    window::TrayIcon tray;
    // Built when first shown: a Velmon in the tray holds only its icon.
    window::LazyMainWindow mainWindow;
    // The panel leaves the topmost place to every dialog and question.
    window::StandingDialogs standingDialogs(mainWindow);
    app::AppEnvironment env;
    app::Dialogs dialogs;

    app::TrayChanges trayChanges(tray);
    Ports ports{sensor, cpuData, settings, tmrMonitor, tmrWarn, beeper, prompter,
                trayChanges, mainWindow, dialogs.logo(), env};
    Monitor core(ports);
    monitor = &core;
    Taskbar taskbar(ports, core);
    events = &core;
    TaskbarEvents* trayEvents = &taskbar;
    // An event handled and the loop about to wait: whatever it changed is
    // complete, and the monitor's observers hear of it.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                     [&core] { core.news().changed(); });
    std::optional<app::SummaryDump> dump;
    if (const std::string path = qEnvironmentVariable("VELMON_TEST_DUMP").toStdString(); !path.empty()) {
        mainWindow.keepTexts();
        dump.emplace(core.news(), path, [&mainWindow, &trayChanges](app::SummaryDump::Texts& texts) {
            app::summaryTexts(mainWindow, texts);
            if (const auto& shown = trayChanges.shown()) texts["tray"] = trayTip(*shown);
        });
    }

    const MetricsDirectoryChoice metrics = chooseMetricsDirectory(
        options.metricsDir, settings.readFrom("Export", "TextfileDirectory"), QDir::currentPath().toStdString());
    if (!metrics.message.empty()) std::fprintf(stderr, "%s\n", metrics.message.c_str());
    std::optional<TextfileWriter> metricsFile;
    std::optional<MetricsExporter> exporter;
    if (!metrics.directory.empty()) {
        metricsFile.emplace(metrics.directory, [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        });
        const auto unixMs = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        };
        exporter.emplace(
            core, [&taskbar] { return taskbar.isOn(); }, unixMs, VELMON_VERSION,
            [&metricsFile](const std::string& text) { metricsFile->write(text); });
    }

    dialogs.attach(core, mainWindow);
    mainWindow.setEvents(events);
    mainWindow.setDialogLauncher(&dialogs.launcher());
    tray.setEvents(trayEvents);
    // The menu opens while the main window stands; a modal dialog or question
    // is answered first.
    tray.setMenuAllowed([&taskbar, &dialogs] {
        return !taskbar.busy() && !dialogs.logo().isVisible() && QApplication::activeModalWidget() == nullptr;
    });

    // The warning log, and Off for 1 hour's clock: the wall clock, looked at
    // every 10 s while the hour runs.
    SystemClock wallClock;
    // Taken once, here: the history's memory does not grow while Velmon runs.
    app::HistoryKeeping history;
    // Its window and menu items, once the user asks for them.
    app::HistoryView historyView(history);
    WarningLogFile warningLog(warningLogFolder(), toStderr);
    WarningRecorder warningRecorder(wallClock, [&warningLog](const std::string& line) { warningLog.append(line); });
    // What Velmon does beyond the desktop when it warns; what the actions
    // have to say goes to the warnings log beside the warnings.
    app::AlarmActions alarmActions(
        wallClock,
        [&warningLog, &wallClock, toStderr](const std::string& line) {
            toStderr(line);
            const std::string text = line.rfind("velmon: ", 0) == 0 ? line.substr(8) : line;
            warningLog.append(isoLocalTime(wallClock.now()) + " action " + text);
        },
        toStderr);
    alarmActions.configure(settings.text(), settings.path());
    warningRecorder.setOnEvent([&alarmActions](const WarningEvent& event) { alarmActions.fire(event); });
#if VELMON_HAVE_DIALOGS
    dialogs.setActionsSettings(&settings, [&alarmActions, &settings] { alarmActions.configure(settings.text(), settings.path()); });
#endif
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
    // A warning's span says the time Velmon was Off within it: the recorder
    // hears On and Off once the event that switched it is handled.
    struct OffHeard final : MonitorObserver {
        std::function<void()> look;
        void changed() override { look(); }
    } offHeard;
    offHeard.look = [&warningRecorder, &alarmActions, &taskbar] {
        warningRecorder.watching(taskbar.isOn());
        alarmActions.setWatching(taskbar.isOn());
    };
    core.news().subscribe(offHeard);
    dialogs.setWarningSource([&warningLog] { return warningLog.recent(200); }, warningLog.path());
    tray.setOnWarnings([&dialogs] { dialogs.launcher().showWarnings(); });
    app::startTrayDigits(settings, core, tray);
    taskbar.setMainWindowLayout([&mainWindow](Monitor& m) {
        const auto& fitted = m.fanConfiguration().fitted;
        mainWindow.layOut({fitted[0], fitted[1], fitted[2]}, m.dpiFactor());
        mainWindow.showPresence(m.presence());
    });

    // A signal may come while a start-up message box stands: exit() ends the
    // box's loop too, and Velmon ends instead of going on. Before startup has
    // loaded the settings there is nothing to save, and nothing is written.
    bool started = false;
    app::SignalBridge signalBridge([&taskbar, &started](int) {
        if (started) taskbar.sessionEnding();
        QCoreApplication::exit(0);
    });
    // A session save may be followed by a cancelled log-off or by nothing at
    // all: save, but keep running; the end comes through aboutToQuit.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&taskbar](QSessionManager&) { taskbar.sessionSaveRequested(); });
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &app,
                     [&taskbar](QSessionManager&) { taskbar.sessionSaveRequested(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&taskbar] { taskbar.queryUnload(); });

    if (!taskbar.startup()) return taskbar.exitStatus();
    if (signalBridge.received()) return 0;
    started = true;
    // The warnings the watch without a display left open go on here.
    if (env.tookOver()) warningRecorder.carryOver(warningLog.recent(200));
    app::InstanceBeacon beacon(env.beaconPath(), [&taskbar] { taskbar.showWindowRequested(); });
    TaskbarRemote remote(taskbar, core);
    beacon.setOnRemote([&remote](const std::string& line) { return answerRequest(line, remote); });
    // velmon --show: after the event that asked, so a modal Settings runs
    // its loop outside the beacon's handler.
    const auto showTarget = [&taskbar, &dialogs, &historyView](app::ShowTarget target) {
        QTimer::singleShot(0, qApp, [&taskbar, &dialogs, &historyView, target] {
            // A modal dialog stands: it is answered first, as for the tray's menu.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->raise();
                modal->activateWindow();
                return;
            }
            switch (target) {
            case app::ShowTarget::Monitor: taskbar.showWindowRequested(); break;
            case app::ShowTarget::History: historyView.showLatest(); break;
            case app::ShowTarget::Warnings: dialogs.launcher().showWarnings(); break;
            case app::ShowTarget::Settings:
                taskbar.showWindowRequested();
                dialogs.launcher().showSettings();
                break;
            }
        });
    };
    beacon.setOnShowTarget(showTarget);

    // The warning state's desktop notification, beside the tray's alerts.
    window::DesktopNotifications notifications;
    const bool notificationsWanted = desktopNotificationsEnabled(IniSettingsBackend::defaultPath(), toStderr);
    AlarmNotifier notifier(notifications, notificationsWanted);
    followNotice = [&notifier, &core, &taskbar] { notifier.follow(core, taskbar.isOn()); };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                     [&followNotice] { if (followNotice) followNotice(); });
    // A lost sensor: a line on standard error and a notification of its own.
    window::DesktopNotifications lostNotifications;
    SensorNotices sensorNotices(notificationsWanted ? &lostNotifications : nullptr,
                                [](const std::string& line) {
                                    std::fprintf(stderr, "%s\n", line.c_str());
                                    std::fflush(stderr);
                                });
    core.setSensorNotices(&sensorNotices);
    notifications.setOnActivated([&taskbar, &core] {
        if (const auto page = alarmPage(core.alarms(), core.extras())) taskbar.alarmNoticeActivated(*page);
        else taskbar.showWindowRequested();
    });
    notifications.setOnAcknowledge([trayEvents] { trayEvents->menuAcknowledge(); });
    // A warning's end: a notification of its own, which may expire.
    window::DesktopNotifications endNotifications;
    endNotifications.setUrgency(1);
    endNotifications.setOnActivated([&taskbar] { taskbar.showWindowRequested(); });
    afterAlertTick = [&warningRecorder, &core, &endNotifications, notificationsWanted] {
        std::array<bool, kChannelCount> noReading{};
        for (int c = 0; c < kChannelCount; ++c) noReading[static_cast<std::size_t>(c)] = core.health().failed(static_cast<SensorChannel>(c));
        auto ended = warningRecorder.update(core.alarms(), core.readings(), core.thresholds(), noReading);
        for (std::string& text : warningRecorder.updateExtras(core.extras())) ended.push_back(std::move(text));
        if (ended.empty() || !notificationsWanted) return;
        std::string more;
        for (std::size_t i = 1; i < ended.size(); ++i) more += (i > 1 ? "\n" : "") + ended[i];
        endNotifications.show(ended.front(), more);
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&notifications, &lostNotifications] {
        notifications.closeAtExit();
        lostNotifications.closeAtExit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&afterAlertTick, &followNotice] {
        afterAlertTick = nullptr;
        followNotice = nullptr;
    });
    if (exporter) exporter->started();
    app::MemoryTrim memoryTrim;
    memoryTrim.soon();

    // What happens to the settings file is told as the warning is, in a
    // notification of its own, but it is no warning state.
    window::DesktopNotifications settingsNotices;
    settings.setReport([&settingsNotices, notificationsWanted, toStderr](const std::string& line) {
        toStderr(line);
        if (!notificationsWanted) return;
        const std::string text = line.rfind("velmon: ", 0) == 0 ? line.substr(8) : line;
        settingsNotices.show("Velmon settings", text);
    });
    settings.keepDamagedFile();
    settings.releaseReports();

    // History: taken back from the last run, fed by every read from here on.
    history.start(core, wallClock, beacon, [&settingsNotices, notificationsWanted, toStderr](const std::string& line) {
        toStderr(line);
        if (notificationsWanted) settingsNotices.show("Velmon history", line.rfind("velmon: ", 0) == 0 ? line.substr(8) : line);
    });
    historyView.attach(tray);
    dialogs.setHistoryOpener(historyView.opener());
    dialogs.setExtraHistoryOpener(historyView.extraOpener());
    ThresholdAutosave autosave([&core] { return core.thresholds(); }, [&core, &settings] {
        core.unload();
        settings.save();
    });
    autosave.start();
    // Thresholds change only by the user's hand, in a window: the clock
    // runs while one is up and until the last change is saved.
    app::ShownTicker autosaveClock(1000, [&autosave] { autosave.tick(); }, [&] {
        return mainWindow.isWindowVisible() || QApplication::activeModalWidget() || autosave.pending();
    });

    // zorv.conf edited by hand (or replaced by rename) takes effect as soon as
    // the kernel tells, while polling runs; a modal dialog open (Sensors may be
    // choosing) holds it back until it closes.
    ConfigWatch zorvConf;
#if VELMON_HAVE_DIALOGS
    if (const auto list = sensor.sensorList())
        if (const auto listing = dialogs::parseSensorListing(*list)) zorvConf.watch(listing->configPath);
#endif
    QTimer zorvConfRetry;
    zorvConfRetry.setSingleShot(true);
    zorvConfRetry.setInterval(1000);
    const auto lookAtZorvConf = [&] {
        if (!tmrMonitor.isEnabled() || QApplication::activeModalWidget() != nullptr) {
            zorvConfRetry.start();
            return;
        }
        if (!zorvConf.changed() || !sensor.reloadSensors()) return;
        // A source name mistyped in the edit leaves nothing to read: say why.
        if (const std::string why = sensor.sourceError(); !why.empty()) std::fprintf(stderr, "velmon: %s\n", why.c_str());
        core.sensorsChanged();
    };
    QObject::connect(&zorvConfRetry, &QTimer::timeout, &app, lookAtZorvConf);
    std::unique_ptr<app::FileChangeWatch> zorvConfWatch;
    if (!zorvConf.path().empty()) zorvConfWatch = std::make_unique<app::FileChangeWatch>(zorvConf.path(), lookAtZorvConf);

    if (options.show) showTarget(*app::showTargetNamed(*options.show));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the icon cannot be clicked: the window stands in
        // for it until a tray starts and the icon shows there.
        prompter.information("Velmora",
                             "No system tray is available. Velmora shows its window instead; "
                             "its icon appears when a system tray starts.");
        if (!signalBridge.received()) mainWindow.showWindow();
    }
    // exec() would take up again what a signal during a box ended.
    const int status = signalBridge.received() ? 0 : QApplication::exec();
    history.save();
    // The exit's save, in one piece, while failures can still be said.
    settings.setReport(toStderr);
    settings.save();
    return status;
}
