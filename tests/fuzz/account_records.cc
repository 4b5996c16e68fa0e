// Reads the input as the account's records, one per line: the profile, the registered numbers, the same
// value through every tolerant reader of the account answers, the AI numbers, the rental countries and the
// daily-code status.
//
// Properties: a strict reading fails only with JsonDecodeError, whose path starts at the root; the tolerant
// readers never throw; a profile's consent rules agree with each other (mandatory means every required
// type is current, current means accepted, outdated means accepted and not current), its capabilities come
// once each and its account locale is a supported locale; the numbers' slots stay within 0..99 where they
// are clamped, buying follows the remaining rental slots, no count exceeds the list and a number's caller-id
// facts agree; the catalogue list holds objects only, each entry of a map with its group; the AI numbers
// have a default exactly when they have entries, and every rental country has a code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_json.h"
#include "clientcore/core/models/account/security_code_status.h"
#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/models/numbers/rental_country.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;
namespace engine = velmora::engine;

namespace {

constexpr int kMaxDepth = 64;

std::optional<nlohmann::json> parse(const std::string& text) {
  engine::BoundedJson<> read = engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

// Runs a strict reading; true when it accepted the value.
template <typename Read>
bool strictly(Read read) {
  try {
    read();
    return true;
  } catch (const engine::JsonDecodeError& error) {
    require(error.path().rfind("$", 0) == 0, "a failure names its path from the root");
    return false;
  }
}

template <typename T>
bool noRepeats(const std::vector<T>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (list[i] == list[j]) return false;
    }
  }
  return true;
}

void readProfile(const nlohmann::json& json) {
  std::optional<velmora::BasicProfile> read;
  if (!strictly([&] { read = velmora::BasicProfile::fromJson(json); })) return;
  const velmora::BasicProfile& p = *read;
  bool allCurrent = true;
  for (std::string_view type : velmora::kRequiredConsentTypes)
    allCurrent = allCurrent && p.isConsentCurrent(type);
  require(p.hasMandatoryConsents() == allCurrent, "mandatory consents are the required types, each current");
  for (const auto& [type, entry] : p.consents) {
    require(!p.isConsentCurrent(type) || entry.isAccepted(), "a current consent is accepted");
    require(!p.isConsentOutdated(type) || (entry.isAccepted() && !p.isConsentCurrent(type)),
            "an outdated consent is accepted and not current");
    require(!(entry.isAccepted() && entry.isWithdrawn()), "no consent is accepted and withdrawn");
    require(!p.consentVersionToRecord(type).empty(), "a consent always has a version to record");
  }
  require(noRepeats(p.preferredCapabilities), "each capability once");
  if (const std::optional<velmora::i18n::Locale> locale = p.accountLocale()) {
    require(velmora::i18n::matchSupportedLocale(*locale) == *locale, "the account locale is a supported one");
  }
}

void readNumbers(const nlohmann::json& json) {
  std::optional<velmora::RegisteredNumbersData> read;
  if (!strictly([&] { read = velmora::RegisteredNumbersData::fromJson(json); })) return;
  const velmora::RegisteredNumbersData& d = *read;
  const auto size = static_cast<std::int64_t>(d.registeredNumbers.size());
  require(d.remainingOutboundSlots() >= 0 && d.remainingOutboundSlots() <= 99, "outbound slots within 0..99");
  require(d.remainingSlots() >= 0 && d.remainingSlots() <= 99, "slots within 0..99");
  require(d.didOrderableSlots || (d.remainingDIDSlots() >= 0 && d.remainingDIDSlots() <= 99),
          "rental slots of the limits within 0..99");
  require(d.canBuyDID() == (d.remainingDIDSlots() > 0), "buying follows the rental slots");
  require(d.nonDIDCount() <= size && d.heldRentedNumberCount() <= size, "no count exceeds the list");
  for (const velmora::ProfileRegisteredNumber& n : d.registeredNumbers) {
    require(!n.isOutboundEligible() || n.isOutboundVerified(), "an eligible caller id is verified");
    require(n.isPrepaidCallerBlocked() == (n.isOutboundVerified() && !n.isOutboundEligible()),
            "blocked is verified and not eligible");
    require(!(n.isReleasing() && (n.isHeldRentedNumber() || n.isOutboundVerified())),
            "a number being released is neither held nor a caller id");
  }
}

void readTolerantly(const nlohmann::json& json) {
  namespace pj = velmora::profile_json;
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      (void)value;
      (void)pj::field(json, key, "fallback");
      (void)pj::boolField(json, key, key, true);
      (void)pj::intField(json, key);
      (void)pj::stringField(json, key, std::nullopt, "fallback");
      (void)pj::optionalStringField(json, key);
      (void)pj::doubleField(json, key);
      (void)pj::dateTimeField(json, key);
      if (value.is_string()) (void)pj::supportedLocaleForTag(value.get<std::string>());
    }
  }
  for (const auto& [key, value] : pj::stringMapField(json)) {
    require(!value.empty(), "a string map holds non-empty texts only");
  }
  require(noRepeats(pj::capabilitiesField(json)), "each capability once");
  for (const nlohmann::json& entry : velmora::profileJsonMapList(json)) {
    require(entry.is_object(), "a catalogue list holds objects");
    require(!json.is_object() || entry.contains("group"), "an entry of a map of groups has its group");
  }
}

void readCatalogues(const nlohmann::json& ai, const nlohmann::json& countries, const nlohmann::json& code) {
  std::optional<velmora::AINumbersData> numbers;
  if (strictly([&] { numbers = velmora::AINumbersData::fromJson(ai); })) {
    require(numbers->defaultNumber().has_value() == !numbers->numbers.empty(),
            "a default exactly with entries");
  }
  std::vector<velmora::RentalCountry> list;
  if (strictly([&] { list = velmora::RentalCountry::listFromJson(countries); })) {
    for (const velmora::RentalCountry& country : list)
      require(!country.code.empty(), "every country has a code");
  }
  (void)strictly([&] { (void)velmora::SecurityCodeStatus::fromJson(code); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  std::vector<nlohmann::json> values;
  for (std::size_t i = 0; i < 6; ++i) {
    std::optional<nlohmann::json> value = i < fields.size() ? parse(fields[i]) : std::nullopt;
    values.push_back(value ? std::move(*value) : nlohmann::json());
  }
  readProfile(values[0]);
  readNumbers(values[1]);
  readTolerantly(values[2]);
  readCatalogues(values[3], values[4], values[5]);
  return 0;
}
