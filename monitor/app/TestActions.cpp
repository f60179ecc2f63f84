// libvelmon-actions: `velmon --test-actions`, loaded by the launcher. Reads
// [Actions] of Velmon.ini, sends a test event through every action set there
// on a loop of its own (QtCore, no display), prints what each answered and
// ends: 0 when every action answered well, 1 when one did not or none is
// set, 2 for a wrong option.
#include "ActionEngine.h"
#include "ActionSettings.h"
#include "IniSettingsBackend.h"
#include "LocalTime.h"
#include "QtActionLoop.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Longer than any action may take: a command's limit and grace, a mail's try.
constexpr int kGuardMs = 60'000;

void toStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int velmonTestActionsMain(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--test-actions") != 0) {
            std::fprintf(stderr, "velmon: --test-actions takes no other option ('%s')\n", argv[i]);
            return 2;
        }
    }
    using namespace velmon;
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    IniSettingsBackend file;
    file.setReport(toStderr);
    if (file.damaged())
        toStderr("velmon: the settings file " + file.path() + " cannot be read; no action is set");
    if (!file.skippedLines().empty())
        toStderr("velmon: lines of the settings file " + file.path() + " cannot be read and are skipped");
    const actions::ActionSettingsRead read = actions::readActionSettings(file.text(), file.path());
    for (const std::string& note : read.notes) toStderr(note);
    if (const std::string loose = actions::looseSettingsFileNote(file.path(), file.text()); !loose.empty())
        toStderr(loose);
    if (!read.settings.anyOn()) {
        std::printf("No action is set in [Actions] of %s: nothing to test.\n", file.path().c_str());
        return 1;
    }

    window::QtActionLoop loop;
    actions::ActionEngine engine(loop, read.settings, toStderr);
    int status = 1;
    bool answered = false;
    const auto event = actions::testEvent(actions::hostName(), isoLocalTime(SystemClock().now()));
    engine.test(event, [&](const std::vector<actions::ActionAnswer>& answers) {
        answered = true;
        status = 0;
        for (const actions::ActionAnswer& a : answers) {
            std::printf("%-11s %s: %s\n", a.action.c_str(), a.ok ? "OK" : "FAILED", a.text.c_str());
            if (!a.ok) status = 1;
        }
        std::fflush(stdout);
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    if (!answered) {
        QTimer::singleShot(kGuardMs, &app, [] {
            std::printf("Not every action answered within %d s.\n", kGuardMs / 1000);
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
    }
    return status;
}
