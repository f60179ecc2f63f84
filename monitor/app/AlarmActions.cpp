/*
 * Turns warning-log events into action events and owns the action engine, which is rebuilt from
 * the settings text each time configure runs. configure drops the old engine, passes on settings
 * notes, and goes further only when some action is set. It then takes the entry given at
 * construction, or looks one up in a library opened once from the program's folder or the folder
 * setLibraryFolder gave. fire stamps each event with the host name and local time before handing
 * it to the engine. setWatching keeps the flag, so a newly built engine starts in the current
 * state.
 */
#include "AlarmActions.h"

#include "ActionSettings.h"
#include "ActionsBackend.h"
#include "AlarmEvent.h"
#include "LocalTime.h"

#include <platform/ModulePath.h>

#include <dlfcn.h>

namespace velmon::app {
namespace {

// Critical breaks out of the switch, so it and any value outside the listed enumerators map to
// Critical.
actions::AlarmEventKind kindOf(WarningEvent::Kind kind) {
    switch (kind) {
    case WarningEvent::Kind::Warning: return actions::AlarmEventKind::Warning;
    case WarningEvent::Kind::Normal: return actions::AlarmEventKind::Normal;
    case WarningEvent::Kind::Acknowledged: return actions::AlarmEventKind::Acknowledged;
    case WarningEvent::Kind::Shelved: return actions::AlarmEventKind::Shelved;
    case WarningEvent::Kind::Critical: break;
    }
    return actions::AlarmEventKind::Critical;
}

}  // namespace

// host and time are taken by value and moved in; every other field is copied from the event.
actions::AlarmEvent alarmEventOf(const WarningEvent& e, std::string host, std::string time) {
    actions::AlarmEvent out;
    out.kind = kindOf(e.kind);
    out.channel = e.name;
    out.id = e.id;
    out.valueText = e.value;
    out.value = e.reading;
    out.thresholdText = e.threshold;
    out.unit = e.unit;
    out.host = std::move(host);
    out.time = std::move(time);
    out.line = e.line;
    return out;
}

AlarmActions::AlarmActions(const Clock& clock, Say log, Say notes, ActionsBackendEntry builtIn)
    : clock_(clock), log_(std::move(log)), notes_(std::move(notes)), entry_(builtIn) {}

AlarmActions::~AlarmActions() = default;

void AlarmActions::configure(const SettingsText& text, const std::string& file) {
    // The old engine is destroyed first, so it ends even when the new text sets no action or
    // loading fails, and on() then reads false.
    engine_.reset();
    if (notes_)
        if (const std::string loose = actions::looseSettingsFileNote(file, text); !loose.empty()) notes_(loose);
    // Returning here before any dlopen keeps the library unmapped while no action is set.
    if (!actions::anyActionSet(text)) return;
    if (entry_ == nullptr && library_ == nullptr) {
        // An empty folder_ means the directory of the running executable.
        const std::string folder = folder_.empty() ? platform::directoryOf(platform::executablePath()) : folder_;
        const std::string path = platform::joinPath(folder, kActionsLibrary);
        library_ = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (library_ == nullptr) {
            // dlerror can return null; the library path then stands in the note instead.
            const char* why = ::dlerror();
            // loadSaid_ lets each failure note reach notes_ at most once, however often configure
            // runs.
            if (notes_ && !loadSaid_)
                notes_("velmon: the actions cannot be loaded (" + std::string(why ? why : path) +
                       "); no action runs until Velmon starts again");
            loadSaid_ = true;
            return;
        }
    }
    // A built-in entry skips dlsym, and a resolved entry is kept for every later configure.
    if (entry_ == nullptr) entry_ = reinterpret_cast<ActionsBackendEntry>(::dlsym(library_, kActionsBackendEntry));
    if (entry_ == nullptr) {
        if (notes_ && !loadSaid_)
            notes_(std::string("velmon: the actions cannot be loaded: ") + kActionsLibrary + " has no " +
                   kActionsBackendEntry + "; no action runs");
        loadSaid_ = true;
        return;
    }
    // The host name is looked up on the first engine build only and reused after that.
    if (host_.empty()) host_ = actions::hostName();
    // The entry may return null; fire and setWatching then do nothing, and on() is false.
    engine_.reset(entry_(text, file, log_, notes_));
    // setWatching forwards only changes, so a new engine must be told the current state here.
    if (engine_) engine_->setWatching(watching_);
}

void AlarmActions::fire(const WarningEvent& event) {
    if (engine_) engine_->fire(alarmEventOf(event, host_, isoLocalTime(clock_.now())));
}

void AlarmActions::setWatching(bool watching) {
    // A repeated value is ignored, so observers may call this on every change they hear.
    if (watching == watching_) return;
    watching_ = watching;
    if (engine_) engine_->setWatching(watching);
}

}  // namespace velmon::app
