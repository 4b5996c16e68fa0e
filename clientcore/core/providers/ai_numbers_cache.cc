/*
 * Keeps the account's AI numbers in memory with a copy in the preferences, and classifies a
 * dialled number against them. Loading and updating both fill the list and then derive the E.164
 * forms from it; only an update writes back to the store. A lookup turns the dialled text into the
 * same form and compares it with the derived ones, so it depends on the two vectors staying in
 * step.
 */
#include "clientcore/core/providers/ai_numbers_cache.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/json/bounded_parse.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "AINumbersCache";
// An array of flat objects.
constexpr int kMaxStoredDepth = 8;

// Changes only the ASCII letters, whatever the locale; the bytes of other UTF-8 characters pass
// through as they are.
std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// One stored entry; throws std::runtime_error naming what is wrong (never the stored value).
AINumberEntry storedEntry(const nlohmann::json& element) {
  if (!element.is_object()) throw std::runtime_error("a stored entry is not an object");
  // A missing key and a null count as the same: an error for a required text, an empty text
  // otherwise. A required text that is present but empty is accepted.
  const auto text = [&element](const char* key, bool required) -> std::string {
    const auto found = element.find(key);
    if (found == element.end() || found->is_null()) {
      if (required) throw std::runtime_error(std::string("a stored entry has no \"") + key + "\"");
      return {};
    }
    if (!found->is_string()) throw std::runtime_error(std::string("a stored \"") + key + "\" is not a text");
    return found->get<std::string>();
  };
  AINumberEntry entry{
      .country = text("country", false), .number = text("number", true), .type = text("type", true)};
  const auto isDefault = element.find("isDefault");
  if (isDefault != element.end() && !isDefault->is_null()) {
    if (!isDefault->is_boolean()) throw std::runtime_error("a stored \"isDefault\" is not a bool");
    entry.isDefault = isDefault->get<bool>();
  }
  return entry;
}

}  // namespace

AINumbersCache::AINumbersCache(std::shared_ptr<engine::platform::Preferences> preferences)
    : preferences_(std::move(preferences)) {}

void AINumbersCache::loadFromPrefs() {
  if (loadAttempted_) return;
  // Set before the work, so that the early return and the exceptions below also use up the one
  // attempt.
  loadAttempted_ = true;
  try {
    if (!preferences_) throw std::runtime_error("no preferences store");
    const std::optional<std::string> stored = preferences_->getString(kPreferenceKey);
    // Nothing stored yet is an ordinary start, so it returns without an error line.
    if (!stored || stored->empty()) return;
    const engine::BoundedJson<> read = engine::parseJsonWithin(*stored, kMaxStoredDepth);
    if (read.outcome != engine::JsonParseOutcome::parsed)
      throw std::runtime_error("the stored list is not JSON");
    if (!read.value.is_array()) throw std::runtime_error("the stored list is not an array");
    // Filled aside and moved in only when complete: if the third entry throws, the two already
    // read are dropped and numbers_ is untouched.
    std::vector<AINumberEntry> loaded;
    for (const nlohmann::json& element : read.value) loaded.push_back(storedEntry(element));
    numbers_ = std::move(loaded);
    readNumbers();
    devInfo("Loaded AI numbers from preferences", kComponent, {{"count", numbers_.size()}});
  } catch (const std::exception& error) {
    devError("Failed to load AI numbers from preferences",
             {.name = std::string(kComponent), .error = error.what()});
  }
}

void AINumbersCache::update(const AINumbersData& data) {
  // Memory comes first, so the new list serves this run even when saving it fails.
  numbers_ = data.numbers;
  readNumbers();
  save();
}

// Has to follow every change of numbers_. An entry without an E.164 form still takes a place, as
// an empty optional, so that index i means the same entry in both vectors.
void AINumbersCache::readNumbers() {
  e164s_.clear();
  e164s_.reserve(numbers_.size());
  for (const AINumberEntry& entry : numbers_)
    e164s_.push_back(PhoneNumberService::e164Of(
        entry.number, PhoneNumberService::defaultRegion(std::nullopt, entry.country)));
}

void AINumbersCache::save() const {
  // The store takes the text at once and writes the file off the main loop.
  try {
    if (!preferences_) throw std::runtime_error("no preferences store");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AINumberEntry& entry : numbers_) {
      list.push_back({{"country", entry.country},
                      {"number", entry.number},
                      {"type", entry.type},
                      {"isDefault", entry.isDefault}});
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw,
    // and one bad byte would keep the whole list from being saved.
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!preferences_->setString(kPreferenceKey, text))
      throw std::runtime_error("the store refused the list");
    devInfo("Saved AI numbers to preferences", kComponent, {{"count", numbers_.size()}});
  } catch (const std::exception& error) {
    devError("Failed to save AI numbers to preferences",
             {.name = std::string(kComponent), .error = error.what()});
  }
}

std::optional<std::string> AINumbersCache::getTypeForNumber(std::string_view number,
                                                            std::optional<std::string_view> region) const {
  const std::string dialledRegion =
      region ? PhoneNumberService::defaultRegion(std::nullopt, *region) : PhoneNumberService::defaultRegion();
  const std::optional<std::string> wanted = PhoneNumberService::e164Of(number, dialledRegion);
  // Must come before the loop: entries without an E.164 form hold an empty optional too, and an
  // empty `wanted` would equal the first of them.
  if (!wanted) return std::nullopt;
  for (std::size_t i = 0; i < numbers_.size() && i < e164s_.size(); ++i) {
    if (e164s_[i] != wanted) continue;
    // The word may stand anywhere in the type: "Call_Recording" gives "recording", while
    // "assistant" gives "ai".
    return lowerCased(numbers_[i].type).find("recording") != std::string::npos ? "recording" : "ai";
  }
  return std::nullopt;
}

}  // namespace velmora
