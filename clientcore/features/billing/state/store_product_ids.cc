/*
 * Builds App Store and Google Play product ids from plan and pack ids, and reads plan ids back out
 * of product ids. The App Store side prefixes each id with the configured namespace, while the
 * Google side trims its input and works on the bare id before the colon. Building and reading back
 * are separate rules: the builders use fixed lists or plain concatenation, whereas planIdOfProduct
 * uses patterns that accept more. The last functions gather facts about the store set-up and merge
 * them into catalogue warnings. Only compiled patterns and the application id are kept between
 * calls.
 */
#include "clientcore/features/billing/state/store_product_ids.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "clientcore/core/config/env.h"
#include "clientcore/core/config/env_settings.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kAppleStore = "AppleIap";

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The namespace as a pattern: its dots match only dots.
std::string asPattern(std::string_view text) {
  // Puts a backslash before each special character; "$&" in the replacement stands for the matched
  // character. "app.velmora" becomes "app\.velmora". The pattern is compiled once, on the first
  // call.
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(std::string(text), special, R"(\$&)");
}

// One number: "phone_rental"; more: "phone_rental_<n>".
std::string rentalPlanId(const std::string& count) {
  // The single rental drops its number, so ids read back from a store use "phone_rental" and never
  // "phone_rental_1".
  return count == "1" ? std::string("phone_rental") : "phone_rental_" + count;
}

// Accepts both spellings of the single rental and otherwise just 2, 4 and 8, so "phone_rental_3"
// gives none. The match is exact: callers that want to accept other case or outer spaces must
// normalize first, as googleProductIdForPhoneRental does.
std::optional<std::string> rentalNumberOf(std::string_view planId) {
  if (planId == "phone_rental" || planId == "phone_rental_1") return "1";
  for (const char* size : {"2", "4", "8"}) {
    if (planId == std::string("phone_rental_") + size) return size;
  }
  return std::nullopt;
}

}  // namespace

std::string appleProductNamespace() { return settings::kAppleProductNamespace; }

bool appleStoreKitTesting() {
  // getenv returns null for an unset variable, so the pointer is tested before a string_view is
  // built from it.
  const char* value = std::getenv("VELMORA_LOCAL_STOREKIT_TEST");
  return value && std::string_view(value) == "1";
}

std::vector<std::string> appleCatalogProductIds(std::string_view productNamespace) {
  static constexpr std::string_view kSuffixes[] = {"credits.5",
                                                   "credits.10",
                                                   "credits.20",
                                                   "credits.40",
                                                   "bundle.starter.monthly",
                                                   "bundle.starter.yearly",
                                                   "bundle.plus.monthly",
                                                   "bundle.plus.yearly",
                                                   "bundle.pro.monthly",
                                                   "bundle.pro.yearly",
                                                   "phone_rental.1",
                                                   "phone_rental.2",
                                                   "phone_rental.4",
                                                   "phone_rental.8"};
  std::vector<std::string> ids;
  for (std::string_view suffix : kSuffixes)
    ids.push_back(std::string(productNamespace) + "." + std::string(suffix));
  return ids;
}

std::vector<std::string> appleProductIds() { return appleCatalogProductIds(appleProductNamespace()); }

// The plan id is lower-cased but not checked against a list, so any plan yields an id. "Pro" gives
// "<namespace>.bundle.pro." followed by the lower-cased cadence.
std::string appleProductIdForBundle(std::string_view planId, BillingCadence cadence) {
  return appleProductNamespace() + ".bundle." + lower(planId) + "." + lower(wire(cadence));
}

std::optional<std::string> appleProductIdForPhoneRental(std::string_view planId) {
  const std::optional<std::string> number = rentalNumberOf(planId);
  if (!number) return std::nullopt;
  return appleProductNamespace() + ".phone_rental." + *number;
}

std::string appleProductIdForCreditPack(std::string_view packId) {
  // For "credits_10" the last underscore is at 7, so the part from 8 on, "10", is used. Without an
  // underscore the whole id is taken.
  const std::size_t cut = packId.rfind('_');
  const std::string_view last = cut == std::string_view::npos ? packId : packId.substr(cut + 1);
  return appleProductNamespace() + ".credits." + std::string(last);
}

std::string googleBareProductId(std::string_view productId) {
  const std::string_view trimmed = utils::trimWhiteSpace(productId);
  // Without a colon, find returns npos and substr keeps the whole text. " bundle_pro:monthly "
  // gives "bundle_pro".
  return std::string(trimmed.substr(0, trimmed.find(':')));
}

std::optional<std::string> googleBasePlanIdOf(std::string_view productId) {
  const std::string_view trimmed = utils::trimWhiteSpace(productId);
  const std::size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Trimmed a second time because spaces may follow the colon; a base plan of spaces alone then
  // counts as absent.
  const std::string_view base = utils::trimWhiteSpace(trimmed.substr(colon + 1));
  if (base.empty()) return std::nullopt;
  return std::string(base);
}

