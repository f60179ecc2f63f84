#include "AppEnvironment.h"

#include "HandOver.h"
#include "InstanceBeacon.h"

#include <platform/ModulePath.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QGuiApplication>
#include <QScreen>

namespace velmon::app {
namespace {

// Longer than the watch without a display takes to save its history and settings.
constexpr qint64 kYieldWaitMs = 15000;

}  // namespace

bool AppEnvironment::anotherInstanceRunning() {
    if (!lock_.anotherInstanceRunning()) return false;
    // A watch without a display yields to the desktop: it saves and ends,
    // and this start takes the lock as soon as it is free.
    if (askToYield(QFile::encodeName(beaconPath()).toStdString())) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kYieldWaitMs) {
            QThread::msleep(50);
            if (!lock_.anotherInstanceRunning()) {
                tookOver_ = true;
                return false;
            }
        }
    }
    // Whether or not it answers, this start ends silently.
    static_cast<void>(askRunningInstanceToShow(beaconPath()));
    return true;
}

QString AppEnvironment::beaconPath() const { return beaconPathFor(QString::fromStdString(lock_.path())); }

// With Qt's scaling on this is the density Qt leaves to the program: 96 at
// 100-200 %, so the panel lays out as at 96 dpi and Qt scales it whole. With
// the scaling switched off it is the desktop's own.
double AppEnvironment::logicalDpiX() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

std::string AppEnvironment::programDirectory() const {
    return platform::directoryOf(platform::executablePath());
}

void AppEnvironment::quit(int status) { QCoreApplication::exit(status); }

}  // namespace velmon::app
