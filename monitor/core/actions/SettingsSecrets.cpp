// The checks on a settings file that holds actions, apart from their reader:
// no libcurl here, so a program that only writes Velmon.ini maps none.
#include "ActionSettings.h"

#include "ActionsGroup.h"

#include <sys/stat.h>

#include <cstdio>

namespace velmon::actions {
namespace {

// "smtps://user:pass@host": credentials before the host. Read by hand, not by
// a URL parser, and on the safe side: any '@' there counts.
bool credentialsIn(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/?#", from);
    return url.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from).find('@') !=
           std::string_view::npos;
}

}  // namespace

bool holdsSecret(const SettingsText& text) {
    const SettingsText::Group* group = actionsGroup(text);
    if (group == nullptr) return false;
    for (const SettingsText::Entry& e : group->entries) {
        if (e.key.empty() || trimmed(e.value).empty()) continue;
        if (sameNoCase(e.key, "PushToken") || sameNoCase(e.key, "PushUrl") || sameNoCase(e.key, "HeartbeatUrl"))
            return true;
        if (sameNoCase(e.key, "MailServer") && credentialsIn(trimmed(e.value))) return true;
    }
    return false;
}

bool anyActionSet(const SettingsText& text) {
    const SettingsText::Group* group = actionsGroup(text);
    if (group == nullptr) return false;
    for (const SettingsText::Entry& e : group->entries)
        if (!e.key.empty() && !sameNoCase(e.key, "HeartbeatInterval") && !trimmed(e.value).empty()) return true;
    return false;
}

std::string looseSettingsFileNote(const std::string& path, const SettingsText& text) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 077) == 0 || !holdsSecret(text)) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "velmon: " + path + " holds a secret of its [Actions] (a token or an action's URL) and others can read it "
           "(mode " + mode + "); make it yours alone with chmod 600 " + path + " (Velmon writes it so at its next save)";
}

}  // namespace velmon::actions
