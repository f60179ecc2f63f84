#include "ThemeSound.h"

#ifdef VELMON_HAVE_CANBERRA
#include <canberra.h>

#include "platform/SharedLibrary.h"
#endif

namespace velmon::window {

#ifdef VELMON_HAVE_CANBERRA

// libcanberra and the sound server's client libraries it brings are bound
// at the first sound: most runs never warn and need none of them mapped.
struct CanberraPlayer::Library {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;

    bool bind(platform::SharedLibrary& library) {
        create = library.function<decltype(create)>("ca_context_create");
        destroy = library.function<decltype(destroy)>("ca_context_destroy");
        open = library.function<decltype(open)>("ca_context_open");
        changeProps = library.function<decltype(changeProps)>("ca_context_change_props");
        play = library.function<decltype(play)>("ca_context_play");
        return create && destroy && open && changeProps && play;
    }
};

CanberraPlayer::CanberraPlayer(const char* library) : libraryName_(library) {}

CanberraPlayer::~CanberraPlayer() {
    // The library stays mapped: its sound server client may still run a thread.
    if (context_) library_->destroy(static_cast<ca_context*>(context_));
}

bool CanberraPlayer::openContext() {
    if (tried_) return context_ != nullptr;
    tried_ = true;
    platform::SharedLibrary handle(libraryName_);
    // The library stays mapped: its sound server client may still run a thread.
    handle.keepLoaded();
    if (!handle.load()) return false;
    auto library = std::make_unique<Library>();
    if (!library->bind(handle)) return false;
    library_ = std::move(library);
    ca_context* context = nullptr;
    if (library_->create(&context) != CA_SUCCESS) return false;
    library_->changeProps(context, CA_PROP_APPLICATION_NAME, "Velmon", CA_PROP_APPLICATION_ID, "velmon",
                          CA_PROP_APPLICATION_ICON_NAME, "velmon", nullptr);
    if (library_->open(context) != CA_SUCCESS) {
        library_->destroy(context);
        return false;
    }
    context_ = context;
    return true;
}

bool CanberraPlayer::play(const char* eventId) {
    if (!openContext()) return false;
    // Asynchronous: playback runs in libcanberra's own thread.
    return library_->play(static_cast<ca_context*>(context_), 0, CA_PROP_EVENT_ID, eventId, nullptr) == CA_SUCCESS;
}

#else

struct CanberraPlayer::Library {};
CanberraPlayer::CanberraPlayer(const char* library) : libraryName_(library) {}
CanberraPlayer::~CanberraPlayer() = default;
bool CanberraPlayer::openContext() { return false; }
bool CanberraPlayer::play(const char*) { return false; }

#endif

}  // namespace velmon::window
