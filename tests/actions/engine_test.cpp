// The actions against real servers on the loopback, on a real loop: what
// arrives, in which order, and what the log is told (once, and without a
// secret).
#include <gtest/gtest.h>

#include <algorithm>

#include "ActionEngine.h"
#include "PollLoop.h"
#include "TestServers.h"

namespace velmon::actions {
namespace {

using namespace std::chrono_literals;
using test::TestServers;

AlarmEvent event(AlarmEventKind kind, const std::string& channel = "CPU Fan", const std::string& value = "2600") {
    AlarmEvent e;
    e.kind = kind;
    e.channel = channel;
    e.id = channel == "CPU Fan" ? "CPUFan" : channel;
    e.valueText = value;
    e.unit = "RPM";
    e.thresholdText = "2800";
    e.host = "box";
    e.time = "2026-12-13T09:10:11+01:00";
    e.line = channel + " " + std::string(eventName(kind)) + " at " + value + " RPM";
    return e;
}

// Short waits, so that retries and timeouts take a test a second, not minutes.
ActionTiming quick() {
    ActionTiming t;
    t.tryTimeout = 1500ms;
    t.mailTimeout = 5000ms;
    t.firstRetry = 100ms;
    t.longestRetry = 400ms;
    t.retryWindow = 1500ms;
    t.heartbeatFloor = 0ms;
    return t;
}

struct EngineTest : ::testing::Test {
    TestServers& servers = TestServers::get();
    PollLoop loop;
    std::vector<std::string> log;
    ActionEngine::Say say = [this](const std::string& line) { log.push_back(line); };

