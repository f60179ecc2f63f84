// Command lines of [Actions], split as a desktop entry's Exec is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Autostart.h"
#include "ExecLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const velmon::actions::ExecLine line = velmon::actions::splitExecLine(text);
    // Either a program to run or a reason, never both.
    if (line.error.empty() == line.argv.empty() && !(text.empty() && line.argv.empty())) std::abort();
    if (!line.argv.empty() && line.argv.front().empty()) std::abort();

    // What the autostart entry writes as one argument reads back as it was.
    if (!text.empty() && text.find('=') == std::string::npos) {
        const velmon::actions::ExecLine back = velmon::actions::splitExecLine(velmon::dialogs::execArgument(text));
        if (back.argv.size() != 1 || back.argv.front() != text) std::abort();
    }
    return 0;
}
