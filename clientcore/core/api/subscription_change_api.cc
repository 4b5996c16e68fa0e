/*
 * Sends each plan-change request and turns its outcome into a typed model or an exception. An
 * operation builds its path and options, starts the request through the shared client and hands
 * the task to answerOf, which folds a response and a refused HttpError into one BillingAnswer.
 * That answer goes through success, or through result where a 402 may count, and the object that
 * comes out feeds the model's fromJson. subscriptions stands apart: it awaits the client directly,
 * so a refused status leaves it as HttpError.
 */
#include "clientcore/core/api/subscription_change_api.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/lenient_json.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The outcome of one request, an error answer included.
struct BillingAnswer {
  std::optional<int> status;
  // The decoded body: JSON, or a text body as a JSON string; absent when there was no body.
  std::optional<nlohmann::json> data;
  // The HttpError that carried a refused answer.
  std::optional<http::HttpError> error;
};

// Text is wrapped as a JSON string so that later checks see one type: a plain text body under a
// 200 fails the is_object test in success, while under a 500 it is passed to the exception as it
// came.
std::optional<nlohmann::json> bodyOf(const http::HttpResponse& response) {
  if (response.isJson()) return response.json();
  if (const auto* text = std::get_if<std::string>(&response.data)) return nlohmann::json(*text);
  return std::nullopt;
}

// Runs one request. A refused answer becomes an answer too; a failure without an answer (a time-out, a
// connection failure, a cancellation) passes on unchanged.
engine::Task<BillingAnswer> answerOf(engine::Task<http::HttpResponse> request) {
  std::optional<BillingAnswer> refused;
  try {
    const http::HttpResponse response = co_await std::move(request);
    co_return BillingAnswer{response.statusCode, bodyOf(response), std::nullopt};
  } catch (const engine::CancelledError&) {
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    if (!error.response()) throw;
    refused = BillingAnswer{error.response()->statusCode, bodyOf(*error.response()), error};
  }
  co_return std::move(*refused);
}

http::HttpOptions platformOptions(PlanChangePlatform platform) {
  http::HttpOptions options;
  options.query.emplace_back("platform", std::string(wire(platform)));
  return options;
}

// The calls that answer a ChangeResult: a 402 is an answer to decide on, not a transport failure.
http::HttpOptions resultOptions(PlanChangePlatform platform) {
  // Widens the status test on top of the platform query. A 402 then arrives as a response and a
  // 409 as an HttpError, but answerOf gives both the same shape, so result need not know which way
  // they came.
  http::HttpOptions options = platformOptions(platform);
  options.validateStatus = [](int status) { return http::isSuccessStatus(status) || status == 402; };
  return options;
}

// Only the group is encoded; the suffix is appended as it stands, so a caller that puts an id into
// it must encode that part first. Group "bundle" with "/change/undo" gives
// "/me/subscription/bundle/change/undo".
std::string groupPath(std::string_view group, std::string_view suffix) {
  return "/me/subscription/" + http::encodePathSegment(group) + std::string(suffix);
}

// A 2xx answer's object; any other status is the service's refusal.
nlohmann::json success(const BillingAnswer& answer) {
  // A 2xx without a body, such as a 204, is a FormatError too, because the readers behind this
  // need an object.
  if (answer.status && http::isSuccessStatus(*answer.status)) {
    if (!answer.data || !answer.data->is_object()) throw FormatError("Invalid plan change answer");
    return *answer.data;
  }
  throw PlanChangeApiException::fromResponse(answer.status, answer.data);
}

// The 402 test has to come before success, which throws for each status outside 2xx. A 402 with
// another state, a text body or no body falls through to it and becomes a PlanChangeApiException.
ChangeResult result(const BillingAnswer& answer, PlanChangePlatform platform) {
  if (answer.status == 402 && answer.data && answer.data->is_object() &&
      lenient_json::text(*answer.data, "state") == "payment_action_required") {
    return ChangeResult::fromJson(*answer.data, platform);
  }
  return ChangeResult::fromJson(success(answer), platform);
}

}  // namespace

// Every request below is started into a local before it is awaited: GCC 12 destroys a braced temporary
// inside a co_await expression twice.

engine::Task<nlohmann::json> SubscriptionChangeApi::subscriptions(PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> sending = client_.get("/me/subscriptions", platformOptions(platform));
  const http::HttpResponse response = co_await std::move(sending);
  if (!response.isJson() || !response.json().is_object()) throw FormatError("Invalid subscriptions answer");
  // Where Stripe routes are allowed the answer is used as the service sent it.
  co_return response.json();
}

