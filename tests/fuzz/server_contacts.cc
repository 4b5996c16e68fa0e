// Reads the input as a contact of the service's contact pages, the way the contact sync decodes them, and as
// a contact of the contacts cache's stored list.
//
// Properties: a contact is either read or refused with JsonTypeError (a page fails on nothing else); a
// contact that was read writes back as JSON that reads back to the same contact, also after a trip through
// the canonical JSON writer; its primary phone and e-mail are those of its first entries; and the canonical
// text of the input reads back to the input itself and is its own canonical text. The cache's form of a
// contact keeps only numbers of at least seven digits, as digits beside the number as received, and reads
// back to itself; a stored contact is either read or refused with FormatError.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/utils/canonical_json.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::CachedContact;
using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::ServerContact;
using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<nlohmann::json> read = velmora::fuzz::parseAnswer(velmora::fuzz::asText(data, size));
  if (!read) return 0;
  const nlohmann::json& input = *read;

  const std::string canonical = velmora::utils::canonicalJson(input);
  require(nlohmann::json::parse(canonical) == input, "the canonical text reads back to the value");
  require(velmora::utils::canonicalJson(nlohmann::json::parse(canonical)) == canonical,
          "the canonical text is its own canonical text");

  try {
    const CachedContact stored = CachedContact::fromJson(input);
    require(CachedContact::fromJson(stored.toJson()) == stored, "a stored contact written back reads back");
  } catch (const FormatError&) {
  }

  std::optional<ServerContact> contact;
  try {
    contact = ServerContact::fromJson(input);
  } catch (const JsonTypeError&) {
    return 0;
  }
  const CachedContact cached = CachedContact::fromServerContact(*contact);
  require(CachedContact::fromJson(cached.toJson()) == cached, "a cached contact written back reads back");
  require(cached.phoneNumbers().size() == cached.originalPhoneNumbers().size(), "the number lists pair up");
  for (std::size_t i = 0; i < cached.phoneNumbers().size(); ++i) {
    const std::string& digits = cached.phoneNumbers()[i];
    require(digits.size() >= CachedContact::kMinimumDigits, "a cached number has at least seven digits");
    require(velmora::contactDigits(cached.originalPhoneNumbers()[i]) == digits,
            "the digits are the number's");
    const std::optional<std::string> key = velmora::contactPhoneKey(digits);
    require(key && digits.ends_with(*key) && key->size() == std::min<std::size_t>(digits.size(), 10),
            "the phone key is the last ten digits or all of them");
  }
  require(ServerContact::fromJson(contact->toJson()) == *contact,
          "a contact written back reads back to itself");
  require(ServerContact::fromJson(nlohmann::json::parse(velmora::utils::canonicalJson(contact->toJson()))) ==
              *contact,
          "a contact's canonical text reads back to itself");
  require(contact->primaryPhone() == (contact->phoneNumbers().empty()
                                          ? std::nullopt
                                          : std::optional<std::string>(contact->phoneNumbers()[0].number())),
          "the primary phone is the first one");
  require(contact->primaryEmail() == (contact->emails().empty()
                                          ? std::nullopt
                                          : std::optional<std::string>(contact->emails()[0].address())),
          "the primary e-mail is the first one");
  for (const auto& phone : contact->phoneNumbers()) {
    require(phone.normalizedNumber() == phone.number(), "a phone read from the service has one number");
  }
  return 0;
}
