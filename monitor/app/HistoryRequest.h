// velmon --export-history FILE: asks the running Velmon, over the socket a
// second start uses, to write its history as CSV. Plain POSIX, run before
// any of Qt is made.
#pragma once

#include <string>

namespace velmon::app {

// The socket of the running Velmon: Velmon.socket in the runtime folder.
std::string historySocketPath();

// FILE made absolute against the current folder, for the running Velmon
// whose current folder is another.
std::string absoluteFile(const std::string& file);

// Empty when the running Velmon wrote the file, else why not.
std::string requestHistoryExport(const std::string& socketPath, const std::string& file, int timeoutMs = 60000);

// The command: asks, says why not on standard error; the exit status.
int exportHistoryCommand(const std::string& file);

}  // namespace velmon::app
