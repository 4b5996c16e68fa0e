#pragma once

// BillingWallet: the verified snapshot of the prepaid wallet that the subscriptions answer carries in its
// "billing_wallet" member: the credits available and the wallet's revision (the revision that billing
// reservation snapshots name). Immutable; the subscriptions record holds it.
//
//   BillingWallet wallet = BillingWallet::fromJson(subscriptions.at("billing_wallet"));

#include <cstdint>
#include <nlohmann/json.hpp>

namespace velmora {

class BillingWallet {
 public:
  static constexpr const char* kInvalid = "Invalid authoritative wallet snapshot";

  // "available_credits" and "reserved_credits" integers from 0, "revision" an integer from 1, each at most
  // 2^53 - 1; else FormatError(kInvalid). The reserved credits are checked and not kept. A value that is no
  // JSON object throws JsonTypeError.
  static BillingWallet fromJson(const nlohmann::json& json);
  // {"available_credits", "revision"}: what the wallet keeps.
  nlohmann::json toJson() const;

  std::int64_t availableCredits() const { return availableCredits_; }
  std::int64_t revision() const { return revision_; }

  bool operator==(const BillingWallet&) const = default;

 private:
  BillingWallet(std::int64_t availableCredits, std::int64_t revision)
      : availableCredits_(availableCredits), revision_(revision) {}

  std::int64_t availableCredits_;
  std::int64_t revision_;
};

}  // namespace velmora
