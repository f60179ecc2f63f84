// What crosses the instance's socket from a terminal: a request line, the
// answer's lines, and the duration on the command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RemoteControl.h"

namespace {

struct Target final : velmon::RemoteTarget {
    velmon::StatusFacts status() override { return {}; }
    std::string acknowledge() override { return "acknowledged"; }
    std::string offFor(std::chrono::seconds span) override {
        if (span < velmon::kShortestOff || span > velmon::kLongestOff) std::abort();
        return {};
    }
    std::string on() override { return "on"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A request taken is one that is sent the same way.
    if (const auto request = velmon::parseRequestLine(text)) {
        if (velmon::requestLine(*request) != text + "\n") std::abort();
    }
    // Every answer is one the asker reads whole.
    Target target;
    const std::string answer = velmon::answerRequest(text, target);
    if (answer.size() > velmon::kAnswerLimit || !velmon::parseAnswer(answer)) std::abort();
    static_cast<void>(velmon::parseAnswer(text));
    if (const auto span = velmon::parseDuration(text)) {
        if (*span < velmon::kShortestOff || *span > velmon::kLongestOff) std::abort();
    }
    return 0;
}
