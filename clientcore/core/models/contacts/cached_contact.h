#pragma once

// CachedContact: one contact as the contacts cache keeps it, so that a number can be turned into a name
// without asking the service. A server contact becomes one through fromServerContact (its numbers reduced
// to digits, numbers too short to match dropped); the cache stores its lists in the JSON form of
// toJson/fromJson and reads it back at the next start. Immutable value.
//
//   CachedContact cached = CachedContact::fromServerContact(ServerContact::fromJson(entry));
//   cached.phoneNumbers();          // {"14155550134"}: what the phone index is built from
//   cached.originalPhoneNumbers();  // {"+1 (415) 555-0134"}: what is shown, position for position

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/contacts/contact_models.h"

namespace velmora {

class CachedContact {
 public:
  // Contacts the user created in the app; only those may be edited and deleted there.
  static constexpr const char* kManualSource = "manual";
  // A number keeps its place in the lists only with at least this many digits.
  static constexpr std::size_t kMinimumDigits = 7;

  CachedContact(std::string id, std::string displayName, std::vector<std::string> phoneNumbers,
                std::vector<std::string> originalPhoneNumbers, std::vector<std::string> emails,
                std::optional<std::string> photoUrl, bool isFromServer, std::string source);

  // The server contact's id, name, avatar and source, its e-mail addresses in order, and for each phone
  // entry with at least kMinimumDigits decimal digits those digits and the number as received.
  static CachedContact fromServerContact(const ServerContact& contact);
  // The stored form. "id" and "displayName" must be texts; the three lists are lists of texts (absent:
  // empty, as is null); "photoUrl" is an optional text, "isFromServer" an optional bool (absent: false),
  // "source" an optional text (absent: ""). Anything else fails with FormatError, which names the member but
  // never quotes a value.
  static CachedContact fromJson(const nlohmann::json& json);
  // Every member of the stored form; a missing photo is null.
  nlohmann::json toJson() const;

  const std::string& id() const { return id_; }
  const std::string& displayName() const { return displayName_; }
  const std::vector<std::string>& phoneNumbers() const { return phoneNumbers_; }
  const std::vector<std::string>& originalPhoneNumbers() const { return originalPhoneNumbers_; }
  const std::vector<std::string>& emails() const { return emails_; }
  const std::optional<std::string>& photoUrl() const { return photoUrl_; }
  bool isFromServer() const { return isFromServer_; }
  const std::string& source() const { return source_; }
  bool isManual() const { return source_ == kManualSource; }

  bool operator==(const CachedContact&) const = default;

 private:
  std::string id_;
  std::string displayName_;
  std::vector<std::string> phoneNumbers_;
  std::vector<std::string> originalPhoneNumbers_;
  std::vector<std::string> emails_;
  std::optional<std::string> photoUrl_;
  bool isFromServer_ = false;
  std::string source_;
};

// The key under which a number is indexed and looked up: its ASCII digits, the last 10 of them when there
// are more, all of them from 7 to 9, none below 7. A number with a country prefix, with a "00" prefix or
// with none meets the same key as long as the last 10 digits agree.
std::optional<std::string> contactPhoneKey(std::string_view number);

// The ASCII digits of a text, in order.
std::string contactDigits(std::string_view text);

// A name or an address lower-cased by Unicode's rules (text that is not UTF-8 is made valid first), the form
// names are searched and addresses indexed in.
std::string contactLowerCase(std::string_view text);

}  // namespace velmora
