#pragma once

// The number shop's requests, on ApiClient's generic operations: the search of a country's stock, the
// regulatory requirements of renting a number there, the status of the user's documents for it, and the
// documents and addresses that meet those requirements. Each answer is read into its record; an answer that
// is no object fails with JsonTypeError.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_search_results.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// The digit patterns of a search; an absent or empty one is not sent.
struct NumberSearchFilters {
  std::optional<std::string> startsWith;
  std::optional<std::string> endsWith;
  std::optional<std::string> contains;

  bool operator==(const NumberSearchFilters&) const = default;
};

// The status of the user's requirement group of a country ("approved", "pending-approval", ...): the
// answer's "status" when it is a text; empty for anything else (no group yet, an answer it cannot read).
struct RequirementGroupStatus {
  std::string status;

  static RequirementGroupStatus fromJson(const nlohmann::json& json);
  bool operator==(const RequirementGroupStatus&) const = default;
};

// The id the service gave a stored regulatory document ("document_id") or address ("address_id"); empty when
// the answer names none as a text.
struct RegulatoryDocument {
  std::string documentId;

  static RegulatoryDocument fromJson(const nlohmann::json& json);
  bool operator==(const RegulatoryDocument&) const = default;
};
struct RegulatoryAddress {
  std::string addressId;

  static RegulatoryAddress fromJson(const nlohmann::json& json);
  bool operator==(const RegulatoryAddress&) const = default;
};

// An address requirement's form: its fields by the service's keys, and the country it is for.
struct RegulatoryAddressDraft {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string countryCode;

  // The fields as given, then "country_code".
  nlohmann::json toJson() const;
};

// GET "/me/numbers/available": "country" always (also when empty), then "starts_with", "ends_with" and
// "contains" when given and not empty; read by AvailableNumbersResponse::fromJson.
engine::Task<AvailableNumbersResponse> searchNumbers(std::shared_ptr<ApiClient> api, std::string country,
                                                     NumberSearchFilters filters);
// GET "/me/numbers/requirements?country=..." read by NumberRequirement::listFromJson.
engine::Task<std::vector<NumberRequirement>> numberRequirements(std::shared_ptr<ApiClient> api,
                                                                std::string country);
// GET "/me/numbers/requirement-groups?country=...".
engine::Task<RequirementGroupStatus> requirementGroupStatus(std::shared_ptr<ApiClient> api,
                                                            std::string country);

// Uploads the file at `filePath` as a regulatory document (ApiClient::uploadRegulatoryDocument).
engine::Task<RegulatoryDocument> uploadRequirementDocument(std::shared_ptr<ApiClient> api,
                                                           std::string filePath);
// POST "/me/numbers/addresses" with the draft.
engine::Task<RegulatoryAddress> createRequirementAddress(std::shared_ptr<ApiClient> api,
                                                         RegulatoryAddressDraft draft);

}  // namespace velmora::numbers
