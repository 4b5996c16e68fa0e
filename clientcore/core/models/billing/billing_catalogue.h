#pragma once

// The three catalogues the service publishes for the plan tab: the plans (Bundle), the credit packs a user
// can buy (CreditPack) and what each kind of usage costs (CreditRate). Every key is read in PascalCase first
// and in snake case when that is missing or null ("BundleId", then "bundle_id"); a PascalCase member that is
// present but empty wins and reads as the default. Reading never fails on a member; the list readers drop
// an entry that is no object with one log line naming its place, never its value, and keep the rest.
//
//   std::vector<CreditPack> packs = readCatalogue<CreditPack>(answer, "Billing");   // sorted by the caller

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A plan of the catalogue.
struct Bundle {
  std::string bundleId;
  std::string displayName;
  std::int64_t aiMinutesLimit = 0;
  std::int64_t recordingMinutesLimit = 0;
  std::int64_t monthlyCreditsLimit = 0;
  // Monthly credits when billed yearly.
  std::int64_t yearlyMonthlyCreditsLimit = 0;
  std::int64_t phoneLimit = 0;
  // Number slots.
  std::int64_t didLineLimit = 0;
  std::int64_t deviceLimit = 1;
  bool aiChatEnabled = false;
  double monthlyPrice = 0;
  double yearlyPrice = 0;
  std::int64_t yearlyDiscountPercent = 0;
  std::int64_t sortOrder = 0;

  static Bundle fromJson(const nlohmann::json& object);
  bool operator==(const Bundle&) const = default;
};

struct CreditPack {
  std::string packId;
  double price = 0;
  std::int64_t creditAmount = 0;
  std::int64_t sortOrder = 0;

  static CreditPack fromJson(const nlohmann::json& object);
  bool operator==(const CreditPack&) const = default;
};

// What one kind of usage costs ("ai_speaking", "recording", "call_recording", "voice_mail", ...).
struct CreditRate {
  std::string serviceType;
  std::int64_t creditsPerMinute = 0;
  std::int64_t creditsPerEvent = 0;
  std::string description;
  // The rate is an average, shown as approximate.
  bool isIndicative = false;

  struct Cost {
    std::int64_t credits = 0;
    bool perEvent = false;
    bool operator==(const Cost&) const = default;
  };
  // Per event when only the per-event price is set; per minute otherwise.
  Cost cost() const;

  static CreditRate fromJson(const nlohmann::json& object);
  bool operator==(const CreditRate&) const = default;
};

// An entry of the plans answer ("/me/plans"): its "plan_id", "monthly_price" and "phone_limit" (each key in
// PascalCase first as well), with the object as received for what else the plan screens read. A monthly
// price of exactly 0 is the free plan.
struct CataloguePlan {
  std::string planId;
  double monthlyPrice = 0;
  std::optional<std::int64_t> phoneLimit;
  nlohmann::json raw = nlohmann::json::object();

  static CataloguePlan fromJson(const nlohmann::json& object);
  bool isFree() const { return monthlyPrice == 0; }
  bool operator==(const CataloguePlan&) const = default;
};

// The entries of a catalogue answer (a list, or a map of groups taken by its values), each read by
// T::fromJson; an entry that is no object is dropped with one line in the log under `component`.
template <typename T>
std::vector<T> readCatalogue(const nlohmann::json& answer, std::string_view what, std::string_view component);

extern template std::vector<Bundle> readCatalogue<Bundle>(const nlohmann::json&, std::string_view,
                                                          std::string_view);
extern template std::vector<CreditPack> readCatalogue<CreditPack>(const nlohmann::json&, std::string_view,
                                                                  std::string_view);
extern template std::vector<CreditRate> readCatalogue<CreditRate>(const nlohmann::json&, std::string_view,
                                                                  std::string_view);
extern template std::vector<CataloguePlan> readCatalogue<CataloguePlan>(const nlohmann::json&,
                                                                        std::string_view, std::string_view);

}  // namespace velmora
