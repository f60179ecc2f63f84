// The [Actions] group of Velmon.ini: what Velmon does beyond the desktop when
// it warns. Every action is off until its key is set. A value that cannot be
// used is said once, with its key and line, and leaves that action off (or,
// for HeartbeatInterval, the nearest bound or the default); nothing is
// dropped in silence.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmon {
class SettingsText;
}

namespace velmon::actions {

inline constexpr const char* kActionsGroup = "Actions";
inline constexpr std::chrono::seconds kDefaultHeartbeat{300};
inline constexpr std::chrono::seconds kMinHeartbeat{10};
inline constexpr std::chrono::seconds kMaxHeartbeat{86400};

struct ActionSettings {
    std::vector<std::string> command;     // Command=, split; empty: off
    std::vector<std::string> onCritical;  // OnCritical=, split; empty: off
    std::string pushUrl;                  // PushUrl=, http:// or https://
    std::string pushToken;                // PushToken=, sent as a bearer token
    std::vector<std::string> mailTo;      // MailTo=, addresses separated by commas
    std::string mailServer;               // MailServer=, smtp:// or smtps://
    std::string mailFrom;                 // MailFrom=; velmon@HOST when not set
    std::string mailUser;                 // MailUser=
    std::string mailPasswordFile;         // MailPasswordFile=
    std::string mailPassword;             // its first line, read when the settings are
    std::string heartbeatUrl;             // HeartbeatUrl=
    std::chrono::seconds heartbeatInterval = kDefaultHeartbeat;
    // A CA bundle to trust instead of the system's: CURL_CA_BUNDLE, else
    // SSL_CERT_FILE, as curl's own tool takes them.
    std::string caFile;

    [[nodiscard]] bool mailOn() const { return !mailTo.empty() && !mailServer.empty(); }
    [[nodiscard]] bool anyOn() const {
        return !command.empty() || !onCritical.empty() || !pushUrl.empty() || mailOn() || !heartbeatUrl.empty();
    }
    // The texts no log, notification or status may show: the token, the
    // password, the credentials inside a URL.
    [[nodiscard]] std::vector<std::string> secrets() const;
};

struct ActionSettingsRead {
    ActionSettings settings;
    std::vector<std::string> notes;  // what the user is to be told, one line each
};

// The environment as the reader sees it: a variable's value, "" when unset.
using Environment = std::function<std::string(const char*)>;
std::string processEnvironment(const char* name);

// Reads the group from a settings file's text; file names the file in the
// notes. The password file is read here (and refused when others can read it).
ActionSettingsRead readActionSettings(const SettingsText& text, const std::string& file,
                                      const Environment& env = processEnvironment);

// True when the file's text holds something others must not read: a push
// token, a URL of an action (its topic or path is its key, and it may hold
// credentials). Such a file is written with mode 0600.
bool holdsSecret(const SettingsText& text);

// True when the group sets any action (a key other than HeartbeatInterval
// with a value): only then is there anything to read, load or run.
bool anyActionSet(const SettingsText& text);

// A note when a settings file that holds a secret can be read by others;
// empty when it cannot, or holds none.
std::string looseSettingsFileNote(const std::string& path, const SettingsText& text);

// "https://ntfy.example.org/…": a URL as a log may show it, its scheme, host
// and port only; what follows (a topic, a key, credentials) is left out.
std::string shownUrl(const std::string& url);

}  // namespace velmon::actions
