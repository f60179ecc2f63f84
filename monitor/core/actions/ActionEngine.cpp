/*
 * Wires the configured actions onto one hub over the action loop. One curl multi handle carries
 * every transfer, each of Command and OnCritical gets a command runner, and each of push and mail
 * gets a delivery queue whose send step starts a curl request and turns its answer into a verdict.
 * fire hands an event to every present runner and queue, and setWatching starts or stops a
 * self-rescheduling heartbeat timer. test bypasses the queues and gathers every action's answer
 * into one callback, and every line said passes through withoutSecrets first.
 */
#include "ActionEngine.h"

#include "CommandRunner.h"
#include "CurlMulti.h"
#include "DeliveryQueue.h"
#include "ExecLine.h"
#include "Requests.h"
#include "Secrets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace velmon::actions {
namespace {

// Where the program of a command line would be found, or empty.
std::string findProgram(const std::string& program) {
    const auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    // A program named with a slash is checked as given, and PATH is not searched.
    if (program.find('/') != std::string::npos) return runnable(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // The <= lets a trailing colon yield one last empty entry, which stands for the current
    // directory: with PATH "/usr/bin:" the candidates are "/usr/bin/prog", then "./prog".
    while (from <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, colon - from);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (runnable(candidate)) return candidate;
        from = colon + 1;
    }
    return {};
}

}  // namespace

ActionEngine::ActionEngine(ActionLoop& loop, ActionSettings settings, Say say, ActionTiming timing)
    : settings_(std::move(settings)), secrets_(settings_.secrets()), say_(std::move(say)), timing_(timing),
      hub_(loop) {
    // Runners get this rather than say_ itself, so their lines also lose every secret before they
    // reach the log.
    const Say sayClean = [this](const std::string& line) { this->say(line); };
    curl_ = std::make_unique<CurlMulti>(hub_);
    if (!settings_.command.empty())
        command_ = std::make_unique<CommandRunner>(hub_, "command", settings_.command, timing_, sayClean);
    if (!settings_.onCritical.empty())
        onCritical_ = std::make_unique<CommandRunner>(hub_, "OnCritical command", settings_.onCritical, timing_, sayClean);
    if (!settings_.pushUrl.empty()) {
        push_ = std::make_unique<DeliveryQueue>(
            hub_, "the push to " + shownUrl(settings_.pushUrl),
            [this](const AlarmEvent& e, DeliveryQueue::Answered answered) {
                curl_->start(pushRequest(settings_, e, timing_),
                             [answered](const CurlAnswer& a) { answered(httpVerdict(a)); });
            },
            timing_, sayClean);
    }
    if (settings_.mailOn()) {
        mail_ = std::make_unique<DeliveryQueue>(
            hub_, "mail through " + shownUrl(settings_.mailServer),
            [this](const AlarmEvent& e, DeliveryQueue::Answered answered) {
                curl_->start(mailRequest(settings_, e, timing_),
                             [answered](const CurlAnswer& a) { answered(mailVerdict(a)); });
            },
            timing_, sayClean);
    }
}

ActionEngine::~ActionEngine() {
    // The pending heartbeat goes first, since its callback starts a request on curl_, which is
    // reset below.
    hub_.cancel(beat_);
    // The queues and runners first: they hold deadlines and watches of the hub.
    push_.reset();
    mail_.reset();
    command_.reset();
    onCritical_.reset();
    // curl_ goes last because the queues' send steps and the heartbeat start their transfers on
    // it.
    curl_.reset();
}

void ActionEngine::say(const std::string& line) const {
    if (say_) say_(withoutSecrets(line, secrets_));
}

void ActionEngine::fire(const AlarmEvent& event) {
    if (command_) command_->run(event);
    // A critical event runs both Command and OnCritical.
    if (onCritical_ && event.kind == AlarmEventKind::Critical) onCritical_->run(event);
    if (push_) push_->add(event);
    if (mail_) mail_->add(event);
}

std::chrono::milliseconds ActionEngine::heartbeatInterval() const {
    // A 5 s setting against a floor of 10000 ms gives 10000 ms, and a 300 s setting gives 300000
    // ms.
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(settings_.heartbeatInterval),
                    timing_.heartbeatFloor);
}

