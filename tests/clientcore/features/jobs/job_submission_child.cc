// A client process that crashes in the middle of creating a job, for the restart tests of the job submission
// journal. It submits the job request through JobCreationSubmission with the journal in <file> of <folder>
// and either kills itself once the request is journaled and its attempt counted, before anything is sent
// ("before-send"), or sends it to <api base url> and waits for the answer until the test kills it
// ("after-send"). If an answer ever comes back it exits with 10 (11 for a failure), so the test can tell a
// crash from an answered request by the exit status.
//
//   job_submission_child <folder> <file> <user id> <request id> <api base url> <body json> <crash point>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/jobs/api/job_request_options.h"
#include "clientcore/features/jobs/state/job_creation_submission.h"
#include "engine/http/http_client.h"
#include "engine/json/bounded_parse.h"
#include "tests/support/run_until_done.h"

namespace velmora::jobs {
namespace {

// Long enough that only the test's kill ends the wait.
constexpr std::chrono::minutes kAnswerWait{10};

engine::Task<JobCreationReply> postJob(engine::http::HttpClient& client, nlohmann::json body) {
  engine::http::HttpOptions options = serverJobIdOptions(body.at("request_id").get<std::string>());
  engine::Task<engine::http::HttpResponse> posting =
      client.post("/me/jobs", std::move(body), std::move(options));
  const engine::http::HttpResponse response = co_await std::move(posting);
  co_return JobCreationReply::fromJson(response.json());
}

engine::Task<JobCreationReply> getJobRequest(engine::http::HttpClient& client, std::string requestId) {
  engine::http::HttpOptions options = serverJobIdOptions(requestId);
  engine::Task<engine::http::HttpResponse> getting =
      client.get("/me/jobs/requests/" + requestId, std::move(options));
  const engine::http::HttpResponse response = co_await std::move(getting);
  co_return JobCreationReply::fromJson(response.json());
}

int run(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s <folder> <file> <user> <request id> <api base url> <body> <crash point>\n",
                 argv[0]);
    return 2;
  }
  const std::string user = argv[3];
  const bool afterSend = std::strcmp(argv[7], "after-send") == 0;
  if (!afterSend && std::strcmp(argv[7], "before-send") != 0) {
    std::fprintf(stderr, "job_submission_child: unknown crash point %s\n", argv[7]);
    return 2;
  }
  const nlohmann::json body = engine::parseJsonWithin(argv[6], 16).value;
  auto store = std::make_shared<JobSubmissionStore>(std::make_shared<SQLiteRecordStorage>(
      argv[2], SQLiteRecordStorage::Options{.directory = std::string(argv[1])}));
  engine::http::HttpClient client({.baseUrl = argv[5]});
  auto submission = JobCreationSubmission::make(
      store, [user]() -> engine::Task<std::optional<std::string>> { co_return user; }, std::string(argv[4]));
  const JobCreationSubmission::Lookup lookup = [&client](std::string id) {
    return getJobRequest(client, std::move(id));
  };
  const JobCreationSubmission::Send send = [&client, afterSend](nlohmann::json request) {
    // The entry is journaled and its attempt counted by now.
    if (!afterSend) raise(SIGKILL);
    return postJob(client, std::move(request));
  };
  try {
    testing::runUntilDone(submission->submit(body, lookup, send), kAnswerWait);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "job_submission_child: %s\n", error.what());
    return 11;
  }
  return 10;
}

}  // namespace
}  // namespace velmora::jobs

int main(int argc, char** argv) {
  try {
    return velmora::jobs::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "job_submission_child: %s\n", error.what());
    return 3;
  }
}
