// The actions' engine on the program's event loop, as libvelmon-actions.so
// makes it. That library (and libcurl with its TLS libraries) is loaded only
// once [Actions] sets an action: a Velmon without one maps none of it.
#pragma once

#include <functional>
#include <string>

namespace velmon {
class SettingsText;
namespace actions {
struct AlarmEvent;
}  // namespace actions
}  // namespace velmon

namespace velmon::app {

class ActionsBackend {
public:
    virtual ~ActionsBackend() = default;
    virtual void fire(const actions::AlarmEvent& event) = 0;
    virtual void setWatching(bool watching) = 0;
};

inline constexpr const char* kActionsLibrary = "libvelmon-actions.so";
inline constexpr const char* kActionsBackendEntry = "velmonActionsBackend";
// The entry's type: [Actions] of the settings file's text is read there
// (what cannot be used is told to notes); nothing when it sets no action that
// can run. say hears what the actions have to say. Both sides are built
// together, from this one header.
using Say = std::function<void(const std::string&)>;
using ActionsBackendEntry = ActionsBackend* (*)(const SettingsText& text, const std::string& file, const Say& say,
                                                const Say& notes);


}  // namespace velmon::app

// The entry itself, for a program that links the engine (the tray program,
// whose dialogs test the actions) instead of loading it.
extern "C" velmon::app::ActionsBackend* velmonActionsBackend(const velmon::SettingsText& text, const std::string& file,
                                                             const velmon::app::Say& say,
                                                             const velmon::app::Say& notes);
