/*
 * Sends a journaled regulatory submission to the service and turns the accepted answers into a
 * RegulatoryResult. Submitting, resuming and cancelling first await status(), decide from what it
 * returns whether a POST may follow, and read the answer through decode(), which checks the
 * protocol header, the request id and the HTTP status. Each HTTP call builds its options with
 * submissionOptions(), so the environment is checked again before the second request of an
 * operation. Requests are taken by value, so each coroutine keeps its own copy while it is
 * suspended.
 */
#include "clientcore/features/numbers/api/regulatory_submission_api.h"

#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/features/numbers/api/journaled_request_options.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "engine/http/http_error.h"
#include "engine/http/uri_encoding.h"

namespace velmora::numbers {

namespace http = engine::http;

namespace {

constexpr std::string_view kProtocolHeader = "X-Regulatory-Submission-Protocol";
constexpr std::string_view kProtocolVersion = "journal-v1";
constexpr const char* kGroupsPath = "/me/numbers/requirement-groups";

http::HttpOptions submissionOptions(const http::HttpClient& client, const RegulatoryRequest& request) {
  requireJournaledEnvironment(client, request.apiBaseUrl(), "Original environment changed");
  return journaledRequestOptions(request.requestId(), kProtocolHeader, kProtocolVersion);
}

void verify(const http::HttpResponse& response) {
  if (!answerCarries(response, kProtocolHeader, kProtocolVersion)) {
    throw FormatError("Regulatory recovery protocol unavailable");
  }
}

RegulatoryResult decode(const http::HttpResponse& response, const RegulatoryRequest& request) {
  verify(response);
  const nlohmann::json* body = objectBody(response);
  // The null check must come before *body is read below. A body that is not an object ends here,
  // in the same way as a missing or different key.
  if (!answerCarries(response, kIdempotencyKeyHeader, request.requestId()) || !body) {
    throw FormatError("Missing original regulatory result");
  }
  RegulatoryResult result = RegulatoryResult::fromJson(*body, request);
  const int status = response.statusCode;
  // A terminal result sent with 202 is refused, and so is an unfinished one sent with 200.
  const bool fits = result.isTerminal() ? status == 200 || status == 201 : status == 202;
  if (!fits) throw FormatError("Inconsistent regulatory acknowledgement");
  return result;
}

}  // namespace

engine::Task<std::optional<RegulatoryResult>> RegulatorySubmissionApi::status(RegulatoryRequest request) {
  http::HttpOptions options = submissionOptions(client_, request);
  options.query.emplace_back("country", request.country());
  options.query.emplace_back("request_id", request.requestId());
  std::optional<http::HttpResponse> answer;
  try {
    answer = co_await client_.get(kGroupsPath, std::move(options));
  } catch (const http::HttpError& error) {
    const std::optional<http::HttpResponse>& refused = error.response();
    const nlohmann::json* body = refused ? objectBody(*refused) : nullptr;
    // Only a 404 whose object body has exactly this code means that the submission is unknown. A
    // failure without a response, another status or another code is rethrown, so that submit()
    // cannot take it for leave to create the group.
    if (!refused || refused->statusCode != 404 || !body ||
        contract::text(contract::member(*body, "code")) != "regulatory_submission_not_found") {
      throw;
    }
    // Without the protocol header this throws FormatError, and the submission is not reported as
    // unknown.
    verify(*refused);
  }
  if (!answer) co_return std::nullopt;
  co_return decode(*answer, request);
}

engine::Task<RegulatoryResult> RegulatorySubmissionApi::submit(RegulatoryRequest request,
                                                               std::vector<nlohmann::json> values) {
  if (regulatoryInputDigest(request.country(), values) != request.inputDigest()) {
    throw FormatError("Original form changed");
  }
  std::optional<RegulatoryResult> known = co_await status(request);
  // An unknown submission and a "prepared" one both go on to the POST, under the same request id.
  if (known && known->operation() != "prepared") co_return std::move(*known);

  http::HttpOptions options = submissionOptions(client_, request);
  nlohmann::json body{{"country", request.country()}, {"values", std::move(values)}};
  const http::HttpResponse answer = co_await client_.post(kGroupsPath, std::move(body), std::move(options));
  co_return decode(answer, request);
}

engine::Task<RegulatoryResult> RegulatorySubmissionApi::resume(RegulatoryRequest request) {
  const std::optional<RegulatoryResult> known = co_await status(request);
  if (!known || !known->canResume()) throw StateError("No known unsubmitted group");
  co_return co_await post(std::move(request), "resume");
}

engine::Task<std::optional<RegulatoryResult>> RegulatorySubmissionApi::cancel(RegulatoryRequest request) {
  std::optional<RegulatoryResult> known = co_await status(request);
  if (known && known->isTerminal()) co_return std::move(*known);
  if (known && known->operation() != "prepared") throw StateError("Provider work may already have started");
  // From here the submission is either unknown or "prepared". A 404 to the cancel is accepted only
  // in the first case; for a group the lookup did find, it is rethrown.
  const bool unknownToService = !known;
  try {
    co_return co_await post(std::move(request), "cancel");
  } catch (const http::HttpError& error) {
    // The lookup just said the service has no such group, and the cancel does not find it either (a
    // submission that never arrived): nothing is pending, and the caller may forget it.
    const std::optional<http::HttpResponse>& refused = error.response();
    if (!unknownToService || !refused || refused->statusCode != 404) throw;
  }
  co_return std::nullopt;
}

engine::Task<RegulatoryResult> RegulatorySubmissionApi::post(RegulatoryRequest request, std::string action) {
  http::HttpOptions options = submissionOptions(client_, request);
  options.query.emplace_back("country", request.country());
  // The id is encoded to stay a single path segment. The country travels in the query, since this
  // POST passes no fields in its body.
  const std::string path =
      std::string(kGroupsPath) + "/" + http::encodePathSegment(request.requestId()) + "/" + action;
  const http::HttpResponse answer = co_await client_.post(path, {}, std::move(options));
  co_return decode(answer, request);
}

}  // namespace velmora::numbers
