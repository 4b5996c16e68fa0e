/*
 * Filters the registered numbers of an answer down to those the user may keep, in the answer's
 * order. Each entry must be an object, purchased and not on its way out, and then needs an id and
 * a phone text; whatever fails a test is passed over without an error. The small helpers read
 * single members and turn missing or mistyped ones into a neutral value, so the loop needs no type
 * checks of its own.
 */
#include "clientcore/core/models/billing/number_keep_candidate.h"

#include <algorithm>
#include <set>

namespace velmora {

namespace {

std::string nonEmptyText(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// A missing member, or one of another type such as the number 1, means not purchased.
bool purchased(const nlohmann::json& entry) {
  const auto found = entry.find("is_purchased_did");
  if (found == entry.end()) return false;
  if (found->is_boolean()) return found->get<bool>();
  if (!found->is_string()) return false;
  std::string text = found->get<std::string>();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "true";
}

// One sign is enough: the status, a release id or release status with text in it, or the retention
// state. A null `release_id` reads as empty and so is no sign.
bool releasing(const nlohmann::json& entry) {
  const std::string status = nonEmptyText(entry, "status");
  if (status == "releasing" || status == "released") return true;
  if (!nonEmptyText(entry, "release_id").empty() || !nonEmptyText(entry, "release_status").empty())
    return true;
  const auto retention = entry.find("rental_retention");
  return retention != entry.end() && retention->is_object() &&
         nonEmptyText(*retention, "state") == "releasing";
}

}  // namespace

std::vector<NumberKeepCandidate> NumberKeepCandidate::fromNumbersJson(const nlohmann::json& answer) {
  std::vector<NumberKeepCandidate> out;
  if (!answer.is_object()) return out;
  const auto list = answer.find("registered_numbers");
  if (list == answer.end() || !list->is_array()) return out;
  std::set<std::string> seen;
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object() || !purchased(entry) || releasing(entry)) continue;
    std::string id = nonEmptyText(entry, "purchase_id");
    if (id.empty()) id = nonEmptyText(entry, "assignment_id");
    std::string phone = nonEmptyText(entry, "phone_e164");
    if (phone.empty()) phone = nonEmptyText(entry, "number");
    // The id is recorded last, after both texts are known to be present. An entry without a phone
    // therefore does not claim its id, and a later complete entry with the same id is still
    // listed.
    if (id.empty() || phone.empty() || !seen.insert(id).second) continue;
    out.push_back({.id = std::move(id), .phone = std::move(phone), .label = nonEmptyText(entry, "label")});
  }
  return out;
}

}  // namespace velmora
