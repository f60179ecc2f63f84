// libvelmon-actions.so's side of ActionsBackend.h: the engine on a QtCore
// loop of its own.
#include "ActionsBackend.h"

#include "ActionEngine.h"
#include "ActionSettings.h"
#include "AlarmEvent.h"
#include "QtActionLoop.h"
#include "SettingsText.h"

#include <memory>

namespace {

using namespace velmon;

class Backend final : public app::ActionsBackend {
public:
    Backend(actions::ActionSettings settings, const app::Say& say) : engine_(loop_, std::move(settings), say) {}
    void fire(const actions::AlarmEvent& event) override { engine_.fire(event); }
    void setWatching(bool watching) override { engine_.setWatching(watching); }

private:
    // loop_ is declared before engine_, so it is built first and destroyed last; the engine gets
    // it in the constructor, and swapping these two lines would hand it an unbuilt loop.
    window::QtActionLoop loop_;
    actions::ActionEngine engine_;
};

}  // namespace

// Default visibility keeps this name exported, so a program loading the library can look the entry
// up by name.
extern "C" __attribute__((visibility("default"))) velmon::app::ActionsBackend* velmonActionsBackend(
    const velmon::SettingsText& text, const std::string& file, const velmon::app::Say& say,
    const velmon::app::Say& notes) {
    actions::ActionSettingsRead read = actions::readActionSettings(text, file);
    if (notes)
        for (const std::string& note : read.notes) notes(note);
    // With no action on, the caller gets null, though the notes have already been told.
    if (!read.settings.anyOn()) return nullptr;
    // The caller owns the result and deletes it through ActionsBackend's virtual destructor.
    return new Backend(std::move(read.settings), say);
}
