#pragma once

// The records of an address-book contact as the service stores it: ServerContact with its phone numbers
// (ContactPhoneNumber) and e-mail addresses (ContactEmail). The contact sync decodes the service's contact
// pages with ServerContact::fromJson, the contacts cache merges them, the phone tab shows them and the edit
// screen builds one (source "manual") from a cached contact. Immutable values; a contact owns its lists.
//
// Only the snake-case member names are read. Missing and null members take their defaults and never fail;
// a member of another JSON type fails the whole contact with JsonTypeError (so one bad contact fails the page
// it came in).
//
//   ServerContact contact = ServerContact::fromJson(body);   // {"contact_id": "c1", "phone_numbers": [...]}
//   if (contact.deletedAt()) cache.remove(contact.id());     // a deletion mark, not a contact to keep

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class ContactPhoneNumber {
 public:
  // `normalizedNumber` is what matching uses (the cache's digits-only form for a contact built from the
  // cache); `number` is the number as stored and shown.
  ContactPhoneNumber(std::string normalizedNumber, std::string number, std::string label);

  // Both numbers from "number", the label from "label"; missing or null members are empty texts.
  static ContactPhoneNumber fromJson(const nlohmann::json& json);
  // {"number": number, "label": label}; the normalized number is not written.
  nlohmann::json toJson() const;
  // "ContactPhoneNumber(number: <normalized number>, label: <label>)".
  std::string toString() const;

  const std::string& normalizedNumber() const { return normalizedNumber_; }
  const std::string& number() const { return number_; }
  const std::string& label() const { return label_; }

  bool operator==(const ContactPhoneNumber&) const = default;

 private:
  std::string normalizedNumber_;
  std::string number_;
  std::string label_;
};

class ContactEmail {
 public:
  ContactEmail(std::string address, std::string label);

  // From "address" and "label"; missing or null members are empty texts.
  static ContactEmail fromJson(const nlohmann::json& json);
  // {"address": address, "label": label}.
  nlohmann::json toJson() const;
  // "ContactEmail(email: <address>, label: <label>)".
  std::string toString() const;

  const std::string& address() const { return address_; }
  const std::string& label() const { return label_; }

  bool operator==(const ContactEmail&) const = default;

 private:
  std::string address_;
  std::string label_;
};

class ServerContact {
 public:
  static constexpr const char* kDefaultSource = "device_sync";
  // The source of contacts created in the app; only those may be edited in the app.
  static constexpr const char* kManualSource = "manual";

  ServerContact(std::string id, std::string displayName, std::vector<ContactPhoneNumber> phoneNumbers,
                std::vector<ContactEmail> emails, std::optional<std::string> avatarUrl, std::string source,
                std::optional<utils::UtcInstant> deletedAt = std::nullopt);

  // "contact_id", "display_name", "phone_numbers", "emails", "avatar_url", "source" and "deleted_at"; a
  // "deleted_at" text that is no date-time (one without a zone is local time) means not deleted.
  static ServerContact fromJson(const nlohmann::json& json);
  // The same members; "avatar_url" and "deleted_at" only when present, the deletion time in UTC.
  nlohmann::json toJson() const;
  // "ServerContact(id: <id>, name: <name>, source: <source>, phones: <count>, emails: <count>)".
  std::string toString() const;

  const std::string& id() const { return id_; }
  const std::string& displayName() const { return displayName_; }
  const std::vector<ContactPhoneNumber>& phoneNumbers() const { return phoneNumbers_; }
  const std::vector<ContactEmail>& emails() const { return emails_; }
  const std::optional<std::string>& avatarUrl() const { return avatarUrl_; }
  const std::string& source() const { return source_; }
  const std::optional<utils::UtcInstant>& deletedAt() const { return deletedAt_; }

  // The number of the first phone entry, the address of the first e-mail entry.
  std::optional<std::string> primaryPhone() const;
  std::optional<std::string> primaryEmail() const;

  bool operator==(const ServerContact&) const = default;

 private:
  std::string id_;
  std::string displayName_;
  std::vector<ContactPhoneNumber> phoneNumbers_;
  std::vector<ContactEmail> emails_;
  std::optional<std::string> avatarUrl_;
  std::string source_;
  std::optional<utils::UtcInstant> deletedAt_;
};

}  // namespace velmora
