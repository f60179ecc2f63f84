// The user's command: its environment, one run at a time per channel, its
// time limit, and what the log is told of its end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ActionEngine.h"
#include "PollLoop.h"
#include "TempFolder.h"

namespace velmon::actions {
namespace {

using namespace std::chrono_literals;

AlarmEvent event(AlarmEventKind kind, const std::string& channel) {
    AlarmEvent e;
    e.kind = kind;
    e.channel = channel;
    e.id = channel + "-id";
    e.valueText = "2600";
    e.thresholdText = "2800";
    e.unit = "RPM";
    e.host = "box";
    e.time = "2026-12-13T09:10:11+01:00";
    e.line = channel + " " + std::string(eventName(kind));
    return e;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CommandTest : ::testing::Test {
    test::TempFolder dir{"velmon-command"};
    PollLoop loop;
    std::vector<std::string> log;

    std::unique_ptr<ActionEngine> engine(std::vector<std::string> command, ActionTiming t = {}) {
        ActionSettings s;
        s.command = std::move(command);
        return std::make_unique<ActionEngine>(loop, s, [this](const std::string& l) { log.push_back(l); }, t);
    }
    void runUntilIdle(ActionEngine& e, std::chrono::milliseconds limit = 5000ms) {
        EXPECT_TRUE(loop.runUntil([&] { return !e.busy(); }, limit)) << "the command did not end in time";
    }
};

TEST_F(CommandTest, TheCommandIsToldTheEventInItsEnvironment) {
    const std::string out = (dir.root / "env").string();
    ::setenv("VELMON_VALUE", "from the parent", 1);
    auto e = engine({"sh", "-c", "env | grep ^VELMON_ | sort > \"$0\"", out});
    e->fire(event(AlarmEventKind::Critical, "CPU Temp"));
    runUntilIdle(*e);
    ::unsetenv("VELMON_VALUE");
    EXPECT_EQ(readAll(out),
              "VELMON_CHANNEL=CPU Temp\nVELMON_EVENT=critical\nVELMON_HOST=box\nVELMON_ID=CPU Temp-id\n"
              "VELMON_THRESHOLD=2800\nVELMON_TIME=2026-12-13T09:10:11+01:00\nVELMON_UNIT=RPM\nVELMON_VALUE=2600\n");
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0], "velmon: command \"sh\" for CPU Temp (critical): exit status 0");
}

TEST_F(CommandTest, ItsEndIsSaidWithItsStatusAndLastErrorLine) {
    const struct {
        std::vector<std::string> argv;
        const char* said;
    } cases[] = {
        {{"sh", "-c", "echo first >&2; printf 'last words\\n\\n' >&2; exit 3"}, "exit status 3; it said: last words"},
        {{"sh", "-c", "kill -9 $$"}, "ended by signal 9"},
        {{"no-such-program-velmon", "--x"}, "could not be started: No such file or directory"},
        {{"sleep", "5"}, "ran past 300 ms and was ended with SIGTERM; ended by signal 15"},
        {{"sh", "-c", "trap '' TERM; sleep 5"}, "ran past 300 ms and was ended with SIGKILL; ended by signal 9"},
    };
    ActionTiming t;
    t.commandLimit = 300ms;
    t.killGrace = 300ms;
    for (const auto& c : cases) {
        log.clear();
        auto e = engine(c.argv, t);
        e->fire(event(AlarmEventKind::Warning, "CPU Fan"));
        runUntilIdle(*e);
        ASSERT_EQ(log.size(), 1U) << c.said;
        EXPECT_NE(log[0].find(c.said), std::string::npos) << log[0];
        EXPECT_EQ(log[0].rfind("velmon: command \"" + c.argv.front() + "\" for CPU Fan (warning)", 0), 0U) << log[0];
    }
}

TEST_F(CommandTest, AMissingCommandIsSaidOnce) {
    auto e = engine({"/nowhere/alarm.sh"});
    e->fire(event(AlarmEventKind::Warning, "CPU Fan"));
    e->fire(event(AlarmEventKind::Normal, "CPU Fan"));
    e->fire(event(AlarmEventKind::Warning, "Chassis Fan"));
    runUntilIdle(*e);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_NE(log[0].find("\"alarm.sh\" for CPU Fan (warning) could not be started"), std::string::npos) << log[0];
}

TEST_F(CommandTest, OneChannelOneRunAtATimeAndTheLatestEventWins) {
    const std::string out = (dir.root / "runs").string();
    auto e = engine({"sh", "-c", "echo \"start $VELMON_CHANNEL $VELMON_EVENT\" >> \"$0\"; sleep 0.3; "
                                 "echo \"end $VELMON_CHANNEL $VELMON_EVENT\" >> \"$0\"",
                     out});
    e->fire(event(AlarmEventKind::Warning, "CPU Fan"));
    e->fire(event(AlarmEventKind::Normal, "CPU Fan"));        // waits
    e->fire(event(AlarmEventKind::Acknowledged, "CPU Fan"));  // takes its place
    e->fire(event(AlarmEventKind::Warning, "Chassis Fan"));   // another channel: at once
    runUntilIdle(*e);
    std::vector<std::string> lines;
    std::istringstream in(readAll(out));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const auto at = [&lines](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    ASSERT_EQ(lines.size(), 6U) << readAll(out);
    EXPECT_LT(at("start Chassis Fan warning"), at("end CPU Fan warning")) << "channels do not wait for each other";
    EXPECT_LT(at("end CPU Fan warning"), at("start CPU Fan acknowledged"));
    EXPECT_EQ(at("start CPU Fan normal"), static_cast<long>(lines.size())) << "gave way";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("its waiting normal event gives way to the newer "
                                                                     "acknowledged event") != std::string::npos; }),
              1);
}

TEST_F(CommandTest, ACommandLeavingAHelperBehindDoesNotHoldTheActions) {
    // The helper keeps the error pipe open; the command's own end is what counts.
    auto e = engine({"sh", "-c", "sleep 3 >&2 & echo started >&2"});
    const auto start = Steady::now();
    e->fire(event(AlarmEventKind::Warning, "CPU Fan"));
    runUntilIdle(*e);
    EXPECT_LT(Steady::now() - start, 1500ms);
    ASSERT_EQ(log.size(), 1U);
    EXPECT_NE(log[0].find("exit status 0; it said: started"), std::string::npos) << log[0];
}

}  // namespace
}  // namespace velmon::actions
