/*
 * Environment for the watch without a display: another running Velmon is detected by the instance
 * lock alone and recorded in yielded_, with no show or yield request; quit leaves Qt's event loop.
 */
#include "HeadlessEnvironment.h"

#include "InstanceBeacon.h"

#include <platform/ModulePath.h>

#include <QCoreApplication>

namespace velmon::app {

bool HeadlessEnvironment::anotherInstanceRunning() {
    yielded_ = lock_.anotherInstanceRunning();
    return yielded_;
}

QString HeadlessEnvironment::beaconPath() const { return beaconPathFor(QString::fromStdString(lock_.path())); }

std::string HeadlessEnvironment::programDirectory() const {
    return platform::directoryOf(platform::executablePath());
}

void HeadlessEnvironment::quit(int status) { QCoreApplication::exit(status); }

}  // namespace velmon::app
