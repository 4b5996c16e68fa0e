/*
 * Reads and writes the service's JSON for contacts and their phone and e-mail entries.
 * ServerContact::fromJson hands each list element to that entry's own fromJson, and the helpers at
 * the top apply one set of rules for missing, null and mistyped members at both levels. Writing
 * goes down the same way through each entry's toJson. The normalized number is not written, so a
 * contact whose normalized and shown numbers differ does not compare equal after a round trip.
 */
#include "clientcore/core/models/contacts/contact_models.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

namespace {

// contract::member answers nullptr for a value that is no object, so without this check a list or
// a number would decode as a record made of defaults.
const nlohmann::json& requireObject(const nlohmann::json& json) {
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  return json;
}

// A text member; nothing when it is missing or null.
std::optional<std::string> optionalText(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = contract::member(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw JsonTypeError("a JSON string");
  return value->get<std::string>();
}

// The fallback stands in for a missing or null member only. An empty text is kept: "source": ""
// stays empty and does not become kDefaultSource.
std::string textOr(const nlohmann::json& object, std::string_view key, std::string fallback) {
  std::optional<std::string> value = optionalText(object, key);
  return value ? std::move(*value) : std::move(fallback);
}

// Record needs a static fromJson that takes a JSON value. The order of the list is kept, which
// primaryPhone and primaryEmail depend on, and an error from one element leaves the function with
// no partial list returned.
template <typename Record>
std::vector<Record> listOf(const nlohmann::json& object, std::string_view key) {
  std::vector<Record> records;
  const nlohmann::json* value = contract::member(object, key);
  if (!value || value->is_null()) return records;
  if (!value->is_array()) throw JsonTypeError("a JSON array");
  records.reserve(value->size());
  for (const nlohmann::json& element : *value) records.push_back(Record::fromJson(element));
  return records;
}

}  // namespace

// The matching form comes first and the shown form second. Both are plain texts, so the compiler
// does not notice when they are swapped.
ContactPhoneNumber::ContactPhoneNumber(std::string normalizedNumber, std::string number, std::string label)
    : normalizedNumber_(std::move(normalizedNumber)), number_(std::move(number)), label_(std::move(label)) {}

ContactPhoneNumber ContactPhoneNumber::fromJson(const nlohmann::json& json) {
  requireObject(json);
  std::string number = textOr(json, "number", "");
  // The text goes into both members unchanged, with no digits extracted: "+1 (415) 555-0134" is
  // also the normalized number here. CachedContact::fromServerContact therefore derives the digits
  // itself from number().
  return ContactPhoneNumber(number, number, textOr(json, "label", ""));
}

nlohmann::json ContactPhoneNumber::toJson() const { return {{"number", number_}, {"label", label_}}; }

std::string ContactPhoneNumber::toString() const {
  return "ContactPhoneNumber(number: " + normalizedNumber_ + ", label: " + label_ + ")";
}

ContactEmail::ContactEmail(std::string address, std::string label)
    : address_(std::move(address)), label_(std::move(label)) {}

ContactEmail ContactEmail::fromJson(const nlohmann::json& json) {
  requireObject(json);
  return ContactEmail(textOr(json, "address", ""), textOr(json, "label", ""));
}

nlohmann::json ContactEmail::toJson() const { return {{"address", address_}, {"label", label_}}; }

std::string ContactEmail::toString() const {
  return "ContactEmail(email: " + address_ + ", label: " + label_ + ")";
}

ServerContact::ServerContact(std::string id, std::string displayName,
                             std::vector<ContactPhoneNumber> phoneNumbers, std::vector<ContactEmail> emails,
                             std::optional<std::string> avatarUrl, std::string source,
                             std::optional<utils::UtcInstant> deletedAt)
    : id_(std::move(id)),
      displayName_(std::move(displayName)),
      phoneNumbers_(std::move(phoneNumbers)),
      emails_(std::move(emails)),
      avatarUrl_(std::move(avatarUrl)),
      source_(std::move(source)),
      deletedAt_(deletedAt) {}

ServerContact ServerContact::fromJson(const nlohmann::json& json) {
  requireObject(json);
  // The lists are decoded before the texts, so when several members have a wrong type, the error
  // thrown comes from a list.
  std::vector<ContactPhoneNumber> phones = listOf<ContactPhoneNumber>(json, "phone_numbers");
  std::vector<ContactEmail> emails = listOf<ContactEmail>(json, "emails");
  std::string id = textOr(json, "contact_id", "");
  std::string name = textOr(json, "display_name", "");
  std::optional<std::string> avatar = optionalText(json, "avatar_url");
  std::string source = textOr(json, "source", kDefaultSource);
  std::optional<utils::UtcInstant> deletedAt;
  if (const std::optional<std::string> deleted = optionalText(json, "deleted_at")) {
    deletedAt = utils::parseDateTime(*deleted);
  }
  return ServerContact(std::move(id), std::move(name), std::move(phones), std::move(emails),
                       std::move(avatar), std::move(source), deletedAt);
}

nlohmann::json ServerContact::toJson() const {
  // Starts as an explicit array because a default-constructed JSON value is null, and a contact
  // without numbers would then be written with null instead of [].
  nlohmann::json phones = nlohmann::json::array();
  for (const ContactPhoneNumber& phone : phoneNumbers_) phones.push_back(phone.toJson());
  nlohmann::json emails = nlohmann::json::array();
  for (const ContactEmail& email : emails_) emails.push_back(email.toJson());
  nlohmann::json out{{"contact_id", id_},
                     {"display_name", displayName_},
                     {"phone_numbers", std::move(phones)},
                     {"emails", std::move(emails)},
                     {"source", source_}};
  // Leaving the key out and writing null would read back alike, since optionalText treats both as
  // nothing.
  if (avatarUrl_) out["avatar_url"] = *avatarUrl_;
  if (deletedAt_) out["deleted_at"] = utils::formatUtcInstant(*deletedAt_);
  return out;
}

// The name appears in clear, while numbers and addresses show up only as counts.
std::string ServerContact::toString() const {
  return "ServerContact(id: " + id_ + ", name: " + displayName_ + ", source: " + source_ +
         ", phones: " + std::to_string(phoneNumbers_.size()) + ", emails: " + std::to_string(emails_.size()) +
         ")";
}

// Takes the first entry as it stands, in its shown form. An entry decoded without "number" gives
// an empty text, which differs from the nothing returned for an empty list.
std::optional<std::string> ServerContact::primaryPhone() const {
  if (phoneNumbers_.empty()) return std::nullopt;
  return phoneNumbers_.front().number();
}

std::optional<std::string> ServerContact::primaryEmail() const {
  if (emails_.empty()) return std::nullopt;
  return emails_.front().address();
}

}  // namespace velmora
