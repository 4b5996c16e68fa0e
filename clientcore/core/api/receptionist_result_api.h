#pragma once

// ReceptionistResultApi: reads the saved result of a receptionist preview call. Made for one call over the
// HTTP client of ApiClient (which it does not own), so that the request passes the client's hooks;
// ApiClient::getReceptionistCallResult is the usual way in.
//
//   ReceptionistResultApi api(apiClient.httpClient());
//   ReceptionistCallResult result = co_await api.read(target, cancelToken);

#include <optional>

#include "clientcore/core/models/receptionist_call_result.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class ReceptionistResultApi {
 public:
  // `client` outlives every request of this wrapper; the wrapper itself may go while they run.
  explicit ReceptionistResultApi(engine::http::HttpClient& client) : client_(client) {}

  // GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and the
  // caller's cancel token; only 200 (a saved result) and 202 (pending) are answers, any other status fails
  // with HttpError. An answer without a body fails with FormatError "Missing original call result"; else
  // ReceptionistCallResult::fromJson reads it with its status.
  engine::Task<ReceptionistCallResult> read(ReceptionistResultTarget target,
                                            std::optional<engine::CancelToken> cancelToken = std::nullopt);

 private:
  engine::http::HttpClient& client_;
};

}  // namespace velmora
