// How the [Actions] group of a settings text is found and read, shared by
// the settings' reader and the secrets' check (which must not need libcurl:
// every program that writes Velmon.ini asks it).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "ActionSettings.h"
#include "SettingsText.h"

namespace velmon::actions {

inline bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

inline std::string trimmed(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

inline const SettingsText::Group* actionsGroup(const SettingsText& text) {
    for (const SettingsText::Group& g : text.groups())
        if (sameNoCase(g.name, kActionsGroup)) return &g;
    return nullptr;
}

}  // namespace velmon::actions
