/*
 * Reads the command line for one of four requests and sends it as one line over the running
 * Velmon's socket, turning the answer into an exit status. parseRemoteOptions makes two passes:
 * the first counts the requests and keeps the first one that is well formed, and the second
 * rejects every other argument. remoteCommand prints the error with the usage text, and returns -1
 * when no request is named so that the launcher goes on.
 */
#include "RemoteCommand.h"

#include "HandOver.h"

#include <cstring>

namespace velmon::app {
namespace {

// The running Velmon answers at once; a machine buried in work gets longer.
constexpr int kAnswerTimeoutMs = 5000;

const char* const kUsage =
    "Usage: velmon --status | --ack | --off DURATION | --on\n"
    "  DURATION: a whole number and its unit, s, m, h or d (90s, 30m, 1h, 1h30m), up to 7 days\n";

}  // namespace

RemoteOptions parseRemoteOptions(int argc, char** argv) {
    using Verb = RemoteRequest::Verb;
    RemoteOptions options;
    int named = 0;
    std::string first;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::optional<RemoteRequest> request;
        if (std::strcmp(arg, "--status") == 0) request = RemoteRequest{Verb::Status};
        else if (std::strcmp(arg, "--ack") == 0) request = RemoteRequest{Verb::Acknowledge};
        else if (std::strcmp(arg, "--on") == 0) request = RemoteRequest{Verb::On};
        else if (std::strcmp(arg, "--off") == 0 || std::strncmp(arg, "--off=", 6) == 0) {
            // arg[5] is '=' only for "--off=…"; a bare --off takes the next argument, and "" when
            // it is the last one, which parseDuration rejects.
            const char* value = arg[5] == '=' ? arg + 6 : (i + 1 < argc ? argv[++i] : "");
            std::string why;
            const auto span = parseDuration(value, &why);
            if (!span) {
                if (options.error.empty()) options.error = "--off: " + why;
                // A bad duration still counts as named, and its error is kept over the one about
                // naming two requests.
                ++named;
                continue;
            }
            request = RemoteRequest{Verb::Off, *span};
        }
        if (!request) continue;
        ++named;
        // Only the option's name is kept: "--off=30m" gives "--off".
        if (first.empty()) first = std::string(arg).substr(0, std::strcspn(arg, "="));
        if (!options.request) options.request = request;
    }
    // None of the four options: an empty result, with no request and no error.
    if (named == 0) return {};
    if (named > 1 && options.error.empty()) options.error = "give one of --status, --ack, --off and --on";
    // Anything else beside them is a mistake, not an option passed on.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const char* arg = argv[i];
        const bool ours = std::strcmp(arg, "--status") == 0 || std::strcmp(arg, "--ack") == 0 ||
                          std::strcmp(arg, "--on") == 0 || std::strncmp(arg, "--off=", 6) == 0;
        if (std::strcmp(arg, "--off") == 0) {
            // Skips the value that the first pass took for a bare --off.
            ++i;
            continue;
        }
        if (!ours) options.error = std::string("'") + arg + "' cannot go with " + (first.empty() ? "--off" : first);
    }
    // With any error nothing is sent, not even the first request that was well formed.
    if (!options.error.empty()) options.request.reset();
    return options;
}

int runRemoteRequest(const RemoteRequest& request, const std::string& socketPath, std::FILE* out, std::FILE* err) {
    using Status = LineExchange::Status;
    const bool asksStatus = request.verb == RemoteRequest::Verb::Status;
    if (socketPath.empty()) {
        std::fprintf(err, "velmon: no Velmon is running (no folder of the running instance)\n");
        return kStatusNoVelmon;
    }
    const LineExchange e = exchangeLines(socketPath, requestLine(request), kAnswerTimeoutMs, kAnswerTimeoutMs, kAnswerLimit);
    switch (e.status) {
    case Status::NoListener:
        std::fprintf(err, "velmon: no Velmon is running\n");
        return kStatusNoVelmon;
    case Status::NoSocket:
        std::fprintf(err, "velmon: no socket to ask the running Velmon: %s\n", e.line.c_str());
        return kStatusNoVelmon;
    case Status::NoAnswer:
        std::fprintf(err, "velmon: the running Velmon did not answer within %d s\n", kAnswerTimeoutMs / 1000);
        return kStatusNoVelmon;
    case Status::HungUp:
        std::fprintf(err, "velmon: the running Velmon does not take this request (a version before it?)\n");
        return kStatusNoVelmon;
    case Status::Answered: break;
    }
    // kAnswerEnd and a newline are added back to the line, so that parseAnswer gets the whole
    // answer in the form it reads.
    const auto answer = parseAnswer(e.line + kAnswerEnd + "\n");
    if (!answer) {
        std::fprintf(err, "velmon: the running Velmon's answer cannot be read\n");
        return kStatusNoVelmon;
    }
    if (!answer->ok) {
        std::fprintf(err, "velmon: the running Velmon refused: %s\n", answer->error.c_str());
        // A refusal gives 1, kept apart from the status used when no Velmon answers.
        return 1;
    }
    for (const std::string& line : answer->lines) std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    // Only --status passes on the running Velmon's code; the other requests end with 0 once done.
    return asksStatus ? answer->status : 0;
}

int remoteCommand(int argc, char** argv) {
    const RemoteOptions options = parseRemoteOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "velmon: %s\n%s", options.error.c_str(), kUsage);
        return kWrongOptionStatus;
    }
    // -1 tells the launcher that none of these requests was named.
    if (!options.request) return -1;
    return runRemoteRequest(*options.request, runningInstanceSocket().path, stdout, stderr);
}

}  // namespace velmon::app
