/*
 * Converts a contact between the service's record, the cached value and the JSON form kept in
 * storage, and reduces numbers and names to the forms they are matched by. A server contact's
 * numbers pass through contactDigits into two parallel lists, digits and text as received, which
 * toJson writes and fromJson reads under the same keys. Reading stored JSON throws on a wrong type
 * but accepts absent lists and optional members. The phone key is built on the same digit filter
 * and minimum length, so a number kept in the cached lists also has a key.
 */
#include "clientcore/core/models/contacts/cached_contact.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace {

constexpr std::size_t kKeyDigits = 10;

// An empty text passes; a missing key, null or any other type fails. The message carries the key
// and leaves the value out.
std::string requiredText(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string())
    throw FormatError(std::string("Stored contact has no text \"") + key + "\"");
  return found->get<std::string>();
}

std::vector<std::string> textList(const nlohmann::json& json, const char* key) {
  std::vector<std::string> texts;
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return texts;
  if (!found->is_array()) throw FormatError(std::string("Stored contact's \"") + key + "\" is not a list");
  texts.reserve(found->size());
  // One element of another type fails the whole list. Skipping it would shift the later positions,
  // and the two phone lists are matched by position.
  for (const nlohmann::json& element : *found) {
    if (!element.is_string())
      throw FormatError(std::string("Stored contact's \"") + key + "\" holds a value that is not a text");
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace

std::string contactDigits(std::string_view text) {
  std::string digits;
  // Comparing with '0' to '9' keeps the locale out of it and drops the bytes of non-ASCII digits.
  for (char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

std::string contactLowerCase(std::string_view text) {
  // The size is passed because a string_view need not end in a zero byte. The result does, hence
  // the -1 below. Both buffers belong to GLib's allocator and must go back through g_free.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  gchar* lower = g_utf8_strdown(valid, -1);
  std::string out(lower);
  g_free(lower);
  g_free(valid);
  return out;
}

std::optional<std::string> contactPhoneKey(std::string_view number) {
  std::string digits = contactDigits(number);
  if (digits.size() < CachedContact::kMinimumDigits) return std::nullopt;
  // Cuts from the front: the 11 digits 14155550134 lose one and become 4155550134, while the 7
  // digits 5550134 stay whole.
  if (digits.size() > kKeyDigits) digits.erase(0, digits.size() - kKeyDigits);
  return digits;
}

CachedContact::CachedContact(std::string id, std::string displayName, std::vector<std::string> phoneNumbers,
                             std::vector<std::string> originalPhoneNumbers, std::vector<std::string> emails,
                             std::optional<std::string> photoUrl, bool isFromServer, std::string source)
    : id_(std::move(id)),
      displayName_(std::move(displayName)),
      phoneNumbers_(std::move(phoneNumbers)),
      originalPhoneNumbers_(std::move(originalPhoneNumbers)),
      emails_(std::move(emails)),
      photoUrl_(std::move(photoUrl)),
      isFromServer_(isFromServer),
      source_(std::move(source)) {}

// Labels and the deletion time are not carried over, so the result cannot tell that a contact was
// deleted; the caller has to look at deletedAt() itself.
CachedContact CachedContact::fromServerContact(const ServerContact& contact) {
  std::vector<std::string> digitsOnly;
  std::vector<std::string> asReceived;
  for (const ContactPhoneNumber& phone : contact.phoneNumbers()) {
    std::string digits = contactDigits(phone.number());
    // Skipping before either push keeps both lists in step, so one index means the same phone
    // entry in each. A number such as "911", with three digits, appears in neither.
    if (digits.size() < kMinimumDigits) continue;
    digitsOnly.push_back(std::move(digits));
    asReceived.push_back(phone.number());
  }
  std::vector<std::string> emails;
  emails.reserve(contact.emails().size());
  for (const ContactEmail& email : contact.emails()) emails.push_back(email.address());
  return CachedContact(contact.id(), contact.displayName(), std::move(digitsOnly), std::move(asReceived),
                       std::move(emails), contact.avatarUrl(), true, contact.source());
}

CachedContact CachedContact::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatError("Stored contact is not an object");
  std::string id = requiredText(json, "id");
  std::string name = requiredText(json, "displayName");
  std::vector<std::string> phones = textList(json, "phoneNumbers");
  std::vector<std::string> originals = textList(json, "originalPhoneNumbers");
  std::vector<std::string> emails = textList(json, "emails");
  std::optional<std::string> photo;
  // Null is accepted like an absent key because toJson writes null for a missing photo.
  if (const auto found = json.find("photoUrl"); found != json.end() && !found->is_null()) {
    if (!found->is_string()) throw FormatError("Stored contact's \"photoUrl\" is not a text");
    photo = found->get<std::string>();
  }
  bool fromServer = false;
  if (const auto found = json.find("isFromServer"); found != json.end() && !found->is_null()) {
    if (!found->is_boolean()) throw FormatError("Stored contact's \"isFromServer\" is not a bool");
    fromServer = found->get<bool>();
  }
  std::string source;
  if (const auto found = json.find("source"); found != json.end() && !found->is_null()) {
    if (!found->is_string()) throw FormatError("Stored contact's \"source\" is not a text");
    source = found->get<std::string>();
  }
  return CachedContact(std::move(id), std::move(name), std::move(phones), std::move(originals),
                       std::move(emails), std::move(photo), fromServer, std::move(source));
}

nlohmann::json CachedContact::toJson() const {
  // nlohmann builds an object from these braces only because each element is a pair that starts
  // with a text; a single element of another shape would turn the whole into an array.
  return {{"id", id_},
          {"displayName", displayName_},
          {"phoneNumbers", phoneNumbers_},
          {"originalPhoneNumbers", originalPhoneNumbers_},
          {"emails", emails_},
          {"photoUrl", photoUrl_ ? nlohmann::json(*photoUrl_) : nlohmann::json(nullptr)},
          {"isFromServer", isFromServer_},
          {"source", source_}};
}

}  // namespace velmora
