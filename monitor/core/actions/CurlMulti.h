// libcurl's multi interface on the actions' loop: curl says which sockets to
// watch and when to call it again, the loop says which socket is ready, and
// nothing ever waits. Each transfer ends in one call of its done, made
// outside of curl's own calls, so done may start the next transfer.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoopHub.h"

namespace velmon::actions {

// What a server answered, or why it did not.
struct CurlAnswer {
    CURLcode code = CURLE_OK;
    long status = 0;         // HTTP status or the last SMTP reply code; 0: no answer
    std::string statusLine;  // "HTTP/1.1 200 OK", or the SMTP server's last reply line
    std::string error;       // curl's words for a failure
    bool cutOff = false;     // the answer was longer than kept, and its rest not read
};

// One request, its options set by the caller on easy(); what it points at
// (headers, recipients, the mail's text) lives as long as the request.
class CurlRequest {
public:
    CurlRequest();
    ~CurlRequest();
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    [[nodiscard]] CURL* easy() const { return easy_; }
    // Keeps a list (headers, recipients) and sets it as option.
    void setList(CURLoption option, const std::vector<std::string>& items);
    // The text a mail sends, read by curl as it goes.
    void setUpload(std::string text);

    // The answer's bytes kept at most; past answerLimit the transfer stops.
    static constexpr std::size_t kAnswerLimit = 64 * 1024;

private:
    friend class CurlMulti;
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onRead(char* data, std::size_t size, std::size_t count, void* self);
    static int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* self);

    CURL* easy_;
    std::vector<curl_slist*> lists_;
    std::string upload_;
    std::size_t uploaded_ = 0;
    std::size_t received_ = 0;
    bool cutOff_ = false;
    std::string statusLine_;
    std::vector<std::string> lastLines_;  // the server's last few reply lines
    char error_[CURL_ERROR_SIZE] = {};
};

class CurlMulti {
public:
    using Done = std::function<void(const CurlAnswer&)>;

    explicit CurlMulti(LoopHub& hub);
    // Requests still running end without their done.
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    void start(std::unique_ptr<CurlRequest> request, Done done);
    [[nodiscard]] bool busy() const { return !running_.empty(); }

private:
    static int onSocket(CURL*, curl_socket_t fd, int what, void* self, void*);
    static int onTimer(CURLM*, long ms, void* self);
    void act(curl_socket_t fd, int events);
    void collect();

    LoopHub& hub_;
    CURLM* multi_;
    Deadlines::Id timer_ = 0;
    struct Running {
        std::unique_ptr<CurlRequest> request;
        Done done;
    };
    std::vector<Running> running_;
};

}  // namespace velmon::actions
