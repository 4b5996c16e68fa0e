// A client process that orders a number through the production journal and driver and is killed while the
// service holds its answer, for the restart test of the number order journal. It orders <phone> for <user>
// with the record store <file> in <folder> against <api base url>; if an answer ever comes back it exits
// with 10 (11 for a failure), so the test can tell a crash from an answered order.
//
//   number_order_child <folder> <file> <user> <api base url> <phone>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/numbers/api/number_order_api.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "engine/http/http_client.h"
#include "tests/support/run_until_done.h"

namespace velmora::numbers {
namespace {

constexpr std::chrono::minutes kAnswerWait{10};

int run(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <folder> <file> <user> <api base url> <phone>\n", argv[0]);
    return 2;
  }
  auto storage =
      std::make_shared<SQLiteRecordStorage>(argv[2], SQLiteRecordStorage::Options{.directory = argv[1]});
  auto store = std::make_shared<NumberOrderStore>(storage, argv[4]);
  const std::string user = argv[3];
  NumberOrderSubmission submission(store,
                                   [user]() -> engine::Task<std::optional<std::string>> { co_return user; });
  engine::http::HttpClient client({.baseUrl = argv[4]});
  const NumberOrderSend send = [&client](NumberOrderRequest request) {
    return [](engine::http::HttpClient& http, NumberOrderRequest order) -> engine::Task<NumberOrderResult> {
      NumberOrderApi orders(http);
      co_return co_await orders.submit(std::move(order));
    }(client, std::move(request));
  };
  try {
    testing::runUntilDone(submission.submit(send, std::string(argv[5])), kAnswerWait);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "number_order_child: %s\n", error.what());
    return 11;
  }
  return 10;
}

}  // namespace
}  // namespace velmora::numbers

int main(int argc, char** argv) {
  try {
    return velmora::numbers::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "number_order_child: %s\n", error.what());
    return 3;
  }
}
