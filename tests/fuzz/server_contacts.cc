// Reads the input as a contact of the service's contact pages, the way the contact sync decodes them.
//
// Properties: a contact is either read or refused with JsonTypeError (a page fails on nothing else); a
// contact that was read writes back as JSON that reads back to the same contact, also after a trip through
// the canonical JSON writer; its primary phone and e-mail are those of its first entries; and the canonical
// text of the input reads back to the input itself and is its own canonical text.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/contact_models.h"
#include "clientcore/core/utils/canonical_json.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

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

  std::optional<ServerContact> contact;
  try {
    contact = ServerContact::fromJson(input);
  } catch (const JsonTypeError&) {
    return 0;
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
