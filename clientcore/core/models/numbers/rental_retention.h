#pragma once

// RentalRetention: where a rented number stands after its release was asked for, as each rented number of
// the profile embeds it ("rental_retention"): scheduled for release, kept in reserve, being restored,
// waiting to be activated again, or being released. It is read without failing: a value the client does not
// understand gives no retention, and a member it cannot read is left out.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

enum class RentalRetentionState { scheduled, reserved, restoring, awaitingActivation, releasing };

// The member's name: "awaitingActivation", ...
std::string_view name(RentalRetentionState state);
// The wire value: "scheduled", "reserved", "restoring", "awaiting_activation", "releasing".
std::string_view wire(RentalRetentionState state);
// "RentalRetentionState.awaitingActivation", ...
std::string toString(RentalRetentionState state);

class RentalRetention {
 public:
  // Nothing unless `value` is an object whose "state" is "awaiting_activation" or the name of a state (so
  // "awaitingActivation" is read too). "generation" is kept when it is a non-empty text; "coverage_ends_at",
  // "restore_by" and "activates_at" when they are date-times with a zone designator; "can_restore" counts
  // only when it is true.
  static std::optional<RentalRetention> parse(const nlohmann::json& value);
  // The wire form that parse() reads back to this retention.
  nlohmann::json toJson() const;

  RentalRetentionState state() const { return state_; }
  // The rental generation a restore names; a non-empty text or nothing.
  const std::optional<std::string>& generation() const { return generation_; }
  const std::optional<utils::UtcInstant>& coverageEndsAt() const { return coverageEndsAt_; }
  const std::optional<utils::UtcInstant>& restoreBy() const { return restoreBy_; }
  const std::optional<utils::UtcInstant>& activatesAt() const { return activatesAt_; }
  // True only when the service allows it, a generation is known and the number is neither being released
  // nor waiting for activation.
  bool canRestore() const { return canRestore_; }

  bool operator==(const RentalRetention&) const = default;

 private:
  RentalRetention() = default;

  RentalRetentionState state_ = RentalRetentionState::scheduled;
  std::optional<std::string> generation_;
  std::optional<utils::UtcInstant> coverageEndsAt_;
  std::optional<utils::UtcInstant> restoreBy_;
  std::optional<utils::UtcInstant> activatesAt_;
  bool canRestore_ = false;
};

}  // namespace velmora
