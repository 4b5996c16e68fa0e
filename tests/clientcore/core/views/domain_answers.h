#pragma once

// The service's answers that the domain elements' tests serve: call quotes, billing reservation snapshots and
// receptionist preview results, each a valid answer that a test varies one member at a time (withChanges),
// and a wall clock that moves with the engine's fake clock.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {

// A UUID version 7 in lower case, and the call it held credits for.
inline constexpr const char* kReservationId = "0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b";
inline constexpr const char* kSessionId = "call_1";

// The wall clock of a test: it stands at `start` and moves as the fake engine clock does, so that a quote's
// expiry and the expiry timer agree.
class TestWallClock {
 public:
  TestWallClock(engine::FakeClock& clock, utils::UtcInstant start)
      : clock_(clock), start_(start), at_(clock.now()) {}
  utils::UtcInstant now() const {
    return start_ + std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - at_);
  }

 private:
  engine::FakeClock& clock_;
  utils::UtcInstant start_;
  engine::Clock::TimePoint at_;
};

inline utils::UtcInstant realNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

inline std::string isoOf(utils::UtcInstant instant) {
  return utils::formatUtcInstant(std::chrono::time_point_cast<std::chrono::seconds>(instant));
}

// A paid phone call quote that holds until `expiresAt`: 120 credits at most, 60 at least, ten minutes.
inline nlohmann::json paidQuote(utils::UtcInstant expiresAt) {
  nlohmann::json body = parseJson(R"({"service":"pstn_outbound","estimated_credits":120,
      "minimum_required_credits":60,"max_duration_seconds":600,"finalization_credits":10,"components":[
        {"component":"carrier:primary","credits":50,"price_version":"c1"},
        {"component":"openai_live:realtime","credits":40,"price_version":"c1"}]})");
  body["price_version"] = std::string(64, 'a');
  body["expires_at"] = isoOf(expiresAt);
  return body;
}

// A free in-app call: half an hour shared with the other participant.
inline nlohmann::json freeQuote(utils::UtcInstant expiresAt) {
  nlohmann::json body =
      parseJson(R"({"service":"in_app_call","estimated_credits":0,"minimum_required_credits":0,
      "max_duration_seconds":3600,"shared_max_duration_seconds":1800,"finalization_credits":0,"components":[]})");
  body["price_version"] = std::string(64, 'a');
  body["expires_at"] = isoOf(expiresAt);
  return body;
}

// A hold of `authorized` credits: `charged` so far at wallet revision `revision`, final or not.
inline nlohmann::json reservation(std::int64_t charged, std::int64_t revision, bool final = false,
                                  std::int64_t authorized = 100) {
  nlohmann::json body =
      parseJson(R"({"session_id":"call_1","service":"pstn_outbound","price_version":"pv-2025-01",
      "deadline":"2025-01-01T10:05:00Z"})");
  body["authorized_credits"] = authorized;
  body["reservation_id"] = kReservationId;
  body["state"] = final ? "settled" : "active";
  body["wallet_revision"] = revision;
  body["credits_charged"] = charged;
  body["reserved_credits"] = final ? 0 : authorized - charged;
  body["released_credits"] = final ? authorized - charged : 0;
  body["customer_charge_final"] = final;
  body["termination_confirmed"] = final;
  return body;
}

// The saved result of preview request "req-1" of receptionist "agent-1".
inline nlohmann::json pendingResult(std::int64_t revision = 1) {
  nlohmann::json body = parseJson(R"({"call_id":"call_1","preview_request_id":"req-1","state":"pending"})");
  body["revision"] = revision;
  return body;
}

inline nlohmann::json completedResult(std::int64_t revision = 2) {
  nlohmann::json body = parseJson(R"({"call_id":"call_1","preview_request_id":"req-1","state":"completed",
    "result":{"agent_id":"agent-1","service":"receptionist_preview",
      "original_authorization":{"authorized_credits":12,"initial_max_duration_seconds":600,
        "original_deadline":"2025-03-01T10:10:00Z"},
      "answered":true,"human_answered":false,"termination_confirmed":true,"reconciliation_required":false,
      "billing_pending_as_recorded":false,"capture_incomplete":false,"outcome_incomplete":false,"stop_reason":null,
      "outcome":{"title":"Table booked","summary":"Booked a table for two at eight.",
        "confirmed_outcome":"appointment_booked","processing_incomplete":false}}})");
  body["revision"] = revision;
  body["result"]["original_authorization"]["reservation_id"] = kReservationId;
  return body;
}

}  // namespace velmora::testing
