#pragma once

// NumberRelease: the progress of one scheduled release of a rented number, verified against the number's
// purchase. The client only reports the phase the service gives; the phases come in the order draining,
// dispatched, confirmed, completed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/models/numbers/number_release_target.h"

namespace velmora {

// The wire value of each member is its name.
enum class NumberReleasePhase { draining, dispatched, confirmed, completed };

// "draining", ...
std::string_view name(NumberReleasePhase phase);
// "NumberReleasePhase.draining", ...
std::string toString(NumberReleasePhase phase);
// The member named exactly `text`.
std::optional<NumberReleasePhase> numberReleasePhaseNamed(std::string_view text);

class NumberRelease {
 public:
  // Reads "purchase_id" (the target's), "release_id" (a lower-case version-7 UUID) and "status" (the name
  // of a phase). Otherwise FormatError "Unverified number release response".
  static NumberRelease fromJson(const nlohmann::json& json, const NumberReleaseTarget& target);
  nlohmann::json toJson() const;

  const std::string& purchaseId() const { return purchaseId_; }
  const std::string& releaseId() const { return releaseId_; }
  NumberReleasePhase status() const { return status_; }

  bool operator==(const NumberRelease&) const = default;

 private:
  NumberRelease(std::string purchaseId, std::string releaseId, NumberReleasePhase status)
      : purchaseId_(std::move(purchaseId)), releaseId_(std::move(releaseId)), status_(status) {}

  std::string purchaseId_;
  std::string releaseId_;
  NumberReleasePhase status_;
};

}  // namespace velmora
