#include "clientcore/features/numbers/state/number_search_results.h"

#include <cmath>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::numbers {
namespace {

[[noreturn]] void invalid() { throw FormatError("Invalid number search answer"); }

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string text(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return "";
  if (!value->is_string()) invalid();
  return value->get<std::string>();
}

bool flag(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return false;
  if (!value->is_boolean()) invalid();
  return value->get<bool>();
}

}  // namespace

AvailableNumber AvailableNumber::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) invalid();
  AvailableNumber number;
  number.phoneNumber = text(json, "phone_number");
  number.country = text(json, "country");
  number.region = text(json, "region");
  number.city = text(json, "city");
  (void)text(json, "phone_number_type");
  if (const nlohmann::json* features = member(json, "features")) {
    if (!features->is_object()) invalid();
    number.sms = flag(*features, "sms");
    (void)flag(*features, "voice");
  }
  return number;
}

std::string AvailableNumber::formattedNumber() const {
  if (phoneNumber.size() != 12 || phoneNumber.rfind("+1", 0) != 0) return phoneNumber;
  return "+1 (" + phoneNumber.substr(2, 3) + ") " + phoneNumber.substr(5, 3) + "-" + phoneNumber.substr(8, 4);
}

AvailableNumbersResponse AvailableNumbersResponse::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) invalid();
  AvailableNumbersResponse response;
  if (const nlohmann::json* numbers = member(json, "numbers")) {
    if (!numbers->is_array()) invalid();
    for (const nlohmann::json& item : *numbers) {
      if (item.is_object()) response.numbers.push_back(AvailableNumber::fromJson(item));
    }
  }
  if (const nlohmann::json* total = member(json, "total")) {
    if (!total->is_number()) invalid();
    const double value = std::trunc(total->get<double>());
    response.total = std::isfinite(value) && std::fabs(value) < 1e15 ? static_cast<std::int64_t>(value) : 0;
  }
  response.requiresDocuments = flag(json, "requires_documents");
  response.documentsStatus = text(json, "documents_status");
  return response;
}

}  // namespace velmora::numbers