engine::Task<ChangePreview> SubscriptionChangeApi::preview(std::string group, ChangePreviewRequest request,
                                                           PlanChangePlatform platform) {
  // Uses platformOptions, so a 402 has no special standing here: it ends in success as a refusal,
  // whatever its state.
  engine::Task<http::HttpResponse> sending =
      client_.post(groupPath(group, "/change/preview"), request.toJson(), platformOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return ChangePreview::fromJson(success(answer));
}

engine::Task<ChangeResult> SubscriptionChangeApi::confirm(std::string group, ChangeConfirmRequest request,
                                                          PlanChangePlatform platform) {
  // A payment that needs the user's action comes back as a ChangeResult, not as an exception, so
  // callers must look at the result before treating the change as done.
  engine::Task<http::HttpResponse> sending =
      client_.post(groupPath(group, "/change"), request.toJson(), resultOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return result(answer, platform);
}

engine::Task<ChangeAttemptStatus> SubscriptionChangeApi::attempt(std::string group, std::string attemptId,
                                                                 PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> sending = client_.get(
      groupPath(group, "/change/" + http::encodePathSegment(attemptId)), platformOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return ChangeAttemptStatus::fromJson(success(answer), platform);
}

engine::Task<ChangeResult> SubscriptionChangeApi::continueSwitch(std::string group, std::string attemptId,
                                                                 PlanChangePlatform platform) {
  const std::string path = groupPath(group, "/change/" + http::encodePathSegment(attemptId) + "/continue");
  engine::Task<http::HttpResponse> sending = client_.post(path, http::RequestBody(), resultOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return result(answer, platform);
}

engine::Task<ChangeResult> SubscriptionChangeApi::undo(std::string group, PlanChangePlatform platform) {
  // Nothing but the group in the path and the platform query tells the service what to undo.
  engine::Task<http::HttpResponse> sending =
      client_.post(groupPath(group, "/change/undo"), http::RequestBody(), resultOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return result(answer, platform);
}

engine::Task<ChangeResult> SubscriptionChangeApi::resume(std::string group, PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> sending =
      client_.post(groupPath(group, "/resume"), http::RequestBody(), resultOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return result(answer, platform);
}

engine::Task<ChangeOptions> SubscriptionChangeApi::changeOptions(std::string group,
                                                                 PlanChangePlatform platform) {
  engine::Task<http::HttpResponse> sending =
      client_.get(groupPath(group, "/change-options"), platformOptions(platform));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return ChangeOptions::fromJson(success(answer), platform);
}

engine::Task<NumberKeepResult> SubscriptionChangeApi::keepNumbers(std::vector<std::string> assignmentIds,
                                                                  std::string group) {
  nlohmann::json body = nlohmann::json::object();
  body["group"] = std::move(group);
  // An empty id list is still sent, as an empty array, not left out.
  body["assignment_ids"] = std::move(assignmentIds);
  engine::Task<http::HttpResponse> sending = client_.post("/me/numbers/keep", std::move(body));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  co_return NumberKeepResult::fromJson(success(answer));
}

engine::Task<bool> SubscriptionChangeApi::cancelOverlappingStripePlan(std::string group,
                                                                      std::optional<std::string> chainId) {
  http::HttpOptions options;
  options.query.emplace_back("provider", "stripe");
  if (chainId) options.query.emplace_back("chain_id", std::move(*chainId));
  engine::Task<http::HttpResponse> sending =
      client_.post(groupPath(group, "/cancel"), http::RequestBody(), std::move(options));
  const BillingAnswer answer = co_await answerOf(std::move(sending));
  // Kept in a local because the member pointers below point into it; a temporary would leave them
  // dangling.
  const nlohmann::json object = success(answer);
  const nlohmann::json* succeeded = lenient_json::member(object, "success");
  // The comparison is with the JSON boolean, so a "success" of 1 or of the text "true" counts as a
  // failure even under a 200.
  if (succeeded == nullptr || *succeeded != true) {
    throw PlanChangeApiException(std::nullopt, answer.status, std::nullopt);
  }
  const nlohmann::json* ended = lenient_json::member(object, "ended");
  // An absent or non-boolean "ended" reads as false and raises no error: {"success": true} alone
  // means accepted, but not ended at once.
  co_return ended != nullptr&&* ended == true;
}

}  // namespace velmora