void ActionEngine::setWatching(bool watching) {
    // A repeated call with the same value changes nothing, so a running heartbeat keeps its phase.
    if (watching == watching_) return;
    watching_ = watching;
    hub_.cancel(beat_);
    // A 0 ms wait fetches the first heartbeat at the next turn of the loop. Stopping only cancels
    // the timer, and a request already on its way still answers.
    if (watching_ && !settings_.heartbeatUrl.empty()) scheduleBeat(std::chrono::milliseconds(0));
}

void ActionEngine::scheduleBeat(std::chrono::milliseconds wait) {
    beat_ = hub_.after(wait, [this] {
        beat_ = 0;
        // The next one keeps the cadence, whatever this one's answer takes.
        scheduleBeat(heartbeatInterval());
        beat();
    });
}

void ActionEngine::beat() {
    if (beating_) return;  // the last one has not answered yet: no pile of them
    beating_ = true;
    curl_->start(heartbeatRequest(settings_, timing_), [this](const CurlAnswer& a) {
        beating_ = false;
        const Verdict v = httpVerdict(a);
        const std::string what = "velmon: the heartbeat to " + shownUrl(settings_.heartbeatUrl);
        // Only changes of state are said, the first failure and then the first success after it,
        // so a failing endpoint logs one line rather than one per interval.
        if (v.outcome == Outcome::Delivered) {
            if (beatFailing_) say(what + " works again (" + v.text + ")");
            beatFailing_ = false;
        } else if (!beatFailing_) {
            say(what + " failed: " + v.text + "; it is tried again at each interval and said again when it works");
            beatFailing_ = true;
        }
    });
}

bool ActionEngine::busy() const {
    // curl_ is made in the constructor, so it is asked without a check.
    return (command_ && command_->busy()) || (onCritical_ && onCritical_->busy()) || (push_ && push_->busy()) ||
           (mail_ && mail_->busy()) || curl_->busy();
}

void ActionEngine::test(const AlarmEvent& event, Answers answered) {
    // Held by every answer callback through a shared pointer, it lives until the last of them has
    // filled its slot.
    struct Gathering {
        std::vector<ActionAnswer> answers;
        std::size_t open = 0;
        Answers done;
    };
    auto g = std::make_shared<Gathering>();
    g->done = std::move(answered);
    const auto slot = [g](std::string action) {
        g->answers.push_back({std::move(action), false, "no answer yet"});
        ++g->open;
        return g->answers.size() - 1;
    };
    const auto fill = [g, this](std::size_t i, bool ok, std::string text) {
        g->answers[i].ok = ok;
        g->answers[i].text = withoutSecrets(std::move(text), secrets_);
        // The last open slot calls done once with every answer, in the order the slots were made.
        if (--g->open == 0 && g->done) g->done(g->answers);
    };
    // Every slot first, so that an answer that comes at once cannot end the gathering early.
    std::size_t command = 0, critical = 0, push = 0, mail = 0, heart = 0;
    if (command_) command = slot("Command");
    if (onCritical_) critical = slot("OnCritical");
    if (push_) push = slot("Push");
    if (mail_) mail = slot("Mail");
    if (!settings_.heartbeatUrl.empty()) heart = slot("Heartbeat");
    // With nothing configured, done is called at once with an empty list.
    if (g->open == 0) {
        if (g->done) g->done({});
        return;
    }
    ++g->open;  // held until every action is on its way
    if (command_) command_->run(event, [fill, command](const CommandResult& r) { fill(command, r.ok, r.text); });
    if (onCritical_) {
        // The runner exists only when the setting is not empty, so front() is its program.
        const std::string found = findProgram(settings_.onCritical.front());
        fill(critical, !found.empty(),
             found.empty() ? "\"" + programName(settings_.onCritical) + "\" is not found or cannot be run"
                           : "not run by a test; its program is there: " + found);
    }
    const auto http = [fill](std::size_t i) {
        return [fill, i](const CurlAnswer& a) {
            const Verdict v = httpVerdict(a);
            fill(i, v.outcome == Outcome::Delivered, v.text);
        };
    };
    if (push_) curl_->start(pushRequest(settings_, event, timing_), http(push));
    if (mail_)
        curl_->start(mailRequest(settings_, event, timing_), [fill, mail](const CurlAnswer& a) {
            const Verdict v = mailVerdict(a);
            fill(mail, v.outcome == Outcome::Delivered, v.text);
        });
    if (!settings_.heartbeatUrl.empty()) curl_->start(heartbeatRequest(settings_, timing_), http(heart));
    // This releases the hold. If every answer has already come synchronously, done runs here.
    if (--g->open == 0 && g->done) g->done(g->answers);
}

}  // namespace velmon::actions
