#pragma once

// NumberReleaseApi: the requests that release a rented number: preview when the service would release it,
// confirm that preview, and follow the release. Every answer is verified against the NumberReleaseTarget it
// is about; a confirmation must keep the previewed release time exactly, so the user never confirms one
// moment and gets another.
//
// It holds only the HTTP client of ApiClient (shared, not owned) and serves one call: a feature's typed
// requests make one for each preview, schedule and status request.
//
//   NumberReleaseApi releases(api.httpClient());
//   NumberReleaseSchedule preview = co_await releases.preview(target);
//   NumberReleaseSchedule confirmed = co_await releases.schedule(target, preview, requestId);
//
// A body that is present but not a JSON object fails with JsonTypeError; HttpErrors pass on unchanged (but
// the not-found answer of status()).

#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_release.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora::numbers {

class NumberReleaseApi {
 public:
  // `client` must outlive every call of this object.
  explicit NumberReleaseApi(engine::http::HttpClient& client) : client_(client) {}

  // GET schedulePath() with the query "purchase_id": a preview, or the confirmed schedule when the release
  // is scheduled already. FormatError "Missing release schedule" unless the answer is a 200 with a body.
  engine::Task<NumberReleaseSchedule> preview(NumberReleaseTarget target);

  // Confirms `preview` under `requestId` as "Idempotency-Key" (the caller's: the same one for every
  // confirmation of the same preview): POST schedulePath() {"purchase_id", "release_at" (the preview's text),
  // "preview_version"}. FormatError "Release preview changed" (nothing is sent) for a preview of another
  // target or one with a generation; "Missing release schedule confirmation" unless the answer is a 200 with
  // a body; "Release schedule confirmation changed" when the confirmation has no generation or another
  // release text or slot time. ArgumentError for a request id that is no idempotency key.
  engine::Task<NumberReleaseSchedule> schedule(NumberReleaseTarget target, NumberReleaseSchedule preview,
                                               std::string requestId);

  // GET path() with the query "purchase_id": the release, or nothing when the service answers 404
  // "NUMBER_RELEASE_NOT_FOUND". FormatError "Missing number release status" for a 200 without a body,
  // "Unverified number release status" for another success status.
  engine::Task<std::optional<NumberRelease>> status(NumberReleaseTarget target);

 private:
  engine::http::HttpClient& client_;
};

}  // namespace velmora::numbers
