#include "TextfileWriter.h"

#include "platform/ReplaceFile.h"

#include <array>
#include <cstring>

namespace velmon {

TextfileWriter::TextfileWriter(std::string directory, Report report)
    : directory_(std::move(directory)), report_(std::move(report)) {
    while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
    const std::string prefix = directory_ == "/" ? directory_ : directory_ + "/";
    path_ = prefix + kMetricsFileName;
    // The collector reads only names ending in .prom; this one never does.
    temporaryPrefix_ = prefix + "." + kMetricsFileName + ".";
}

bool TextfileWriter::fail(const char* step, int error) {
    std::string cause = std::string("velmon: cannot write the metrics file ") + path_ + ": " + step + ": " +
                        std::strerror(error);
    if (cause != lastCause_ && report_) report_(cause);
    lastCause_ = std::move(cause);
    return false;
}

bool TextfileWriter::write(std::string_view text) {
    platform::ReplaceOptions options;
    options.temporaryPrefix = temporaryPrefix_;
    // node_exporter runs as a user of its own and must be able to read it.
    options.mode = 0644;
    // Written anew at every reading: what a crash loses, the next one brings.
    options.sync = false;
    options.followLink = false;
    if (const auto failed = platform::replaceFile(path_, text, options)) {
        static constexpr std::array<const char*, 4> kSteps{"cannot create a file in the directory",
                                                            "cannot make the file readable", "cannot write the file",
                                                            "cannot replace the file"};
        return fail(kSteps[static_cast<std::size_t>(failed->step)], failed->error);
    }
    if (!lastCause_.empty()) {
        lastCause_.clear();
        if (report_) report_("velmon: the metrics file " + path_ + " is written again");
    }
    return true;
}

}  // namespace velmon
