/*
 * Wraps one curl easy handle per request and drives them all through one multi handle on the loop
 * hub. CurlRequest points curl's write, read and debug callbacks at itself, counting received
 * bytes against a cap and keeping the server's incoming header lines. CurlMulti gives curl socket
 * and timer callbacks, so curl asks the hub to watch sockets and set a deadline. Each ready socket
 * or fired deadline calls act, which runs curl_multi_socket_action and then collect. collect turns
 * each finished transfer into a CurlAnswer, removes it from running_, and calls its done after all
 * of curl's messages are read.
 */
#include "CurlMulti.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace velmon::actions {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    // call_once makes the global initialisation happen once for all requests and multis, from any
    // thread.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string firstLine(const char* data, std::size_t size) {
    // At most 300 bytes, cut at the first CR or LF: "HTTP/1.1 200 OK\r\n" gives "HTTP/1.1 200 OK".
    std::string line(data, std::min<std::size_t>(size, 300));
    const std::size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    return line;
}

}  // namespace

CurlRequest::CurlRequest() {
    initialiseOnce();
    easy_ = curl_easy_init();
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // curl writes its failure text into error_, which collect prefers to the generic text of the
    // code.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::onData);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // The server's reply lines (the status line, an SMTP server's words);
    // only what comes in is looked at, never what is sent.
    curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &CurlRequest::onDebug);
    curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    // curl calls the debug function only when verbose is on.
    curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
}

CurlRequest::~CurlRequest() {
    curl_easy_cleanup(easy_);
    for (curl_slist* l : lists_) curl_slist_free_all(l);
}

void CurlRequest::setList(CURLoption option, const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const std::string& item : items) list = curl_slist_append(list, item.c_str());
    // The list is kept until the destructor frees it, because curl reads it during the transfer.
    lists_.push_back(list);
    curl_easy_setopt(easy_, option, list);
}

void CurlRequest::setUpload(std::string text) {
    upload_ = std::move(text);
    uploaded_ = 0;
    curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &CurlRequest::onRead);
    curl_easy_setopt(easy_, CURLOPT_READDATA, this);
    curl_easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
}

std::size_t CurlRequest::onData(char*, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<CurlRequest*>(self);
    const std::size_t n = size * count;
    // The bytes are counted, not kept. Example: a 70000-byte body stops at the chunk that crosses
    // 65536, with cutOff_ set.
    r->received_ += n;
    if (r->received_ > kAnswerLimit) {
        r->cutOff_ = true;
        return 0;  // stops the transfer: no answer needs more
    }
    return n;
}

std::size_t CurlRequest::onRead(char* data, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<CurlRequest*>(self);
    // Gives what is left, up to curl's buffer; 0 once all is sent, which ends the upload.
    const std::size_t n = std::min(size * count, r->upload_.size() - r->uploaded_);
    std::memcpy(data, r->upload_.data() + r->uploaded_, n);
    r->uploaded_ += n;
    return n;
}

int CurlRequest::onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
    if (type != CURLINFO_HEADER_IN || size == 0) return 0;
    auto* r = static_cast<CurlRequest*>(self);
    std::string line = firstLine(data, size);
    if (line.empty()) return 0;
    // A later HTTP line replaces an earlier one, so after an interim reply the last status line
    // stays.
    if (line.rfind("HTTP/", 0) == 0) r->statusLine_ = line;
    // Only the last 8 lines are kept, oldest dropped first.
    if (r->lastLines_.size() == 8) r->lastLines_.erase(r->lastLines_.begin());
    r->lastLines_.push_back(std::move(line));
    return 0;
}

CurlMulti::CurlMulti(LoopHub& hub) : hub_(hub) {
    initialiseOnce();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti() {
    // Each handle leaves the multi before clear frees its request; no done is called.
    for (Running& r : running_) curl_multi_remove_handle(multi_, r.request->easy());
    running_.clear();
    curl_multi_cleanup(multi_);
    hub_.cancel(timer_);
}

void CurlMulti::start(std::unique_ptr<CurlRequest> request, Done done) {
    CURL* easy = request->easy();
    running_.push_back({std::move(request), std::move(done)});
    // On failure the request is taken back out, and done is called at once with CURLE_FAILED_INIT
    // and the multi's error text.
    if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
        Running r = std::move(running_.back());
        running_.pop_back();
        CurlAnswer a;
        a.code = CURLE_FAILED_INIT;
        a.error = curl_multi_strerror(added);
        if (r.done) r.done(a);
    }
}

int CurlMulti::onSocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
    auto* m = static_cast<CurlMulti*>(self);
    if (what == CURL_POLL_REMOVE) {
        m->hub_.unwatch(fd);
        return 0;
    }
    // watch is called again whenever curl changes what it waits for on fd; readiness maps to
    // curl's CSELECT flags.
    m->hub_.watch(fd, (what & CURL_POLL_IN) != 0, (what & CURL_POLL_OUT) != 0, [m, fd](bool readable, bool writable) {
        m->act(fd, (readable ? CURL_CSELECT_IN : 0) | (writable ? CURL_CSELECT_OUT : 0));
    });
    return 0;
}

int CurlMulti::onTimer(CURLM*, long ms, void* self) {
    auto* m = static_cast<CurlMulti*>(self);
    // A negative ms from curl means no timer: the old deadline is cancelled and none is set.
    m->hub_.cancel(m->timer_);
    // Never from inside curl's call: the loop's next turn at the earliest.
    if (ms >= 0)
        m->timer_ = m->hub_.after(std::chrono::milliseconds(ms), [m] {
            m->timer_ = 0;
            m->act(CURL_SOCKET_TIMEOUT, 0);
        });
    return 0;
}

void CurlMulti::act(curl_socket_t fd, int events) {
    int still = 0;
    curl_multi_socket_action(multi_, fd, events, &still);
    collect();
}

void CurlMulti::collect() {
    std::vector<std::pair<Running, CurlAnswer>> ended;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        const auto it = std::find_if(running_.begin(), running_.end(),
                                     [easy](const Running& r) { return r.request->easy() == easy; });
        // A handle not found in running_ is skipped.
        if (it == running_.end()) continue;
        CurlRequest& req = *it->request;
        CurlAnswer a;
        a.code = code;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &a.status);
        a.statusLine = req.statusLine_;
        // An SMTP server's reply of that code, not the "221 Bye" of the QUIT after it.
        if (a.statusLine.empty() && !req.lastLines_.empty()) {
            a.statusLine = req.lastLines_.back();
            // Example: status 250 with last lines "250 OK" and "221 Bye" gives "250 OK".
            const std::string reply = std::to_string(a.status);
            for (auto l = req.lastLines_.rbegin(); l != req.lastLines_.rend(); ++l)
                if (l->rfind(reply, 0) == 0) {
                    a.statusLine = *l;
                    break;
                }
        }
        a.cutOff = req.cutOff_;
        if (code != CURLE_OK) a.error = req.error_[0] != '\0' ? std::string(req.error_) : curl_easy_strerror(code);
        // The handle leaves the multi before the request that owns it is moved out and freed.
        curl_multi_remove_handle(multi_, easy);
        ended.emplace_back(std::move(*it), std::move(a));
        running_.erase(it);
    }
    // done is called only after the message loop and running_ are done with, so a done that starts
    // a new transfer disturbs neither.
    for (auto& [r, a] : ended)
        if (r.done) r.done(a);
}

}  // namespace velmon::actions
