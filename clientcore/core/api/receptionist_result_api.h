#pragma once

// ReceptionistResultApi: reads the saved result of a receptionist preview call. Made per call over the HTTP
// client of ApiClient (shared, not owned: the client must outlive the call), so that the request passes the
// client's hooks; the wrapper may be a temporary (see typed_request_options.h).
// ApiClient::getReceptionistCallResult is the usual way in.
//
//   ReceptionistCallResult result = co_await ReceptionistResultApi(api.httpClient()).read(target, cancel);

#include <optional>

#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class ReceptionistResultApi {
 public:
  static constexpr const char* kMissing = "Missing original call result";

  explicit ReceptionistResultApi(engine::http::HttpClient& client) : client_(client) {}

  // GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and the
  // caller's cancel token; only 200 (a saved result) and 202 (pending) are answers, any other status fails
  // with HttpError. An answer without a body fails with FormatError(kMissing); else
  // ReceptionistCallResult::fromJson reads it with its status.
  engine::Task<ReceptionistCallResult> read(ReceptionistResultTarget target,
                                            std::optional<engine::CancelToken> cancel = std::nullopt);

 private:
  static engine::Task<ReceptionistCallResult> request(engine::http::HttpClient& client,
                                                      ReceptionistResultTarget target,
                                                      std::optional<engine::CancelToken> cancel);

  engine::http::HttpClient& client_;
};

}  // namespace velmora
