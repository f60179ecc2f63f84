// A tray record as the monitor hands it on: the image and the tooltip, the
// rest of szTip blank after its NUL.
#pragma once

#include <cstring>

#include "Ports.h"

namespace velmon::test {

inline TrayIconRecord trayRecord(TrayImage image, const char* tip) {
    TrayIconRecord r;
    r.hIcon = image;
    r.szTip.fill(' ');
    std::memcpy(r.szTip.data(), tip, std::strlen(tip) + 1);
    return r;
}

}  // namespace velmon::test
