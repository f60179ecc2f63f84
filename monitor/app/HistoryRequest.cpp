/*
 * Client side of the history export: the file name is made absolute, sent as one "export-history"
 * line over the running instance's socket, and the exchange's status and answer line become an
 * empty string on success or a reason; the command prints that reason and turns it into the exit
 * status.
 */
#include "HistoryRequest.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "HandOver.h"

namespace velmon::app {

std::string historySocketPath() { return runningInstanceSocket().path; }

std::string absoluteFile(const std::string& file) {
    // Empty or already absolute names pass unchanged; if getcwd fails the relative name is sent,
    // and the running instance refuses it.
    if (file.empty() || file.front() == '/') return file;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return file;
    return std::string(here) + "/" + file;
}

std::string requestHistoryExport(const std::string& socketPath, const std::string& file, int timeoutMs) {
    using Status = LineExchange::Status;
    // The beacon reads only up to the first line break.
    if (file.find('\n') != std::string::npos) return "a file name with a line break cannot be asked for";
    const LineExchange e = exchangeLine(socketPath, "export-history " + file + "\n", 5000, timeoutMs, 4096);
    switch (e.status) {
    case Status::NoListener: return "no Velmon is running";
    case Status::NoSocket: return e.line;
    case Status::NoAnswer: return "the running Velmon did not answer";
    // An older Velmon drops a request it does not know.
    case Status::HungUp: return "the running Velmon cannot export its history";
    case Status::Answered: break;
    }
    if (e.line == "ok") return {};
    // Strips the six characters of "error ", so "error disk full" yields "disk full".
    if (e.line.rfind("error ", 0) == 0) return e.line.substr(6);
    return "the running Velmon gave an answer that is not understood";
}

int exportHistoryCommand(const std::string& file) {
    const std::string why = requestHistoryExport(historySocketPath(), absoluteFile(file));
    if (why.empty()) return 0;
    std::fprintf(stderr, "velmon: the history was not exported: %s\n", why.c_str());
    return 1;
}

}  // namespace velmon::app
