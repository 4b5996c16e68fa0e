#pragma once

// The demo account's call tasks as the service would keep them: one in every status, with recipients,
// call attempts, transcripts, collected data, an analysis and totals; one that calls while the app watches
// (a recipient finishes every kStep, each change sent as a "job_status" event); a CSV export; and a few
// blocked numbers. Pausing, resuming, cancelling, deleting (refused for tasks with call history), retrying
// and rescheduling a recipient change the state as the service would.
//
//   GET    /me/jobs?status=&view=summary      the summary rows, newest first
//   GET    /me/jobs/:id                       the full job
//   PATCH  /me/jobs/:id/status                {"status"}
//   DELETE /me/jobs/:id                       409 "job_history_retained" once a call was placed
//   POST   /me/jobs/:id/targets/:index/retry
//   PATCH  /me/jobs/:id/targets/:index/schedule {"scheduled_at"}
//   GET    /me/jobs/:id/export?format=csv     text/csv
//   GET    /me/jobs/:id/targets/:target/budget the budget of the recipient's call (a "job_budget" hint is
//                                              sent when a call starts)
//   POST   /me/jobs                           a new job, once per request id (the first answer is lost)
//   GET    /me/jobs/requests/:id              the job a request id created, else 404
//   GET    /me/dnc, POST /me/dnc, DELETE /me/dnc/:phone

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevJobHooks {
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // One live event to every open event stream of the account.
  std::function<void(const std::string& name, const nlohmann::json& data)> send;
  std::function<void(const std::string&)> announce;
};

class DevJobs {
 public:
  static constexpr std::chrono::seconds kStep{12};
  static constexpr const char* kRunningJob = "job_demo_running";

  DevJobs(FakeService& service, const std::string& api, DevJobHooks hooks);
  ~DevJobs();
  DevJobs(const DevJobs&) = delete;
  DevJobs& operator=(const DevJobs&) = delete;

  // The account's event stream opened: the running task starts calling (once per run).
  void streamOpened();
  // One step of the running task at once (tests).
  void step();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora::testing
