// velmon: a start that finds Velmon running only hands it the request to show
// its window and ends; every other start loads the tray program
// (libvelmon-tray.so, next to this file) and runs it. No Qt here, so a second
// start maps none of Qt's libraries.
#include "HandOver.h"
#include "RemoteCommand.h"

#include <platform/ModulePath.h>
#include <platform/OpenFileLimit.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The status of a missing library Velmon needs.
constexpr int kMissingLibraryStatus = 3;
constexpr const char* kTrayLibrary = "libvelmon-tray.so";
constexpr const char* kTrayEntry = "velmonTrayMain";
// --test-actions runs apart from the tray program, with no display.
constexpr const char* kActionsLibrary = "libvelmon-actions.so";
constexpr const char* kActionsEntry = "velmonTestActionsMain";
// --headless watches without a display, on QtCore alone.
constexpr const char* kHeadlessLibrary = "libvelmon-headless.so";
constexpr const char* kHeadlessEntry = "velmonHeadlessMain";

bool given(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

struct Program {
    const char* library;
    const char* entry;
    const char* what;
};

}  // namespace

int main(int argc, char** argv) {
    // The tray program reads the options (a wrong one is said there, and
    // --help or --version never hand over); a plain start hands over here.
    if (argc == 1 && velmon::app::handOverToRunningInstance()) return 0;
    // --status, --ack, --off and --on only ask the running Velmon.
    if (const int status = velmon::app::remoteCommand(argc, argv); status >= 0) return status;
    // velmon --show WHAT: the running Velmon opens it; else this start does.
    if (const auto target = velmon::app::showOnlyArguments(argc, argv))
        if (velmon::app::handOverToRunningInstance(*target)) return 0;
    // One open file per watched sensor: with a thousand of them the usual
    // soft limit would leave the sound and the sockets without one.
    if (const auto limit = platform::raiseOpenFileLimit(); !limit.why.empty())
        std::fprintf(stderr, "velmon: the open-file limit stays at %llu: %s\n",
                     static_cast<unsigned long long>(limit.now), limit.why.c_str());

    const Program program = given(argc, argv, "--test-actions") ? Program{kActionsLibrary, kActionsEntry, "actions' test"}
                            : given(argc, argv, "--headless")   ? Program{kHeadlessLibrary, kHeadlessEntry, "watch without a display"}
                                                                : Program{kTrayLibrary, kTrayEntry, "tray program"};
    const std::string library = platform::joinPath(platform::directoryOf(platform::executablePath()), program.library);
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    using Entry = int (*)(int, char**);
    Entry run = handle ? reinterpret_cast<Entry>(::dlsym(handle, program.entry)) : nullptr;
    if (run == nullptr) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "velmon: the %s cannot be loaded: %s\n", program.what, why ? why : library.c_str());
        return kMissingLibraryStatus;
    }
    return run(argc, argv);
}
