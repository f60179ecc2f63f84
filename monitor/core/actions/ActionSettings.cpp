/*
 * Reads the [Actions] group into ActionSettings and collects one note for each value it cannot
 * use. It also derives the settings' secrets and a form of their URLs fit for a log. URLs are
 * split into parts by curl's URL API, Command and OnCritical are split by splitExecLine, and the
 * password is read from its file at read time by readPasswordFile. Keys match kKeys without regard
 * to case, and the mail's two halves are checked against each other only after the whole group is
 * read.
 */
#include "ActionSettings.h"

#include "ActionsGroup.h"
#include "ExecLine.h"
#include "Secrets.h"
#include "SettingsText.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace velmon::actions {
namespace {

struct UrlParts {
    std::string scheme, host, port, user, password, path, query;
};

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    // A part the URL lacks, such as a port or a password, comes back as an empty string rather
    // than an error.
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::optional<UrlParts> parseUrl(const std::string& text) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    // CURLU_NON_SUPPORT_SCHEME lets a scheme that this curl cannot fetch still parse, so each
    // caller checks the scheme itself.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    UrlParts p{part(url.get(), CURLUPART_SCHEME), part(url.get(), CURLUPART_HOST), part(url.get(), CURLUPART_PORT),
               part(url.get(), CURLUPART_USER),   part(url.get(), CURLUPART_PASSWORD), part(url.get(), CURLUPART_PATH),
               part(url.get(), CURLUPART_QUERY)};
    // The scheme is lowercased so that "HTTPS" passes the callers' checks.
    std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (p.host.empty()) return std::nullopt;
    return p;
}

constexpr const char* kKeys[] = {"Command",  "OnCritical", "PushUrl",          "PushToken",    "MailTo",
                                 "MailServer", "MailFrom", "MailUser", "MailPasswordFile", "HeartbeatUrl",
                                 "HeartbeatInterval"};

bool plausibleAddress(const std::string& a) {
    const std::size_t at = a.find('@');
    // The address needs exactly one '@' with something on each side: "a@b" passes, while "@b",
    // "a@" and "a@b@c" do not.
    if (at == 0 || at == std::string::npos || at + 1 == a.size() || a.find('@', at + 1) != std::string::npos) return false;
    // Blanks, control bytes, angle brackets and DEL are refused, so the address cannot break a
    // header line.
    return std::none_of(a.begin(), a.end(), [](unsigned char c) { return c <= ' ' || c == '<' || c == '>' || c == 0x7f; });
}

}  // namespace

std::string processEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::vector<std::string> ActionSettings::secrets() const {
    std::vector<std::string> out;
    if (!pushToken.empty()) out.push_back(pushToken);
    if (!mailPassword.empty()) out.push_back(mailPassword);
    for (const std::string* url : {&pushUrl, &mailServer, &heartbeatUrl}) {
        if (url->empty()) continue;
        if (const auto p = parseUrl(*url)) {
            if (!p->password.empty()) out.push_back(p->password);
            // A URL's user name is counted as a secret as well as its password.
            if (!p->user.empty()) out.push_back(p->user);
        }
    }
    // The longest first, so a secret that holds another is hidden whole.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
}

std::string shownUrl(const std::string& url) {
    const auto p = parseUrl(url);
    if (!p) return "(a URL that cannot be read)";
    // A host holding ':' that is not already in brackets is bracketed, so the port after it stays
    // readable.
    std::string host = p->host.find(':') != std::string::npos && p->host.front() != '[' ? "[" + p->host + "]" : p->host;
    std::string out = p->scheme + "://" + host + (p->port.empty() ? "" : ":" + p->port);
    if ((!p->path.empty() && p->path != "/") || !p->query.empty()) out += "/…";
    return out;
}

