#pragma once

// The answer of a number search (GET "/me/numbers/available"): the orderable numbers of one country, how
// many the service found in all, and whether that country needs regulatory documents. A present key of the
// wrong JSON type fails the whole answer with FormatError "Invalid number search answer", which the search
// screen shows like any other failed search; items of "numbers" that are not objects are skipped.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmora::numbers {

struct AvailableNumber {
  std::string phoneNumber;
  std::string country;
  std::string region;
  std::string city;
  bool sms = false;

  static AvailableNumber fromJson(const nlohmann::json& json);
  // "+1" numbers of twelve characters in North American grouping, "+1 (AAA) BBB-CCCC"; others unchanged.
  std::string formattedNumber() const;
};

struct AvailableNumbersResponse {
  std::vector<AvailableNumber> numbers;
  std::int64_t total = 0;
  bool requiresDocuments = false;
  std::string documentsStatus;

  static AvailableNumbersResponse fromJson(const nlohmann::json& json);
};

}  // namespace velmora::numbers
