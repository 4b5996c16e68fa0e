// Reads the input (first line) as a signalling payload with every reader of the softphone, as the call
// engine reads the offers, candidates, phases, recording and budget events the service sends.
//
// Properties: a reader either gives its record or logs exactly one line and gives nothing; a record keeps its
// bounds (call ids are non-empty identifiers, a session description is non-empty and bounded, a candidate is
// one bounded line, a media line index is in range, at most kMaxIceServers ICE servers, a budget event is a
// warning or a stop); no log line carries a long text of the payload (a description, a candidate, a
// credential).

#include "clientcore/core/calls/call_signalling.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clientcore/core/events/live_event_reading.h"
#include "clientcore/core/logging/dev_logger.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using namespace velmora;
using velmora::fuzz::require;

namespace {

// Texts of the payload long enough that no fixed log text holds them by chance.
constexpr std::size_t kSecretLength = 200;

std::vector<std::string>& logLines() {
  static std::vector<std::string> lines;
  return lines;
}

void collectLongTexts(const nlohmann::json& value, std::vector<std::string>& out, int depth = 0) {
  if (depth > 8) return;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() >= kSecretLength) out.push_back(text);
  } else if (value.is_structured()) {
    for (const auto& element : value) collectLongTexts(element, out, depth + 1);
  }
}

bool isCallId(const std::string& id) { return !id.empty() && live::isEventIdentifier(id); }

bool oneLine(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

template <typename T, typename Check>
void read(const char* event, const nlohmann::json& payload, Check check) {
  logLines().clear();
  const std::optional<T> record = readSignalling<T>(event, payload);
  if (record) {
    require(logLines().empty(), "a payload that is read logs nothing");
    check(*record);
  } else {
    require(logLines().size() == 1, "a dropped payload logs one line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool sink = [] {
    setLocalDevLogSink([](const LocalDevLogEntry& entry) {
      logLines().push_back(std::string(entry.line) + " " + entry.error.value_or(""));
    });
    return true;
  }();
  (void)sink;
  const std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const std::optional<nlohmann::json> payload = velmora::fuzz::parseAnswer(fields[0]);
  if (!payload) return 0;
  std::vector<std::string> secrets;
  collectLongTexts(*payload, secrets);
  std::vector<std::string> all;

  read<IncomingOfferPayload>("webrtc_offer", *payload, [](const IncomingOfferPayload& offer) {
    require(isCallId(offer.callId), "an offer names its call");
    require(!offer.sdp.empty() && offer.sdp.size() <= kMaxSessionDescriptionBytes, "a bounded description");
    require(offer.iceServers.size() <= kMaxIceServers, "a bounded list of ICE servers");
    for (const nlohmann::json& server : offer.iceServers)
      require(server.is_object(), "ICE servers are objects");
    require(!offer.bridgeId || live::isEventIdentifier(*offer.bridgeId), "a bridge id is an identifier");
  });
  for (const std::string& line : logLines()) all.push_back(line);
  read<IceCandidatePayload>("webrtc_ice", *payload, [](const IceCandidatePayload& ice) {
    require(isCallId(ice.callId), "a candidate names its call");
    require(!ice.candidate || (ice.candidate->size() <= kMaxCandidateBytes && oneLine(*ice.candidate)),
            "a candidate is one bounded line");
    require(!ice.sdpMid || oneLine(*ice.sdpMid), "a media id is one line");
    require(!ice.sdpMLineIndex || (*ice.sdpMLineIndex >= 0 && *ice.sdpMLineIndex <= 65535),
            "a media line index in range");
  });
  for (const std::string& line : logLines()) all.push_back(line);
  read<CallPhasePayload>("call_ringing", *payload, [](const CallPhasePayload& phase) {
    require(isCallId(phase.callId), "a phase names its call");
  });
  read<RingOutcomePayload>("call_answered", *payload, [](const RingOutcomePayload& outcome) {
    require(outcome.callId || outcome.bridgeId, "an outcome names its call or ring");
  });
  read<CallEndedPayload>("call_ended", *payload, [](const CallEndedPayload& ended) {
    require(isCallId(ended.callId), "an end names its call");
  });
  read<RecordingEventPayload>("recording_started", *payload, [](const RecordingEventPayload& recording) {
    require(isCallId(recording.callId), "a recording event names its call");
  });
  read<RecordingUnavailablePayload>("recording_unavailable", *payload,
                                    [](const RecordingUnavailablePayload& r) {
                                      require(isCallId(r.callId), "a recording notice names its call");
                                    });
  read<BudgetEventPayload>("budget_warning", *payload, [&](const BudgetEventPayload& budget) {
    require(isCallId(budget.callId), "a budget event names its call");
    require(budget.type == "budget_warning" || budget.type == "budget_stopped", "a warning or a stop");
    require(budget.body == *payload, "the whole payload goes to the budget");
  });
  for (const std::string& line : logLines()) all.push_back(line);

  for (const std::string& line : all) {
    for (const std::string& secret : secrets)
      require(line.find(secret) == std::string::npos, "no log line carries a text of the payload");
  }
  return 0;
}
