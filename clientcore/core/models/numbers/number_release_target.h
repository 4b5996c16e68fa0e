#pragma once

// NumberReleaseTarget: which rented number of which purchase a release is about. Every release request and
// every release record is checked against it, so an answer about another number or purchase is never taken
// for this one. Immutable; made only by create().

#include <string>
#include <utility>

namespace velmora {

class NumberReleaseTarget {
 public:
  // `phoneE164`: "+" and 7 to 15 digits, the first not 0; `purchaseId`: isNumberPurchaseId. Otherwise
  // FormatError "Original number purchase unavailable".
  static NumberReleaseTarget create(std::string phoneE164, std::string purchaseId);

  const std::string& phoneE164() const { return phoneE164_; }
  const std::string& purchaseId() const { return purchaseId_; }

  // "/me/numbers/<phone as one percent-encoded segment>/releases" ("+" travels as "%2B").
  std::string path() const;
  // The same number's "/release-schedule".
  std::string schedulePath() const;

  bool operator==(const NumberReleaseTarget&) const = default;

 private:
  NumberReleaseTarget(std::string phoneE164, std::string purchaseId)
      : phoneE164_(std::move(phoneE164)), purchaseId_(std::move(purchaseId)) {}

  std::string phoneE164_;
  std::string purchaseId_;
};

}  // namespace velmora
