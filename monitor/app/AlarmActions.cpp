#include "AlarmActions.h"

#include "ActionEngine.h"
#include "ActionSettings.h"
#include "AlarmEvent.h"
#include "LocalTime.h"
#include "QtActionLoop.h"

namespace velmon::app {
namespace {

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

AlarmActions::AlarmActions(const Clock& clock, Say log, Say notes)
    : clock_(clock), log_(std::move(log)), notes_(std::move(notes)) {}

AlarmActions::~AlarmActions() = default;

void AlarmActions::configure(const SettingsText& text, const std::string& file) {
    actions::ActionSettingsRead read = actions::readActionSettings(text, file);
    if (notes_) {
        for (const std::string& note : read.notes) notes_(note);
        if (const std::string loose = actions::looseSettingsFileNote(file, text); !loose.empty()) notes_(loose);
    }
    engine_.reset();
    if (!read.settings.anyOn()) {
        loop_.reset();
        return;
    }
    if (!loop_) loop_ = std::make_unique<window::QtActionLoop>();
    if (host_.empty()) host_ = actions::hostName();
    engine_ = std::make_unique<actions::ActionEngine>(*loop_, std::move(read.settings), log_);
    engine_->setWatching(watching_);
}

void AlarmActions::fire(const WarningEvent& event) {
    if (engine_) engine_->fire(alarmEventOf(event, host_, isoLocalTime(clock_.now())));
}

void AlarmActions::setWatching(bool watching) {
    if (watching == watching_) return;
    watching_ = watching;
    if (engine_) engine_->setWatching(watching);
}

}  // namespace velmon::app
