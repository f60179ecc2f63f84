// The sensor library's word on channels it does not read as meant
// (GetWatchTrouble), parsed from its text lines.
#pragma once

#include <string_view>

#include "Ports.h"

namespace velmon {

// Lines "NAME<TAB>WHY": NAME a channel as zorv.conf names it (cpu_fan ..
// in6) or "source". A line that is neither is skipped; WHY is kept printable
// (ASCII, the tray's tooltip is single-byte text) and cut at kWhyLimit.
inline constexpr std::size_t kWhyLimit = 200;
SensorPort::WatchTrouble parseWatchTrouble(std::string_view text);

}  // namespace velmon
