// A client process that is closed in the middle of a receptionist test call, for the tests of what a restart
// recovers. It journals the preview in the record store <file> of <folder>, keyed for <api base url>, and
// then either dies before anything is sent ("before-send", as a set-up that never reached the post) or marks
// the preview sent, posts the call with the preview's request id as its Idempotency-Key and waits for the
// answer until the test kills it ("after-send"). An answer that comes back exits with 10 (11 for a failure),
// so the test can tell a crash from an answered call.
//
//   preview_call_child <folder> <file> <api base url> <user> <agent> <request id> <crash point>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/http/http_client.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

constexpr std::chrono::minutes kAnswerWait{10};

int run(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s <folder> <file> <api base url> <user> <agent> <request id> <point>\n",
                 argv[0]);
    return 2;
  }
  const bool afterSend = std::strcmp(argv[7], "after-send") == 0;
  auto storage = std::make_shared<SQLiteRecordStorage>(
      argv[2], SQLiteRecordStorage::Options{.directory = std::string(argv[1])});
  ReceptionistPreviewRecoveryStore store(storage, argv[3]);
  const ReceptionistPreviewReference reference =
      ReceptionistPreviewReference::create(argv[4], argv[5], argv[6], 1767225600000);
  testing::runUntilDone(store.prepare(reference));
  if (!afterSend) raise(SIGKILL);
  testing::runUntilDone(store.markAttempted(reference));
  engine::http::HttpClient client({.baseUrl = argv[3]});
  nlohmann::json body = {{"sdp", "v=0"},
                         {"sdp_type", "offer"},
                         {"destination", "inbound_agent_test"},
                         {"inbound_agent_id", reference.agentId()}};
  try {
    testing::runUntilDone(client.post("/me/webrtc/calls", body, fundedRequestOptions(reference.requestId())),
                          kAnswerWait);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "preview_call_child: %s\n", error.what());
    return 11;
  }
  return 10;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::run(argc, argv); }
