#include "TestServers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace velmon::test {
namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".txt") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TestServers& TestServers::get() {
    static std::unique_ptr<TestServers> servers;
    if (!servers) {
        servers.reset(new TestServers);
        // The loopback is reached directly, whatever proxy the machine names.
        for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(v);
        if (!servers->start()) ADD_FAILURE() << "the test servers did not start";
    }
    return *servers;
}

bool TestServers::start() {
    char pattern[] = "/tmp/velmon-servers-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return false;
    dir_ = pattern;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    std::string python = ACTIONS_PYTHON, script = ACTIONS_SERVERS;
    char* argv[] = {python.data(), script.data(), dir_.data(), nullptr};
    const int error = ::posix_spawn(&pid_, argv[0], &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    if (error != 0) {
        ::close(out[0]);
        return false;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
        char buf[512];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        const std::size_t eq = w.find('=');
        if (eq == std::string::npos) continue;
        if (w.substr(0, eq) == "ca") ca_ = w.substr(eq + 1);
        else ports_[w.substr(0, eq)] = std::atoi(w.c_str() + eq + 1);
    }
    return ports_.size() == 5 && !ca_.empty();
}

TestServers::~TestServers() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

int TestServers::port(const std::string& name) const {
    const auto found = ports_.find(name);
    return found == ports_.end() ? 0 : found->second;
}

std::vector<HttpRecord> TestServers::http(const std::string& prefix) const {
    std::vector<HttpRecord> out;
    for (const auto& file : filesIn(std::filesystem::path(dir_) / "http")) {
        const std::string text = readFile(file);
        const std::size_t blank = text.find("\n\n");
        std::istringstream head(text.substr(0, blank));
        HttpRecord r;
        head >> r.server >> r.method >> r.path;
        if (r.path.rfind(prefix, 0) != 0) continue;
        std::string line;
        std::getline(head, line);
        while (std::getline(head, line)) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) r.headers[lower(line.substr(0, colon))] = line.substr(colon + 2);
        }
        r.body = blank == std::string::npos ? std::string() : text.substr(blank + 2);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<MailRecord> TestServers::mails(const std::string& to) const {
    std::vector<MailRecord> out;
    for (const auto& file : filesIn(std::filesystem::path(dir_) / "mail")) {
        const std::string text = readFile(file);
        const std::size_t blank = text.find("\n\n");
        std::istringstream head(text.substr(0, blank));
        MailRecord m;
        std::getline(head, m.server);
        for (std::string line; std::getline(head, line);) {
            if (line.rfind("FROM ", 0) == 0) m.from = line.substr(5);
            else if (line.rfind("TO ", 0) == 0) m.to.push_back(line.substr(3));
            else if (line.rfind("TLS ", 0) == 0) m.tls = line.substr(4) == "yes";
            else if (line.rfind("LOGIN ", 0) == 0) m.login = line.substr(6);
        }
        m.message = blank == std::string::npos ? std::string() : text.substr(blank + 2);
        if (std::find(m.to.begin(), m.to.end(), to) != m.to.end()) out.push_back(std::move(m));
    }
    return out;
}

}  // namespace velmon::test
