/*
 * Turns the number shop's operations into coroutines that build a request, await the answer and,
 * where one is needed, read it into a record. Plain requests go through ApiClient's own
 * operations; release, order and regulatory calls make a protocol object on its HTTP client and
 * await one call of it. Each coroutine takes the client as a shared_ptr and its other arguments by
 * value, so they live in its frame across suspension. The functions share no state, and the order
 * of calls (a code requested before it is sent back, a preview before its confirmation) is the
 * caller's to keep.
 */
#include "clientcore/features/numbers/api/numbers_requests.h"

#include <utility>

#include "clientcore/core/api/file_upload_form.h"
#include "clientcore/features/numbers/api/number_order_api.h"
#include "clientcore/features/numbers/api/number_release_api.h"
#include "clientcore/features/numbers/api/regulatory_submission_api.h"

namespace velmora::numbers {

// Leaves `status` empty where it finds no text: {"status": 3}, {} and null all read as "", so a
// caller cannot tell these cases apart.
RequirementGroupStatus RequirementGroupStatus::fromJson(const nlohmann::json& json) {
  RequirementGroupStatus read;
  if (!json.is_object()) return read;
  const auto status = json.find("status");
  if (status != json.end() && status->is_string()) read.status = status->get<std::string>();
  return read;
}

namespace {

// The type is checked first because get<std::string>() throws for a value that is no string. An id
// sent as the number 42 therefore reads as empty, just like an absent one.
std::string textMember(const nlohmann::json& json, const char* key) {
  if (!json.is_object()) return "";
  const auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

// A missing id raises nothing here; a caller that needs it must test for the empty text.
RegulatoryDocument RegulatoryDocument::fromJson(const nlohmann::json& json) {
  return {.documentId = textMember(json, "document_id")};
}

RegulatoryAddress RegulatoryAddress::fromJson(const nlohmann::json& json) {
  return {.addressId = textMember(json, "address_id")};
}

nlohmann::json RegulatoryAddressDraft::toJson() const {
  nlohmann::json body = nlohmann::json::object();
  // Assignment by key means that a repeated key keeps its last value.
  for (const auto& [key, value] : fields) body[key] = value;
  // Set last, so that countryCode wins over a field of the same key: with ("country_code", "DE")
  // among the fields and countryCode "FR", the body says "FR".
  body["country_code"] = countryCode;
  return body;
}

engine::Task<AvailableNumbersResponse> searchNumbers(std::shared_ptr<ApiClient> api, std::string country,
                                                     NumberSearchFilters filters) {
  engine::http::QueryParameters query{{"country", std::move(country)}};
  // Appends to `query` through a reference and moves the filter's text out, so the filters must be
  // added before `query` itself is moved into the request. With startsWith "212" and endsWith "",
  // the query holds the country and starts_with=212 only.
  const auto pattern = [&query](const char* name, std::optional<std::string>& value) {
    if (value && !value->empty()) query.emplace_back(name, std::move(*value));
  };
  pattern("starts_with", filters.startsWith);
  pattern("ends_with", filters.endsWith);
  pattern("contains", filters.contains);
  engine::Task<engine::http::HttpResponse> asking = api->get("/me/numbers/available", std::move(query));
  const engine::http::HttpResponse response = co_await std::move(asking);
  co_return AvailableNumbersResponse::fromJson(ApiClient::object(response));
}

engine::Task<std::vector<NumberRequirement>> numberRequirements(std::shared_ptr<ApiClient> api,
                                                                std::string country) {
  engine::Task<engine::http::HttpResponse> asking =
      api->get("/me/numbers/requirements", {{"country", std::move(country)}});
  const engine::http::HttpResponse response = co_await std::move(asking);
  // The answer itself must be an object even though the result is a list; listFromJson takes the
  // entries from that object.
  co_return NumberRequirement::listFromJson(ApiClient::object(response));
}

engine::Task<RequirementGroupStatus> requirementGroupStatus(std::shared_ptr<ApiClient> api,
                                                            std::string country) {
  engine::Task<engine::http::HttpResponse> asking =
      api->get("/me/numbers/requirement-groups", {{"country", std::move(country)}});
  const engine::http::HttpResponse response = co_await std::move(asking);
  co_return RequirementGroupStatus::fromJson(ApiClient::object(response));
}

engine::Task<RegulatoryDocument> uploadRequirementDocument(std::shared_ptr<ApiClient> api,
                                                           std::string filePath,
                                                           std::optional<std::string> fileName) {
  engine::http::MultipartBody form = fileUploadForm(std::move(filePath));
  // Relies on fileUploadForm having put the file into the form, since front() needs an element. An
  // empty fileName still replaces the name; only nullopt keeps the one the form came with.
  if (fileName) form.files.front().filename = std::move(*fileName);
  engine::Task<engine::http::HttpResponse> uploading =
      api->send("POST", "/me/numbers/documents", std::move(form));
  const engine::http::HttpResponse response = co_await std::move(uploading);
  co_return RegulatoryDocument::fromJson(ApiClient::object(response));
}

engine::Task<RegulatoryAddress> createRequirementAddress(std::shared_ptr<ApiClient> api,
                                                         RegulatoryAddressDraft draft) {
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/numbers/addresses", draft.toJson());
  const engine::http::HttpResponse response = co_await std::move(sending);
  co_return RegulatoryAddress::fromJson(ApiClient::object(response));
}

engine::Task<void> requestVerificationCode(std::shared_ptr<ApiClient> api, std::string phone) {
  nlohmann::json body{{"phone", std::move(phone)}};
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/numbers/verify", std::move(body));
  // The answer's body is not read, so one that is empty or no object does not make this request
  // fail.
  co_await std::move(sending);
}

engine::Task<void> registerNumber(std::shared_ptr<ApiClient> api, std::string code, std::string country,
                                  std::string label, std::string phone) {
  nlohmann::json body{{"label", std::move(label)},
                      {"phone", std::move(phone)},
                      {"country", std::move(country)},
                      {"code", std::move(code)}};
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/numbers/add", std::move(body));
  // The body is read only for its type check and then dropped. A failure of that check comes after
  // the service has answered, so it does not show that the number was not registered.
  const engine::http::HttpResponse response = co_await std::move(sending);
  (void)ApiClient::object(response);
}

engine::Task<void> deleteNumber(std::shared_ptr<ApiClient> api, std::string phone) {
  // Without the encoding, a "/" in the text would split the path and address another resource.
  engine::Task<engine::http::HttpResponse> removing = api->del("/me/numbers/" + ApiClient::segment(phone));
  co_await std::move(removing);
}

engine::Task<void> requestOutboundVerification(std::shared_ptr<ApiClient> api, std::string phone) {
  nlohmann::json body{{"phone", std::move(phone)}, {"method", "sms"}};
  engine::Task<engine::http::HttpResponse> sending =
      api->post("/me/numbers/verify-outbound", std::move(body));
  // As in registerNumber, the answer must be an object, but no field of it is used.
  const engine::http::HttpResponse response = co_await std::move(sending);
  (void)ApiClient::object(response);
}

engine::Task<void> completeOutboundVerification(std::shared_ptr<ApiClient> api, std::string phone,
                                                std::string code) {
  nlohmann::json body{{"phone", std::move(phone)}, {"code", std::move(code)}};
  engine::Task<engine::http::HttpResponse> sending =
      api->post("/me/numbers/verify-outbound-complete", std::move(body));
  const engine::http::HttpResponse response = co_await std::move(sending);
  (void)ApiClient::object(response);
}

engine::Task<NumberReleaseSchedule> numberReleaseSchedule(std::shared_ptr<ApiClient> api,
                                                          NumberReleaseTarget target) {
  // `releases` keeps a reference to the HTTP client, and its task uses `releases`. Awaiting here
  // keeps both `api` and `releases` in this frame until the answer is read; returning the inner
  // task instead would leave it working on a destroyed object. The functions below follow the same
  // pattern.
  NumberReleaseApi releases(api->httpClient());
  co_return co_await releases.preview(std::move(target));
}

engine::Task<NumberReleaseSchedule> scheduleNumberRelease(std::shared_ptr<ApiClient> api,
                                                          NumberReleaseTarget target,
                                                          NumberReleaseSchedule preview,
                                                          std::string requestId) {
  NumberReleaseApi releases(api->httpClient());
  // The request id is passed on and not made here, so a caller that repeats the confirmation can
  // carry the same key.
  co_return co_await releases.schedule(std::move(target), std::move(preview), std::move(requestId));
}

engine::Task<std::optional<NumberRelease>> numberRelease(std::shared_ptr<ApiClient> api,
                                                         NumberReleaseTarget target) {
  NumberReleaseApi releases(api->httpClient());
  co_return co_await releases.status(std::move(target));
}

// Only asks: an unknown order comes back as nullopt and is not placed, in contrast to
// placeNumberOrder.
engine::Task<std::optional<NumberOrderResult>> numberOrderStatus(std::shared_ptr<ApiClient> api,
                                                                 NumberOrderRequest request) {
  NumberOrderApi orders(api->httpClient());
  co_return co_await orders.status(std::move(request));
}

// Can be called again with the same request after an interruption, because submit() looks the
// order up first and posts only when the lookup finds none.
engine::Task<NumberOrderResult> placeNumberOrder(std::shared_ptr<ApiClient> api, NumberOrderRequest request) {
  NumberOrderApi orders(api->httpClient());
  co_return co_await orders.submit(std::move(request));
}

// The form's values come beside the request, so the caller must still have them at hand; the three
// calls below work from the request alone.
engine::Task<RegulatoryResult> createRequirementGroup(std::shared_ptr<ApiClient> api,
                                                      RegulatoryRequest request,
                                                      std::vector<nlohmann::json> values) {
  RegulatorySubmissionApi submissions(api->httpClient());
  co_return co_await submissions.submit(std::move(request), std::move(values));
}

engine::Task<std::optional<RegulatoryResult>> regulatorySubmissionStatus(std::shared_ptr<ApiClient> api,
                                                                         RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(api->httpClient());
  co_return co_await submissions.status(std::move(request));
}

engine::Task<RegulatoryResult> resumeRegulatorySubmission(std::shared_ptr<ApiClient> api,
                                                          RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(api->httpClient());
  co_return co_await submissions.resume(std::move(request));
}

// An empty result is a normal end and no failure, so callers must handle it apart from a returned
// submission.
engine::Task<std::optional<RegulatoryResult>> cancelRegulatorySubmission(std::shared_ptr<ApiClient> api,
                                                                         RegulatoryRequest request) {
  RegulatorySubmissionApi submissions(api->httpClient());
  co_return co_await submissions.cancel(std::move(request));
}

}  // namespace velmora::numbers
