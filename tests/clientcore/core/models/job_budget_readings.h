#pragma once

// The budget reading of an active AI call of job-1 to target-1 that the job budget record and API tests start
// from: 300 s from 10:00:00 to 10:05:00, 40 credits reserved, nothing charged yet.

#include <nlohmann/json.hpp>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {

inline nlohmann::json activeJobBudgetReading() {
  return parseJson(R"({"job_id": "job-1", "target_id": "target-1", "execution_id": "exec-1",
    "work_state": "active", "observed_at": "2025-03-01T10:00:00Z",
    "budget": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "reserved_credits": 40,
      "max_duration_seconds": 300, "deadline": "2025-03-01T10:05:00Z"},
    "accounting": {"reservation_id": "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "session_id": "job_exec-1",
      "service": "job_call", "state": "active", "wallet_revision": 7, "authorized_credits": 40,
      "reserved_credits": 40, "credits_charged": 0, "released_credits": 0, "customer_charge_final": false,
      "termination_confirmed": false, "price_version": "p1", "deadline": "2025-03-01T10:05:00Z",
      "max_duration_seconds": 300}})");
}

}  // namespace velmora::testing
