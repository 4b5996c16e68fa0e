#include "clientcore/features/numbers/api/numbers_requests.h"

#include <utility>

namespace velmora::numbers {

RequirementGroupStatus RequirementGroupStatus::fromJson(const nlohmann::json& json) {
  RequirementGroupStatus read;
  if (!json.is_object()) return read;
  const auto status = json.find("status");
  if (status != json.end() && status->is_string()) read.status = status->get<std::string>();
  return read;
}

namespace {

std::string textMember(const nlohmann::json& json, const char* key) {
  if (!json.is_object()) return "";
  const auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

RegulatoryDocument RegulatoryDocument::fromJson(const nlohmann::json& json) {
  return {.documentId = textMember(json, "document_id")};
}

RegulatoryAddress RegulatoryAddress::fromJson(const nlohmann::json& json) {
  return {.addressId = textMember(json, "address_id")};
}

nlohmann::json RegulatoryAddressDraft::toJson() const {
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [key, value] : fields) body[key] = value;
  body["country_code"] = countryCode;
  return body;
}

engine::Task<AvailableNumbersResponse> searchNumbers(std::shared_ptr<ApiClient> api, std::string country,
                                                     NumberSearchFilters filters) {
  engine::http::QueryParameters query{{"country", std::move(country)}};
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
                                                           std::string filePath) {
  engine::Task<nlohmann::json> uploading = api->uploadRegulatoryDocument(std::move(filePath));
  const nlohmann::json body = co_await std::move(uploading);
  co_return RegulatoryDocument::fromJson(body);
}

engine::Task<RegulatoryAddress> createRequirementAddress(std::shared_ptr<ApiClient> api,
                                                         RegulatoryAddressDraft draft) {
  engine::Task<engine::http::HttpResponse> sending = api->post("/me/numbers/addresses", draft.toJson());
  const engine::http::HttpResponse response = co_await std::move(sending);
  co_return RegulatoryAddress::fromJson(ApiClient::object(response));
}

}  // namespace velmora::numbers
