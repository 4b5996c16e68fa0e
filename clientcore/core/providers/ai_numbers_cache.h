#pragma once

// AINumbersCache: the account's AI numbers at hand without the network, for the code that must decide at once
// whether a dialled number is one of the service's AI numbers: the call start (which routes such a call as
// "ai" or "recording" without a caller id), the in-call view, the keypad's cost estimate and the contacts
// list. It keeps the last answer of the AI numbers provider in memory and in the preferences store
// ("ai_numbers_cache"), so that it answers from the start of the next run.
//
// The start-up owns the one cache of the process (aiNumbersCacheProvider) and calls loadFromPrefs() once
// before the root screen runs; the AI numbers provider calls update() with every fresh answer. The numbers
// are the account's: sign-out removes the stored list, and the next sign-in drops the cache (a user-scoped
// reset of the shell) before the new account's numbers are fetched. Failures of the store are logged and
// never reach a caller; getTypeForNumber() never touches the store or the network.
//
//   cache.loadFromPrefs();                               // at start
//   std::optional<std::string> kind = cache.getTypeForNumber("(415) 555-0100", "US");   // "ai", "recording"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/models/numbers/ai_numbers.h"
#include "engine/platform/preferences.h"

namespace velmora {

class AINumbersCache {
 public:
  static constexpr std::string_view kPreferenceKey = kAiNumbersCacheKey;

  // A null store (a desktop whose preferences failed) leaves the cache in memory only.
  explicit AINumbersCache(std::shared_ptr<engine::platform::Preferences> preferences);

  // The first call reads the stored list: every entry or, when any of them cannot be read, none (the cache
  // then keeps what it holds). Later calls do nothing, also after a failed first one.
  void loadFromPrefs();
  // Replaces the list and stores it (as a JSON array of "country", "number", "type", "isDefault").
  void update(const AINumbersData& data);

  bool hasNumbers() const { return !numbers_.empty(); }
  const std::vector<AINumberEntry>& numbers() const { return numbers_; }
  // "recording" or "ai" for the first entry that is the same number as the dialled one ("recording" when its
  // type holds that word in any case); nothing when no entry is, or when the dialled text has no E.164 form.
  // Both sides are compared whole, in their E.164 form (PhoneNumberService::e164Of): the dialled text read
  // in `region` (defaultRegion() when absent), each entry in its own country. Digits contained in another
  // number never match, so a short code such as "555" never reaches the AI.
  std::optional<std::string> getTypeForNumber(std::string_view number,
                                              std::optional<std::string_view> region = std::nullopt) const;

 private:
  void save() const;
  // Reads every entry's E.164 form once per fill, for the lookups.
  void readNumbers();

  std::shared_ptr<engine::platform::Preferences> preferences_;
  std::vector<AINumberEntry> numbers_;
  std::vector<std::optional<std::string>> e164s_;  // numbers_'s E.164 forms, in the same order
  bool loadAttempted_ = false;
};

}  // namespace velmora
