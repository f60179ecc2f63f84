// The requests the actions send, built on libcurl's options, and what an
// answer means for them.
#pragma once

#include <memory>
#include <string>

#include "ActionSettings.h"
#include "AlarmEvent.h"
#include "CurlMulti.h"
#include "LoopHub.h"

namespace velmon::actions {

std::unique_ptr<CurlRequest> pushRequest(const ActionSettings& s, const AlarmEvent& event, const ActionTiming& t);
std::unique_ptr<CurlRequest> heartbeatRequest(const ActionSettings& s, const ActionTiming& t);
std::unique_ptr<CurlRequest> mailRequest(const ActionSettings& s, const AlarmEvent& event, const ActionTiming& t);

enum class Outcome {
    Delivered,  // the server took it
    Again,      // worth another try later (no answer, busy, a temporary refusal)
    Refused,    // the server refused it for good (a wrong token, an unknown recipient)
};

struct Verdict {
    Outcome outcome = Outcome::Again;
    std::string text;  // "HTTP 200 OK", "250 2.0.0 Ok: queued", or why not
};
Verdict httpVerdict(const CurlAnswer& a);
Verdict mailVerdict(const CurlAnswer& a);

}  // namespace velmon::actions