// Tests prefixes only, so "bundle_x" is in the bundle group even though googleProductIdForBundle
// knows no such plan. The rental prefix has no trailing underscore, which lets a plain
// "phone_rental" match.
std::optional<std::string> googlePlayGroupOf(std::string_view productId) {
  const std::string bare = lower(googleBareProductId(productId));
  if (startsWith(bare, "bundle_")) return "bundle";
  if (startsWith(bare, "phone_rental")) return "phone_rental";
  return std::nullopt;
}

bool isGooglePlayCreditPack(std::string_view productId) {
  return startsWith(lower(googleBareProductId(productId)), "credits_");
}

// Only the four listed packs are accepted, after trimming and lower-casing: " Credits_10 " gives
// "credits_10", and "credits_7" gives none.
std::optional<std::string> googleProductIdForCreditPack(std::string_view packId) {
  const std::string id = lower(utils::trimWhiteSpace(packId));
  for (const char* pack : {"credits_5", "credits_10", "credits_20", "credits_40"}) {
    if (id == pack) return id;
  }
  return std::nullopt;
}

std::optional<std::string> googleProductIdForBundle(std::string_view planId) {
  const std::string id = lower(utils::trimWhiteSpace(planId));
  for (const char* plan : {"starter", "plus", "pro"}) {
    if (id == plan) return "bundle_" + id;
  }
  return std::nullopt;
}

// Always writes the number, unlike the plan ids: "phone_rental" becomes "phone_rental_1".
std::optional<std::string> googleProductIdForPhoneRental(std::string_view planId) {
  const std::optional<std::string> number = rentalNumberOf(lower(utils::trimWhiteSpace(planId)));
  if (!number) return std::nullopt;
  return "phone_rental_" + *number;
}

// The group is normalized here and the plan id in the function it is passed to. The names match
// what googlePlayGroupOf returns.
std::optional<std::string> googleProductIdForPlan(std::string_view group, std::string_view planId) {
  const std::string named = lower(utils::trimWhiteSpace(group));
  if (named == "bundle") return googleProductIdForBundle(planId);
  if (named == "phone_rental") return googleProductIdForPhoneRental(planId);
  return std::nullopt;
}

std::optional<std::string> planIdOfProduct(std::optional<std::string_view> productId) {
  // Copied into a named string because the match results point into the searched text, which must
  // outlive them; bare below is named for the same reason.
  const std::string text(productId.value_or(std::string_view()));
  // Built once, on the first call, with the namespace of that moment. The ".dev" group doesn't
  // capture, so match[1] is the plan or the number in all four patterns.
  static const std::string prefix = "^" + asPattern(appleProductNamespace()) + R"((?:\.dev)?)";
  static const std::regex appleBundle(prefix + R"(\.bundle\.([a-z_]+)\.(?:monthly|yearly)$)");
  static const std::regex appleRental(prefix + R"(\.phone_rental\.(\d+)$)");
  static const std::regex googleBundle(R"(^bundle_([a-z_]+)$)");
  static const std::regex googleRental(R"(^phone_rental_(\d+)$)");
  std::smatch match;
  // App Store patterns see the text untouched, while Google's see it trimmed and cut at the colon.
  // "bundle_pro:monthly" fails the first two, is cut to "bundle_pro" and gives "pro". Rentals take
  // any digits, so "phone_rental_3" is read back as is although no builder produces it.
  if (std::regex_match(text, match, appleBundle)) return match[1].str();
  if (std::regex_match(text, match, appleRental)) return rentalPlanId(match[1].str());
  const std::string bare = googleBareProductId(text);
  if (std::regex_match(bare, match, googleBundle)) return match[1].str();
  if (std::regex_match(bare, match, googleRental)) return rentalPlanId(match[1].str());
  return std::nullopt;
}

// The dot after "credits" is part of the prefix, and whatever follows it is not checked.
bool isAppleCreditPackProduct(std::string_view productId) {
  const std::string base = appleProductNamespace();
  return startsWith(productId, base + ".credits.") || startsWith(productId, base + ".dev.credits.");
}

LogPayload storeKitCatalogFacts() {
  // The installed application's id, as the desktop knows it: read once, the same for the whole run.
  static const std::optional<std::string> bundleId = [] {
    std::string id = Env::appId();
    return id.empty() ? std::nullopt : std::optional<std::string>(std::move(id));
  }();
  LogPayload facts = {{"flavor", ""},
                      {"env", "prod"},
                      {"namespace", appleProductNamespace()},
                      {"storekit_testing", appleStoreKitTesting()}};
  // An empty application id leaves the key out instead of logging an empty value.
  if (bundleId) facts["bundle_id"] = *bundleId;
  return facts;
}

void warnStoreKitCatalog(std::string_view message, LogPayload facts) {
  // The keyed writes below need an object, so a payload of any other type is replaced and its
  // content is not logged.
  if (!facts.is_object()) facts = LogPayload::object();
  // Held here: the loop's range would otherwise read the facts after they were destroyed.
  const LogPayload catalog = storeKitCatalogFacts();
  // Catalogue facts are written last and replace a caller's entry with the same key, such as
  // "env".
  for (const auto& [key, value] : catalog.items()) facts[key] = value;
  devWarn(message, kAppleStore, std::move(facts));
}

}  // namespace velmora::billing
