// A client process that stops in the middle of a Stripe credit-pack checkout, for the test of what a restart
// does with it. It runs the checkout through the journal in <folder>/<file> for <user> and <pack> against
// <api base url>, and either kills itself once the checkout is journaled and before the purchase request is
// sent ("before-send"), or sends the request and waits for the answer until the test kills it
// ("after-send"). If an answer ever comes back it exits with 10 (11 for a failure), so the test can tell a
// crash from an answered request.
//
//   pack_checkout_child <folder> <file> <user> <pack> <api base url> <return url> <crash point>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "engine/http/http_client.h"
#include "tests/support/run_until_done.h"

namespace velmora::billing {
namespace {

// Long enough that only the test's kill ends the wait.
constexpr std::chrono::minutes kAnswerWait{10};

int run(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s <folder> <file> <user> <pack> <api base url> <return url> <crash point>\n",
                 argv[0]);
    return 2;
  }
  const bool afterSend = std::strcmp(argv[7], "after-send") == 0;
  if (!afterSend && std::strcmp(argv[7], "before-send") != 0) {
    std::fprintf(stderr, "pack_checkout_child: unknown crash point %s\n", argv[7]);
    return 2;
  }
  auto storage = std::make_shared<SQLiteRecordStorage>(
      argv[2], SQLiteRecordStorage::Options{.directory = std::string(argv[1])});
  billing::StripeCreditPackCheckoutStore journal(storage, argv[5]);
  engine::http::HttpClient client({.baseUrl = argv[5]});
  billing::PackCheckoutSteps steps{
      .purchase = [&client, afterSend](std::string pack, std::string success, std::string cancel,
                                       std::string key) -> engine::Task<std::string> {
        if (!afterSend) raise(SIGKILL);
        nlohmann::json body = {
            {"pack_id", pack}, {"success_url", success}, {"cancel_url", cancel}, {"idempotency_key", key}};
        engine::Task<engine::http::HttpResponse> sending =
            client.post("/me/purchases/stripe/credit-pack", std::move(body));
        engine::http::HttpResponse response = co_await std::move(sending);
        co_return response.json().value("checkout_url", "");
      },
      .open = [](std::string) -> engine::Task<bool> { co_return false; }};
  try {
    testing::runUntilDone(billing::runPackCheckout(journal, argv[3], argv[4], argv[6], std::move(steps)),
                          kAnswerWait);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pack_checkout_child: %s\n", error.what());
    return 11;
  }
  return 10;
}

}  // namespace
}  // namespace velmora::billing

int main(int argc, char** argv) {
  try {
    return velmora::billing::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pack_checkout_child: %s\n", error.what());
    return 3;
  }
}
