// Any bytes as a warning log's text: the entries read back are the whole,
// non-empty lines, newest first, no more than asked for; the same as a plain
// split of the text would give. Read back as the Warnings table's entries,
// every line is one entry and nothing in them is a control character.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "WarningEntries.h"
#include "WarningLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t count = size == 0 ? 0 : data[0] % 16;
    std::vector<std::string> whole;
    std::size_t begin = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', begin)) {
        if (nl > begin) whole.emplace_back(text.substr(begin, nl - begin));
        begin = nl + 1;
    }
    std::reverse(whole.begin(), whole.end());
    if (whole.size() > count) whole.resize(count);
    if (velmon::lastLines(text, count) != whole) std::abort();
    const std::vector<velmon::WarningEntry> entries = velmon::warningEntries(whole);
    if (entries.size() != whole.size()) std::abort();
    const auto clean = [](const std::string& s) {
        return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    for (const velmon::WarningEntry& e : entries)
        for (const std::string* s : {&e.channel, &e.id, &e.value, &e.peak, &e.threshold, &e.lasted, &e.line})
            if (!clean(*s)) std::abort();
    return 0;
}
