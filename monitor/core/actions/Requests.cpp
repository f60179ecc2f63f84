#include "Requests.h"

#include "ActionMessages.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

namespace velmon::actions {
namespace {

constexpr const char* kUserAgent = "Velmon/1.3";

void common(CurlRequest& r, const std::string& url, const char* protocols, std::chrono::milliseconds timeout,
            const ActionSettings& s) {
    CURL* e = r.easy();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    if (!s.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
}

std::string reason(const CurlAnswer& a, const char* what) {
    if (!a.statusLine.empty()) return "answered " + a.statusLine;
    return std::string(what) + " " + std::to_string(a.status);
}

// "HTTP/1.1 503 Service Unavailable" → "HTTP 503 Service Unavailable".
std::string httpStatus(const CurlAnswer& a) {
    std::string line = a.statusLine;
    if (line.rfind("HTTP/", 0) == 0) {
        const std::size_t space = line.find(' ');
        line = space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    if (line.empty()) line = std::to_string(a.status);
    return "HTTP " + line;
}

std::string messageId(const std::string& host) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return "<" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "." +
           std::to_string(::getpid()) + "." + std::to_string(++counter) + ".velmon@" + host + ">";
}

}  // namespace

std::unique_ptr<CurlRequest> pushRequest(const ActionSettings& s, const AlarmEvent& event, const ActionTiming& t) {
    auto r = std::make_unique<CurlRequest>();
    common(*r, s.pushUrl, "http,https", t.tryTimeout, s);
    const PushMessage m = pushMessage(event);
    std::vector<std::string> headers{"Title: " + m.title, "Priority: " + m.priority, "Tags: " + m.tags,
                                     "Content-Type: text/plain; charset=utf-8", "Expect:"};
    if (!s.pushToken.empty()) headers.push_back("Authorization: Bearer " + s.pushToken);
    r->setList(CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(r->easy(), CURLOPT_POSTFIELDSIZE, static_cast<long>(m.body.size()));
    curl_easy_setopt(r->easy(), CURLOPT_COPYPOSTFIELDS, m.body.c_str());
    return r;
}

std::unique_ptr<CurlRequest> heartbeatRequest(const ActionSettings& s, const ActionTiming& t) {
    auto r = std::make_unique<CurlRequest>();
    common(*r, s.heartbeatUrl, "http,https", t.tryTimeout, s);
    curl_easy_setopt(r->easy(), CURLOPT_HTTPGET, 1L);
    return r;
}

std::unique_ptr<CurlRequest> mailRequest(const ActionSettings& s, const AlarmEvent& event, const ActionTiming& t) {
    auto r = std::make_unique<CurlRequest>();
    common(*r, s.mailServer, "smtp,smtps", t.mailTimeout, s);
    CURL* e = r->easy();
    const std::string host = event.host.empty() ? hostName() : event.host;
    const std::string from = s.mailFrom.empty() ? "velmon@" + host : s.mailFrom;
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    std::vector<std::string> rcpt;
    for (const std::string& to : s.mailTo) rcpt.push_back("<" + to + ">");
    r->setList(CURLOPT_MAIL_RCPT, rcpt);
    const bool password = !s.mailPassword.empty() || s.mailServer.find('@') != std::string::npos;
    // STARTTLS whenever the server offers it; a password never goes in the clear.
    curl_easy_setopt(e, CURLOPT_USE_SSL, password ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    if (!s.mailUser.empty()) curl_easy_setopt(e, CURLOPT_USERNAME, s.mailUser.c_str());
    if (!s.mailPassword.empty()) curl_easy_setopt(e, CURLOPT_PASSWORD, s.mailPassword.c_str());
    r->setUpload(mailMessage(event, {from, s.mailTo, mailDateNow(), messageId(host)}));
    return r;
}

Verdict httpVerdict(const CurlAnswer& a) {
    // An answer cut off after its status still says what the server did.
    const bool answered = a.code == CURLE_OK || (a.cutOff && a.status > 0);
    if (answered && a.status >= 200 && a.status < 300)
        return {Outcome::Delivered, httpStatus(a) + (a.cutOff ? " (its long answer was cut off)" : "")};
    if (answered || (a.status >= 400 && a.status < 600)) {
        const bool temporary = a.status >= 500 || a.status == 408 || a.status == 429;
        return {temporary ? Outcome::Again : Outcome::Refused, "answered " + httpStatus(a)};
    }
    return {Outcome::Again, a.error.empty() ? std::string(curl_easy_strerror(a.code)) : a.error};
}

Verdict mailVerdict(const CurlAnswer& a) {
    if (a.code == CURLE_OK) return {Outcome::Delivered, a.statusLine.empty() ? "sent" : a.statusLine};
    if (a.code == CURLE_USE_SSL_FAILED)
        return {Outcome::Refused, "the server offers no STARTTLS, and a password is never sent in the clear"};
    if (a.code == CURLE_LOGIN_DENIED) return {Outcome::Refused, "the server refused the login: " + reason(a, "code")};
    if (a.status >= 500) return {Outcome::Refused, "the server refused it: " + reason(a, "code")};
    if (a.status >= 400) return {Outcome::Again, "the server put it off: " + reason(a, "code")};
    return {Outcome::Again, a.error.empty() ? std::string(curl_easy_strerror(a.code)) : a.error};
}

}  // namespace velmon::actions
