/*
 * Previews, confirms and follows the release of one number, with the target supplying the paths,
 * the purchase id and the identity that answers are decoded against. The usual path is preview(),
 * then schedule() with that preview, then status(). schedule() compares the preview with the
 * target before it sends and the confirmation with the preview afterwards, so a mismatch on either
 * side ends in a FormatError. No result is kept between calls; the caller carries the preview from
 * one to the next.
 */
#include "clientcore/features/numbers/api/number_release_api.h"

#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/release_answer_body.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "engine/http/http_error.h"

namespace velmora::numbers {

namespace http = engine::http;

namespace {

http::HttpOptions purchaseQuery(const NumberReleaseTarget& target) {
  http::HttpOptions options;
  options.query.emplace_back("purchase_id", target.purchaseId());
  return options;
}

}  // namespace

engine::Task<NumberReleaseSchedule> NumberReleaseApi::preview(NumberReleaseTarget target) {
  const http::HttpResponse answer = co_await client_.get(target.schedulePath(), purchaseQuery(target));
  if (answer.statusCode != 200) throw FormatError("Missing release schedule");
  const std::optional<nlohmann::json> body = releaseAnswerBody(answer);
  if (!body) throw FormatError("Missing release schedule");
  co_return NumberReleaseSchedule::fromJson(*body, target);
}

engine::Task<NumberReleaseSchedule> NumberReleaseApi::schedule(NumberReleaseTarget target,
                                                               NumberReleaseSchedule preview,
                                                               std::string requestId) {
  // A generation marks a schedule that is already confirmed. preview() may return such a one, so a
  // caller must look for it before passing the result here.
  if (preview.purchaseId() != target.purchaseId() || preview.phoneE164() != target.phoneE164() ||
      preview.generation()) {
    throw FormatError("Release preview changed");
  }
  http::HttpOptions options = fundedRequestOptions(requestId);
  // The release time goes out as the text that was received, and the confirmation is compared by
  // text below: a time ending in "10:00:00Z" confirmed as "10:00:00.000Z" would count as a change.
  nlohmann::json body{{"purchase_id", target.purchaseId()},
                      {"release_at", preview.releaseAtText()},
                      {"preview_version", preview.previewVersion()}};
  const http::HttpResponse answer =
      co_await client_.post(target.schedulePath(), std::move(body), std::move(options));
  // The post has been answered by now, so a FormatError from here on does not tell the caller that
  // nothing was scheduled.
  if (answer.statusCode != 200) throw FormatError("Missing release schedule confirmation");
  const std::optional<nlohmann::json> confirmation = releaseAnswerBody(answer);
  if (!confirmation) throw FormatError("Missing release schedule confirmation");
  NumberReleaseSchedule confirmed = NumberReleaseSchedule::fromJson(*confirmation, target);
  // The slot time is not part of the body sent, so this comparison is what notices that it moved
  // between preview and confirmation.
  if (!confirmed.generation() || confirmed.releaseAtText() != preview.releaseAtText() ||
      confirmed.slotReusableAt() != preview.slotReusableAt()) {
    throw FormatError("Release schedule confirmation changed");
  }
  co_return confirmed;
}

engine::Task<std::optional<NumberRelease>> NumberReleaseApi::status(NumberReleaseTarget target) {
  std::optional<http::HttpResponse> answer;
  try {
    answer = co_await client_.get(target.path(), purchaseQuery(target));
  } catch (const http::HttpError& error) {
    const std::optional<http::HttpResponse>& refused = error.response();
    const bool notFound =
        refused && refused->statusCode == 404 && refused->isJson() &&
        contract::text(contract::member(refused->json(), "code")) == "NUMBER_RELEASE_NOT_FOUND";
    // Other errors, a 404 with another code among them, pass on, so that an empty result stands
    // only for the service's own not-found answer.
    if (!notFound) throw;
  }
  if (!answer) co_return std::nullopt;
  if (answer->statusCode != 200) throw FormatError("Unverified number release status");
  const std::optional<nlohmann::json> body = releaseAnswerBody(*answer);
  if (!body) throw FormatError("Missing number release status");
  co_return NumberRelease::fromJson(*body, target);
}

}  // namespace velmora::numbers
