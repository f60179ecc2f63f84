// velmon --status, --ack, --off DURATION and --on: the launcher's side, plain
// POSIX and no Qt. The running Velmon (with a tray or headless) answers over
// the socket of the hand-over.
#pragma once

#include "RemoteControl.h"

#include <cstdio>
#include <optional>
#include <string>

namespace velmon::app {

// What the command line asks: nothing when it names none of these options;
// error says what is wrong when it does so wrongly.
struct RemoteOptions {
    std::optional<RemoteRequest> request;
    std::string error;
};
RemoteOptions parseRemoteOptions(int argc, char** argv);

// Sends the request, prints the answer on out (what went wrong on err) and
// returns the exit status: --status's code (0 normal, 1 warning, 2 not
// watching), 0 for the others once done; 3 when no Velmon answers; 1 when
// the running one refuses.
int runRemoteRequest(const RemoteRequest& request, const std::string& socketPath, std::FILE* out, std::FILE* err);

// The status of a wrong option, as the tray program's.
inline constexpr int kWrongOptionStatus = 2;

// parseRemoteOptions and runRemoteRequest for the launcher: -1 when the
// command line asks for none of these.
int remoteCommand(int argc, char** argv);

}  // namespace velmon::app
