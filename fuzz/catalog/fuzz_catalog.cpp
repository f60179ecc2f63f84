// Arbitrary bytes as the sensor library's catalogue: every entry that comes
// out has a unique ID and index, safe names, and a threshold that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "ExtraSensors.h"

namespace {

void checkText(const std::string& text) {
    if (text.size() > velmon::kExtraNameLimit + 3) std::abort();
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const velmon::Catalog catalog = velmon::parseCatalog(text);
    std::set<std::string> ids;
    std::set<int> indexes;
    for (const auto& e : catalog.entries) {
        if (!ids.insert(e.id).second || !indexes.insert(e.index).second) std::abort();
        checkText(e.name);
        checkText(e.label);
        checkText(e.why);
        if (e.byDefault) {
            const auto back = velmon::parseThreshold(e.kind, velmon::thresholdText(e.kind, *e.byDefault));
            if (!back) std::abort();
        }
    }
    return 0;
}
