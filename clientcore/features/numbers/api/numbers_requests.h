#pragma once

// The number shop's requests, on ApiClient's generic operations: the search of a country's stock, the
// regulatory requirements of renting a number there, the status of the user's documents for it, the
// documents and addresses that meet those requirements, the registered numbers' own requests, a rented
// number's release, and the journaled protocols of a number order and of a regulatory submission. Each answer
// is read into its record; an answer that is no object fails with JsonTypeError.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "clientcore/core/models/numbers/number_release.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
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

// POST "/me/numbers/documents": the file at `filePath` (read as it is sent) as the field "file" under
// `fileName`, or under the path's last component.
engine::Task<RegulatoryDocument> uploadRequirementDocument(
    std::shared_ptr<ApiClient> api, std::string filePath, std::optional<std::string> fileName = std::nullopt);
// POST "/me/numbers/addresses" with the draft.
engine::Task<RegulatoryAddress> createRequirementAddress(std::shared_ptr<ApiClient> api,
                                                         RegulatoryAddressDraft draft);

// The registered numbers' requests; a phone number in a path is one percent-encoded segment (the "+" of an
// E.164 number goes as "%2B"), in bodies it is sent as given. POST "/me/numbers/verify" with {"phone"}: the
// service sends a code to the number, the first step of adding it. POST "/me/numbers/add" with the code, the
// ISO country chosen for it and its label: the number registered. DELETE "/me/numbers/{phone}". POST
// "/me/numbers/verify-outbound" with {"phone", "method": "sms"}: (again) the code by text that lets the
// number be shown as caller id; POST "/me/numbers/verify-outbound-complete" with {"phone", "code"}. Those
// that answer fail with JsonTypeError for an answer that is no object.
engine::Task<void> requestVerificationCode(std::shared_ptr<ApiClient> api, std::string phone);
engine::Task<void> registerNumber(std::shared_ptr<ApiClient> api, std::string code, std::string country,
                                  std::string label, std::string phone);
engine::Task<void> deleteNumber(std::shared_ptr<ApiClient> api, std::string phone);
engine::Task<void> requestOutboundVerification(std::shared_ptr<ApiClient> api, std::string phone);
engine::Task<void> completeOutboundVerification(std::shared_ptr<ApiClient> api, std::string phone,
                                                std::string code);

// A rented number's release, each call through a NumberReleaseApi made for it (number_release_api.h: what
// each refuses): the preview of when the service would release the target's number (or its confirmed
// schedule); the previewed release confirmed under `requestId` as "Idempotency-Key"; and the release's
// progress, nothing when the service knows no release of the number.
engine::Task<NumberReleaseSchedule> numberReleaseSchedule(std::shared_ptr<ApiClient> api,
                                                          NumberReleaseTarget target);
engine::Task<NumberReleaseSchedule> scheduleNumberRelease(std::shared_ptr<ApiClient> api,
                                                          NumberReleaseTarget target,
                                                          NumberReleaseSchedule preview,
                                                          std::string requestId);
engine::Task<std::optional<NumberRelease>> numberRelease(std::shared_ptr<ApiClient> api,
                                                         NumberReleaseTarget target);

// The number order protocol, each call through a NumberOrderApi made for it over the client's HTTP client
// (number_order_api.h: the protocol and its failures), so that its requests pass the same hooks as every
// other request. The journaled order as the service knows it, nothing when it knows no such order; and the
// order placed unless the service knows it already (NumberOrderRejected for a definitive refusal).
engine::Task<std::optional<NumberOrderResult>> numberOrderStatus(std::shared_ptr<ApiClient> api,
                                                                 NumberOrderRequest request);
engine::Task<NumberOrderResult> placeNumberOrder(std::shared_ptr<ApiClient> api, NumberOrderRequest request);

// The regulatory submission protocol, each call through a RegulatorySubmissionApi made for it
// (regulatory_submission_api.h: the protocol and its failures). The requirement group of the journaled
// submission created from the form's `values` (objects with "requirement_id" and "field_value") unless the
// service has it already; the submission as the service knows it (nothing when it knows none); its review
// resumed (StateError "No known unsubmitted group" unless created and unapproved); and its cancel
// (StateError "Provider work may already have started" once past "prepared" and not settled; nothing when
// the service never saw the group).
engine::Task<RegulatoryResult> createRequirementGroup(std::shared_ptr<ApiClient> api,
                                                      RegulatoryRequest request,
                                                      std::vector<nlohmann::json> values);
engine::Task<std::optional<RegulatoryResult>> regulatorySubmissionStatus(std::shared_ptr<ApiClient> api,
                                                                         RegulatoryRequest request);
engine::Task<RegulatoryResult> resumeRegulatorySubmission(std::shared_ptr<ApiClient> api,
                                                          RegulatoryRequest request);
engine::Task<std::optional<RegulatoryResult>> cancelRegulatorySubmission(std::shared_ptr<ApiClient> api,
                                                                         RegulatoryRequest request);

}  // namespace velmora::numbers
