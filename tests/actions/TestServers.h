// The loopback servers of servers.py, started once for a test program and
// ended with it: HTTP, HTTPS (a CA made for the run), and SMTP with STARTTLS
// and a login, implicit TLS, and none. What they received is read back from
// the files they keep.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velmon::test {

struct HttpRecord {
    std::string server;  // "http" or "https"
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct MailRecord {
    std::string server;  // "smtp", "smtps", "plain"
    std::string from;
    std::vector<std::string> to;
    bool tls = false;
    std::string login;  // "-" without one
    std::string message;
};

class TestServers {
public:
    // Starts them (once); fails the test when they cannot start.
    static TestServers& get();

    [[nodiscard]] int port(const std::string& name) const;
    [[nodiscard]] const std::string& caFile() const { return ca_; }
    [[nodiscard]] std::string url(const std::string& server, const std::string& path) const {
        return server + "://127.0.0.1:" + std::to_string(port(server)) + path;
    }
    // What came in so far, in the order it came; of the paths starting with prefix.
    [[nodiscard]] std::vector<HttpRecord> http(const std::string& prefix) const;
    // Mails to a recipient.
    [[nodiscard]] std::vector<MailRecord> mails(const std::string& to) const;

    ~TestServers();

private:
    TestServers() = default;
    bool start();

    int pid_ = -1;
    int input_ = -1;
    std::string dir_;
    std::string ca_;
    std::map<std::string, int> ports_;
};

}  // namespace velmon::test
