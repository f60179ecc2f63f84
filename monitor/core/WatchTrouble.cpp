/*
 * Splits the sensor library's text into lines, each cut at its first tab into a name and a reason,
 * and keeps the reason under "source" or under every catalog channel whose library name equals the
 * name.
 */
#include "WatchTrouble.h"

#include <array>
#include <cstdint>
#include <string>

#include "ChannelCatalog.h"
#include "platform/ByteCursor.h"

namespace velmon {

SensorPort::WatchTrouble parseWatchTrouble(std::string_view text) {
    SensorPort::WatchTrouble out;
    const platform::ByteSpan span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::ByteCursor cur(span);
    while (cur.remaining() > 0) {
        std::string name, why;
        bool tab = false;
        while (auto b = cur.u8()) {
            if (*b == '\n') break;
            if (!tab && *b == '\t') {
                tab = true;
                continue;
            }
            std::string& field = tab ? why : name;
            // Bytes past kWhyLimit are dropped from the name as from the reason, and the rest of
            // the line is still read up to its newline.
            if (field.size() >= kWhyLimit) continue;
            field.push_back(*b >= 0x20 && *b < 0x7f ? static_cast<char>(*b) : '?');
        }
        if (!tab || why.empty()) continue;
        if (name == "source") {
            out.source = why;
            continue;
        }
        for (const ChannelInfo& c : kChannelCatalog)
            if (c.library == name) out.channel[slot(c.channel)] = why;
    }
    return out;
}

}  // namespace velmon