ActionSettingsRead readActionSettings(const SettingsText& text, const std::string& file, const Environment& env) {
    ActionSettingsRead r;
    ActionSettings& s = r.settings;
    const SettingsText::Group* group = actionsGroup(text);
    // Without the group, every action stays off and no note is made.
    if (group == nullptr) return r;
    s.caFile = env("CURL_CA_BUNDLE");
    // CURL_CA_BUNDLE wins over SSL_CERT_FILE, and with neither set caFile stays empty.
    if (s.caFile.empty()) s.caFile = env("SSL_CERT_FILE");

    const auto where = [&file](const SettingsText::Entry& e) {
        return "velmon: " + e.key + "= in [Actions] of " + file +
               (e.line > 0 ? ", line " + std::to_string(e.line) : std::string()) + ", ";
    };
    std::set<std::string> seen;
    const SettingsText::Entry* mailServerEntry = nullptr;
    const SettingsText::Entry* mailToEntry = nullptr;
    for (const SettingsText::Entry& e : group->entries) {
        if (e.key.empty()) continue;
        const char* const* known = std::find_if(std::begin(kKeys), std::end(kKeys),
                                                [&e](const char* k) { return sameNoCase(k, e.key); });
        if (known == std::end(kKeys)) {
            r.notes.push_back(where(e) + "is no setting of Velmon's actions and is ignored");
            continue;
        }
        const std::string key = *known;
        // seen holds the canonical spelling, so "pushurl" after "PushUrl" is a repeat. A key is
        // marked seen before its value is checked, so an empty or refused first value still blocks
        // a later one.
        if (!seen.insert(key).second) {
            r.notes.push_back(where(e) + "comes a second time; the first one counts");
            continue;
        }
        const std::string& v = e.value;
        if (trimmed(v).empty()) continue;  // off, as when missing

        if (key == "Command" || key == "OnCritical") {
            ExecLine line = splitExecLine(v);
            if (!line.error.empty()) {
                r.notes.push_back(where(e) + "cannot be run: " + line.error + "; it is off");
                continue;
            }
            (key == "Command" ? s.command : s.onCritical) = std::move(line.argv);
        } else if (key == "PushUrl" || key == "HeartbeatUrl") {
            const auto p = parseUrl(v);
            if (!p || (p->scheme != "http" && p->scheme != "https")) {
                r.notes.push_back(where(e) + "is not an http:// or https:// URL; " +
                                  (key == "PushUrl" ? "push messages are off" : "the heartbeat is off"));
                continue;
            }
            (key == "PushUrl" ? s.pushUrl : s.heartbeatUrl) = v;
        } else if (key == "PushToken") {
            // Only blanks and tabs are refused, and the token is otherwise kept as written.
            if (v.find_first_of(" \t") != std::string::npos) {
                r.notes.push_back(where(e) + "holds a blank, which no token has; no token is sent");
                continue;
            }
            s.pushToken = v;
        } else if (key == "MailTo") {
            std::vector<std::string> to;
            std::size_t from = 0;
            bool bad = false;
            // Splits at commas and trims each piece, skipping empty pieces: "a@x, ,b@y," gives two
            // addresses.
            while (from <= v.size()) {
                const std::size_t comma = std::min(v.find(',', from), v.size());
                const std::string a = trimmed(std::string_view(v).substr(from, comma - from));
                if (!a.empty()) {
                    if (!plausibleAddress(a)) bad = true;
                    to.push_back(a);
                }
                from = comma + 1;
            }
            // One implausible address turns off the whole list rather than mailing the rest.
            if (bad || to.empty()) {
                r.notes.push_back(where(e) + "is not a list of mail addresses (name@host, separated by commas); "
                                             "mail is off");
                continue;
            }
            s.mailTo = std::move(to);
            // The entry is kept so that its line can be named if MailServer= turns out to be
            // missing.
            mailToEntry = &e;
        } else if (key == "MailServer") {
            const auto p = parseUrl(v);
            if (!p || (p->scheme != "smtp" && p->scheme != "smtps")) {
                r.notes.push_back(where(e) + "is not an smtp:// or smtps:// URL; mail is off");
                continue;
            }
            s.mailServer = v;
            mailServerEntry = &e;
        } else if (key == "MailFrom") {
            if (!plausibleAddress(v)) {
                r.notes.push_back(where(e) + "is not a mail address; velmon@HOST is sent instead");
                continue;
            }
            s.mailFrom = v;
        } else if (key == "MailUser") {
            s.mailUser = v;
        } else if (key == "MailPasswordFile") {
            std::string path = v;
            // A leading "~/" becomes $HOME, so with HOME=/home/u, "~/pw" is "/home/u/pw".
            if (path.rfind("~/", 0) == 0) path = env("HOME") + path.substr(1);
            // A relative path is taken from the settings file's directory, or from "." when file
            // has no slash: "pw" beside "/etc/velmon/Velmon.ini" is "/etc/velmon/pw".
            if (path.front() != '/') {
                const std::size_t slash = file.rfind('/');
                path = (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/" + path;
            }
            // The password is read now, so a later change to the file is not seen until the
            // settings are read again.
            const PasswordRead pw = readPasswordFile(path);
            if (!pw.refusal.empty()) {
                r.notes.push_back(where(e) + "names a file that " + pw.refusal + "; no password is sent");
                continue;
            }
            s.mailPasswordFile = path;
            s.mailPassword = pw.password;
        } else if (key == "HeartbeatInterval") {
            char* end = nullptr;
            const std::string t = trimmed(v);
            const long long n = std::strtoll(t.c_str(), &end, 10);
            // The whole trimmed text must be a number: "30s" or "abc" is refused and the default
            // stays, while "-5" parses and is clamped below.
            if (end == t.c_str() || *end != '\0') {
                r.notes.push_back(where(e) + "is not a whole number of seconds; " +
                                  std::to_string(kDefaultHeartbeat.count()) + " s are used");
                continue;
            }
            // Out-of-range values are clamped rather than refused: 5 becomes 10 and 100000 becomes
            // 86400, each with a note.
            const long long bounded = std::clamp<long long>(n, kMinHeartbeat.count(), kMaxHeartbeat.count());
            if (bounded != n) {
                r.notes.push_back(where(e) + "lies outside " + std::to_string(kMinHeartbeat.count()) + " to " +
                                  std::to_string(kMaxHeartbeat.count()) + " s; " + std::to_string(bounded) +
                                  " s are used");
            }
            s.heartbeatInterval = std::chrono::seconds(bounded);
        }
    }
    // One half of the mail's settings without the other is said, not guessed.
    if (mailToEntry && s.mailServer.empty())
        r.notes.push_back(where(*mailToEntry) + "is set but MailServer= is not; mail is off");
    if (mailServerEntry && s.mailTo.empty())
        r.notes.push_back(where(*mailServerEntry) + "is set but MailTo= is not; mail is off");
    // mailOn() limits this note to mail that will be sent.
    if (!s.mailUser.empty() && s.mailPassword.empty() && s.mailOn() && s.mailPasswordFile.empty()) {
        bool named = false;
        // A MailPasswordFile= key named anywhere in the group, even with an empty or refused
        // value, keeps this note from being made.
        for (const SettingsText::Entry& e : group->entries) named = named || sameNoCase(e.key, "MailPasswordFile");
        if (!named) r.notes.push_back("velmon: MailUser= in [Actions] of " + file +
                                      " is set without MailPasswordFile=; mail is sent without a password");
    }
    return r;
}

}  // namespace velmon::actions