    void runUntilIdle(ActionEngine& engine, std::chrono::milliseconds limit = 8000ms) {
        EXPECT_TRUE(loop.runUntil([&] { return !engine.busy(); }, limit)) << "the actions did not end in time";
    }
    std::size_t said(const std::string& piece) const {
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
    }
    void expectNoSecretLogged(const std::vector<std::string>& secrets) const {
        for (const std::string& line : log)
            for (const std::string& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
    }
};

TEST_F(EngineTest, APushPostsTheLineWithTitlePriorityTagsAndToken) {
    ActionSettings s;
    for (const std::string server : {"http", "https"}) {
        s.pushUrl = servers.url(server, "/push-" + server + "/velmon");
        s.pushToken = "tk_" + server + "_secret";
        s.caFile = servers.caFile();
        ActionEngine engine(loop, s, say, quick());
        engine.fire(event(AlarmEventKind::Warning));
        engine.fire(event(AlarmEventKind::Normal));
        runUntilIdle(engine);
        const auto got = servers.http("/push-" + server);
        ASSERT_EQ(got.size(), 2U) << server;
        EXPECT_EQ(got[0].server, server);
        EXPECT_EQ(got[0].method, "POST");
        EXPECT_EQ(got[0].body, "CPU Fan warning at 2600 RPM");
        EXPECT_EQ(got[0].headers.at("title"), "box: CPU Fan in warning");
        EXPECT_EQ(got[0].headers.at("priority"), "high");
        EXPECT_EQ(got[0].headers.at("tags"), "warning,velmon");
        EXPECT_EQ(got[0].headers.at("authorization"), "Bearer " + s.pushToken);
        EXPECT_EQ(got[1].body, "CPU Fan normal at 2600 RPM");
        EXPECT_EQ(got[1].headers.at("priority"), "default");
    }
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(EngineTest, RetriesKeepTheOrderAndAFailureIsSaidOnce) {
    // The server is busy for the first three tries: the first message waits,
    // the others wait behind it, and all arrive in the order of their events.
    ActionSettings s;
    s.pushUrl = servers.url("http", "/fail/3/order");
    ActionEngine engine(loop, s, say, quick());
    engine.fire(event(AlarmEventKind::Warning, "CPU Fan"));
    engine.fire(event(AlarmEventKind::Acknowledged, "CPU Fan"));
    engine.fire(event(AlarmEventKind::Warning, "Chassis Fan"));
    runUntilIdle(engine);
    const auto got = servers.http("/fail/3/order");
    ASSERT_EQ(got.size(), 6U);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].body, "CPU Fan warning at 2600 RPM") << i;
    EXPECT_EQ(got[4].body, "CPU Fan acknowledged at 2600 RPM");
    EXPECT_EQ(got[5].body, "Chassis Fan warning at 2600 RPM");
    ASSERT_EQ(log.size(), 2U);
    EXPECT_NE(log[0].find("the push to http://127.0.0.1:" + std::to_string(servers.port("http")) + "/… failed: answered HTTP 503"),
              std::string::npos) << log[0];
    EXPECT_NE(log[1].find("works again (HTTP 200 OK)"), std::string::npos) << log[1];
}

TEST_F(EngineTest, BadPlacesAreSaidOnceAndNeverHoldTheLoop) {
    const struct {
        std::string url;
        const char* said;
        std::size_t delivered;  // of two messages
    } cases[] = {
        {"http://127.0.0.1:1/closed", "failed: ", 0},                  // nothing listens
        {servers.url("http", "/hang/x"), "failed: ", 0},               // no answer within the try's time
        {servers.url("http", "/refuse/x"), "answered HTTP 401", 0},    // refused: not tried again
        {servers.url("http", "/big/x"), "", 2},                        // 10 MB: taken as answered, cut off
        {"https://127.0.0.1:" + std::to_string(servers.port("https")) + "/untrusted", "failed: ", 0},
    };
    for (const auto& c : cases) {
        log.clear();
        ActionSettings s;
        s.pushUrl = c.url;  // no CA given: the test's own is not trusted
        ActionTiming t = quick();
        t.tryTimeout = 500ms;
        t.retryWindow = 600ms;
        ActionEngine engine(loop, s, say, t);
        const auto start = Steady::now();
        engine.fire(event(AlarmEventKind::Warning));
        engine.fire(event(AlarmEventKind::Normal));
        EXPECT_LT(Steady::now() - start, 100ms) << c.url << ": firing waited";
        loop.runUntil([&] { return !engine.busy(); }, 8000ms);
        EXPECT_FALSE(engine.busy()) << c.url;
        if (c.delivered == 2) {
            EXPECT_TRUE(log.empty()) << c.url << ": " << log.front();
        } else {
            EXPECT_EQ(said(c.said), 1U) << c.url;
            EXPECT_EQ(said("not delivered"), c.delivered == 0 ? 1U : 0U) << c.url;
            EXPECT_LE(log.size(), 2U) << c.url;
        }
    }
}

TEST_F(EngineTest, CredentialsInAUrlWorkAndAreNeverSaid) {
    ActionSettings s;
    s.pushUrl = "http://bob:hunter2-pass@127.0.0.1:" + std::to_string(servers.port("http")) + "/fail/1/creds";
    s.pushToken = "tk_never_shown";
    ActionEngine engine(loop, s, say, quick());
    engine.fire(event(AlarmEventKind::Warning));
    runUntilIdle(engine);
    const auto got = servers.http("/fail/1/creds");
    ASSERT_EQ(got.size(), 2U);
    // curl sends the URL's credentials as Basic; the token goes as Bearer and wins the header.
    EXPECT_EQ(got[1].headers.at("authorization"), "Bearer tk_never_shown");
    ASSERT_EQ(log.size(), 2U);
    expectNoSecretLogged({"bob", "hunter2-pass", "tk_never_shown"});

    s.pushToken.clear();
    ActionEngine plain(loop, s, say, quick());
    plain.fire(event(AlarmEventKind::Normal));
    runUntilIdle(plain);
    EXPECT_EQ(servers.http("/fail/1/creds").back().headers.at("authorization"), "Basic Ym9iOmh1bnRlcjItcGFzcw==");
}

TEST_F(EngineTest, AMailGoesThroughStarttlsWithALogin) {
    ActionSettings s;
    s.mailTo = {"me@example.org", "you@example.org"};
    s.mailServer = "smtp://127.0.0.1:" + std::to_string(servers.port("smtp"));
    s.mailFrom = "velmon@box.example.org";
    s.mailUser = "velmon";
    s.mailPassword = "s3cret-pass";
    s.caFile = servers.caFile();
    ActionEngine engine(loop, s, say, quick());
    engine.fire(event(AlarmEventKind::Warning));
    runUntilIdle(engine);
    const auto got = servers.mails("you@example.org");
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].server, "smtp");
    EXPECT_TRUE(got[0].tls) << "STARTTLS, as the server offers it";
    EXPECT_EQ(got[0].login, "velmon");
    EXPECT_EQ(got[0].from, "velmon@box.example.org");
    EXPECT_EQ(got[0].to, (std::vector<std::string>{"me@example.org", "you@example.org"}));
    EXPECT_NE(got[0].message.find("Subject: Velmon on box: CPU Fan 2600 RPM (warning)\r\n"), std::string::npos);
    EXPECT_NE(got[0].message.find("\r\n\r\nCPU Fan warning at 2600 RPM\r\n"), std::string::npos);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(EngineTest, MailOverImplicitTlsAndTheServersRefusalsAreSaidOnce) {
    ActionSettings s;
    s.mailTo = {"smtps@example.org"};
    s.mailServer = "smtps://127.0.0.1:" + std::to_string(servers.port("smtps"));
    s.caFile = servers.caFile();
    {
        ActionEngine engine(loop, s, say, quick());
        engine.fire(event(AlarmEventKind::Critical));
        runUntilIdle(engine);
    }
    const auto got = servers.mails("smtps@example.org");
    ASSERT_EQ(got.size(), 1U);
    EXPECT_TRUE(got[0].tls);
    EXPECT_EQ(got[0].from, "velmon@box");
    EXPECT_TRUE(log.empty()) << log.front();

    // A recipient the server refuses: said once for both events, not tried again.
    s.mailTo = {"refused@example.org"};
    {
        ActionEngine engine(loop, s, say, quick());
        engine.fire(event(AlarmEventKind::Warning));
        engine.fire(event(AlarmEventKind::Normal));
        runUntilIdle(engine);
    }
    ASSERT_EQ(log.size(), 2U);
    EXPECT_NE(log[0].find("mail through smtps://127.0.0.1:" + std::to_string(servers.port("smtps")) +
                          " failed: the server refused it: answered 550"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("still fails; 2 messages were not delivered"), std::string::npos) << log[1];

    // A server without TLS never sees the password.
    log.clear();
    s.mailTo = {"plain@example.org"};
    s.mailServer = "smtp://127.0.0.1:" + std::to_string(servers.port("plain"));
    s.mailUser = "velmon";
    s.mailPassword = "s3cret-pass";
    {
        ActionEngine engine(loop, s, say, quick());
        engine.fire(event(AlarmEventKind::Warning));
        runUntilIdle(engine);
    }
    EXPECT_TRUE(servers.mails("plain@example.org").empty());
    ASSERT_EQ(log.size(), 2U);
    EXPECT_NE(log[0].find("never sent in the clear"), std::string::npos) << log[0];
    expectNoSecretLogged({"s3cret-pass"});
}

TEST_F(EngineTest, TheHeartbeatKeepsItsCadenceOnlyWhileWatching) {
    ActionSettings s;
    s.heartbeatUrl = servers.url("http", "/beat/cadence");
    s.heartbeatInterval = std::chrono::seconds(0);
    ActionTiming t = quick();
    t.heartbeatFloor = 200ms;  // the test's own floor; the program's is 10 s
    ActionEngine engine(loop, s, say, t);
    EXPECT_EQ(engine.heartbeatInterval(), 200ms);
    loop.runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(servers.http("/beat/cadence").empty()) << "not watching yet";
    engine.setWatching(true);
    loop.runUntil([] { return false; }, 700ms);  // at once, then at 200, 400, 600 ms
    const std::size_t beats = servers.http("/beat/cadence").size();
    EXPECT_GE(beats, 3U);
    EXPECT_LE(beats, 5U);
    engine.setWatching(false);
    runUntilIdle(engine);
    const std::size_t atOff = servers.http("/beat/cadence").size();
    loop.runUntil([] { return false; }, 500ms);
    EXPECT_EQ(servers.http("/beat/cadence").size(), atOff) << "Off: no heartbeat";
    for (const auto& r : servers.http("/beat/cadence")) EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(log.empty());

    // One that fails is said once, and once when it works again.
    ActionSettings failing = s;
    failing.heartbeatUrl = servers.url("http", "/fail/2/beat");
    ActionEngine second(loop, failing, say, t);
    second.setWatching(true);
    loop.runUntil([&] { return servers.http("/fail/2/beat").size() >= 4; }, 3000ms);
    EXPECT_EQ(said("the heartbeat to http://127.0.0.1"), 2U);
    EXPECT_EQ(said("works again"), 1U);
}

TEST_F(EngineTest, ATestSaysWhatEachActionAnswered) {
    ActionSettings s;
    s.pushUrl = servers.url("https", "/test/push");
    s.caFile = servers.caFile();
    s.mailTo = {"test@example.org"};
    s.mailServer = "smtp://127.0.0.1:" + std::to_string(servers.port("smtp"));
    s.heartbeatUrl = servers.url("http", "/refuse/beat");
    s.command = {"sh", "-c", "test \"$VELMON_EVENT\" = test && echo fine >&2"};
    s.onCritical = {"no-such-program-velmon"};
    ActionEngine engine(loop, s, say, quick());
    std::vector<ActionAnswer> answers;
    bool done = false;
    engine.test(testEvent("box", "2026-12-13T09:10:11+01:00"), [&](const std::vector<ActionAnswer>& a) {
        answers = a;
        done = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return done; }, 8000ms));
    std::map<std::string, ActionAnswer> by;
    for (const ActionAnswer& a : answers) by[a.action] = a;
    ASSERT_EQ(by.size(), 5U);
    EXPECT_TRUE(by["Push"].ok);
    EXPECT_EQ(by["Push"].text, "HTTP 200 OK");
    EXPECT_TRUE(by["Mail"].ok);
    EXPECT_NE(by["Mail"].text.find("250 2.0.0 Ok: queued"), std::string::npos) << by["Mail"].text;
    EXPECT_FALSE(by["Heartbeat"].ok);
    EXPECT_EQ(by["Heartbeat"].text, "answered HTTP 401 Unauthorized");
    EXPECT_TRUE(by["Command"].ok);
    EXPECT_EQ(by["Command"].text, "exit status 0; it said: fine");
    EXPECT_FALSE(by["OnCritical"].ok);
    EXPECT_NE(by["OnCritical"].text.find("not found"), std::string::npos);
    EXPECT_EQ(servers.mails("test@example.org").size(), 1U);
}

}  // namespace
}  // namespace velmon::actions
