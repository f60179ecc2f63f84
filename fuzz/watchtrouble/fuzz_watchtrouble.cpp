// Arbitrary bytes as the sensor library's word on channels not watched: what
// comes out is printable and bounded whatever went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "WatchTrouble.h"

namespace {

void check(const std::string& why) {
    if (why.size() > velmon::kWhyLimit) std::abort();
    for (char c : why)
        if (c < 0x20 || c >= 0x7f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto trouble = velmon::parseWatchTrouble(text);
    check(trouble.source);
    for (const auto& why : trouble.channel) check(why);
    return 0;
}
