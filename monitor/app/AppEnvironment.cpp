#include "AppEnvironment.h"

#include "InstanceBeacon.h"

#include <platform/ModulePath.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace velmon::app {

bool AppEnvironment::anotherInstanceRunning() {
    if (!lock_.anotherInstanceRunning()) return false;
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
