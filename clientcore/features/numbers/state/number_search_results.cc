/*
 * Turns the JSON of a number search into typed values and formats phone numbers for display. Both
 * fromJson methods run a private reader inside readContract with the same message, so a single
 * number and a whole answer fail alike. Absent keys give defaults such as an empty string, false
 * or zero.
 */
#include "clientcore/features/numbers/state/number_search_results.h"

#include <cmath>
#include <optional>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/json_contract.h"
#include "engine/json/json_reader.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kInvalid = "Invalid number search answer";

// The number type and the voice flag are read and dropped: a value of the wrong type there still
// fails the answer.
AvailableNumber readNumber(const engine::JsonReader& in) {
  requireJsonObject(in);
  AvailableNumber number;
  number.phoneNumber = in.optionalOr<std::string>("phone_number", "");
  number.country = in.optionalOr<std::string>("country", "");
  number.region = in.optionalOr<std::string>("region", "");
  number.city = in.optionalOr<std::string>("city", "");
  (void)in.optional<std::string>("phone_number_type");
  if (const std::optional<engine::JsonReader> features = in.optionalMember("features")) {
    requireJsonObject(*features);
    number.sms = features->optionalOr<bool>("sms", false);
    (void)features->optional<bool>("voice");
  }
  return number;
}

AvailableNumbersResponse readResponse(const engine::JsonReader& in) {
  requireJsonObject(in);
  AvailableNumbersResponse response;
  if (const std::optional<engine::JsonReader> numbers = in.optionalMember("numbers")) {
    for (const engine::JsonReader& item : numbers->elements()) {
      if (item.isObject()) response.numbers.push_back(readNumber(item));
    }
  }
  if (const std::optional<engine::JsonReader> total = in.optionalMember("total")) {
    if (!total->raw().is_number()) total->fail("expected a number");
    // The fraction goes, so 12.9 becomes 12. The bound below keeps the cast within the range of
    // int64_t; a total of 2e15 gives 0.
    const double value = std::trunc(total->raw().get<double>());
    response.total = std::isfinite(value) && std::fabs(value) < 1e15 ? static_cast<std::int64_t>(value) : 0;
  }
  response.requiresDocuments = in.optionalOr<bool>("requires_documents", false);
  response.documentsStatus = in.optionalOr<std::string>("documents_status", "");
  return response;
}

}  // namespace

AvailableNumber AvailableNumber::fromJson(const nlohmann::json& json) {
  return readContract(kInvalid, [&] { return readNumber(engine::JsonReader(json)); });
}

std::string AvailableNumber::formattedNumber() const {
  // The length is checked first, which keeps the substr calls in range. "+12025550123" gives "+1
  // (202) 555-0123", while "+447700900123" has thirteen characters and stays as it is.
  if (phoneNumber.size() != 12 || phoneNumber.rfind("+1", 0) != 0) return phoneNumber;
  return "+1 (" + phoneNumber.substr(2, 3) + ") " + phoneNumber.substr(5, 3) + "-" + phoneNumber.substr(8, 4);
}

AvailableNumbersResponse AvailableNumbersResponse::fromJson(const nlohmann::json& json) {
  return readContract(kInvalid, [&] { return readResponse(engine::JsonReader(json)); });
}

}  // namespace velmora::numbers
