// A client process that crashes in the middle of a paid request, for the tests of what a restart does with
// it. It journals the request under <key> of the record store <file> in <folder>, counts the attempt in the
// journal, and then either kills itself before anything is sent ("before-send") or sends the request through
// its protocol to <api base url> and waits for the answer until the test kills it ("after-send"). It never
// writes what the service answered; if an answer ever comes back it exits with 10 (11 for a failure), so the
// test can tell a crash from an answered request by the exit status.
//
//   paid_request_child order|regulatory <folder> <file> <key> <api base url> <request json> <crash point>
//                      [<regulatory values json>]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/number_order_api.h"
#include "clientcore/features/numbers/api/regulatory_submission_api.h"
#include "engine/http/http_client.h"
#include "engine/json/bounded_parse.h"
#include "tests/clientcore/core/models/request_journal_test_support.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

// Long enough that only the test's kill ends the wait.
constexpr std::chrono::minutes kAnswerWait{10};

template <typename Request, typename Send>
int crashWhileSending(TransactionalRecordStorage& journal, const std::string& key, const Request& request,
                      bool afterSend, Send send) {
  testing::journalRequest(journal, key, request);
  const Request started = testing::startJournaledRequest<Request>(journal, key);
  if (!afterSend) raise(SIGKILL);
  try {
    testing::runUntilDone(send(started), kAnswerWait);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "paid_request_child: %s\n", error.what());
    return 11;
  }
  return 10;
}

int run(int argc, char** argv) {
  if (argc != 8 && argc != 9) {
    std::fprintf(stderr,
                 "usage: %s <kind> <folder> <file> <key> <api base url> <request> <crash point> [values]\n",
                 argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const std::string key = argv[4];
  const nlohmann::json request = engine::parseJsonWithin(argv[6], 16).value;
  const bool afterSend = std::strcmp(argv[7], "after-send") == 0;
  if (!afterSend && std::strcmp(argv[7], "before-send") != 0) {
    std::fprintf(stderr, "paid_request_child: unknown crash point %s\n", argv[7]);
    return 2;
  }
  SQLiteRecordStorage journal(argv[3], {.directory = std::string(argv[2])});
  engine::http::HttpClient client({.baseUrl = argv[5]});
  if (kind == "order") {
    numbers::NumberOrderApi orders(client);
    return crashWhileSending(journal, key, NumberOrderRequest::fromJson(request), afterSend,
                             [&](NumberOrderRequest started) { return orders.submit(std::move(started)); });
  }
  if (kind == "regulatory" && argc == 9) {
    numbers::RegulatorySubmissionApi submissions(client);
    const nlohmann::json values = engine::parseJsonWithin(argv[8], 16).value;
    return crashWhileSending(
        journal, key, RegulatoryRequest::fromJson(request), afterSend, [&](RegulatoryRequest started) {
          return submissions.submit(std::move(started), values.get<std::vector<nlohmann::json>>());
        });
  }
  std::fprintf(stderr, "paid_request_child: unknown kind %s\n", kind.c_str());
  return 2;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  try {
    return velmora::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "paid_request_child: %s\n", error.what());
    return 3;
  }
}
