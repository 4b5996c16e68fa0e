/*
 * Converts a rented number's retention between JSON and RentalRetention, and its state between
 * enumerator, name and wire text. parse() gives up only when the value is no object or its state
 * is not recognised; the other members are read one by one, and whether a restore is possible is
 * then worked out from several of them. toJson() writes that worked-out answer, not the flag as it
 * was received.
 */
#include "clientcore/core/models/numbers/rental_retention.h"

#include <array>
#include <utility>

#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

namespace {

// stateOf searches this list, so a new state has to be added here as well as in name(), or its
// text would not be recognised.
constexpr std::array<RentalRetentionState, 5> kStates{
    RentalRetentionState::scheduled, RentalRetentionState::reserved, RentalRetentionState::restoring,
    RentalRetentionState::awaitingActivation, RentalRetentionState::releasing};

std::optional<RentalRetentionState> stateOf(const nlohmann::json* value) {
  const std::optional<std::string> text = contract::text(value);
  if (!text) return std::nullopt;
  // This is the one state whose wire text differs from its name; the loop below compares names and
  // would miss it.
  if (*text == "awaiting_activation") return RentalRetentionState::awaitingActivation;
  for (const RentalRetentionState state : kStates) {
    if (name(state) == *text) return state;
  }
  return std::nullopt;
}

}  // namespace

std::string_view name(RentalRetentionState state) {
  switch (state) {
    case RentalRetentionState::scheduled:
      return "scheduled";
    case RentalRetentionState::reserved:
      return "reserved";
    case RentalRetentionState::restoring:
      return "restoring";
    case RentalRetentionState::awaitingActivation:
      return "awaitingActivation";
    case RentalRetentionState::releasing:
      return "releasing";
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return "scheduled";
}

std::string_view wire(RentalRetentionState state) {
  return state == RentalRetentionState::awaitingActivation ? "awaiting_activation" : name(state);
}

std::string toString(RentalRetentionState state) {
  return "RentalRetentionState." + std::string(name(state));
}

std::optional<RentalRetention> RentalRetention::parse(const nlohmann::json& value) {
  using contract::member;
  if (!value.is_object()) return std::nullopt;
  const std::optional<RentalRetentionState> state = stateOf(member(value, "state"));
  if (!state) return std::nullopt;
  RentalRetention retention;
  retention.state_ = *state;
  if (std::optional<std::string> generation = contract::text(member(value, "generation"))) {
    if (!generation->empty()) retention.generation_ = std::move(*generation);
  }
  retention.coverageEndsAt_ = contract::instant(member(value, "coverage_ends_at"));
  retention.restoreBy_ = contract::instant(member(value, "restore_by"));
  retention.activatesAt_ = contract::instant(member(value, "activates_at"));
  // Must follow the reading of the generation. With "can_restore" true and state "reserved", an
  // empty "generation" still gives false. Comparing the optional with true makes a missing or
  // unreadable flag count as false.
  retention.canRestore_ = contract::boolean(member(value, "can_restore")) == true &&
                          retention.generation_.has_value() && *state != RentalRetentionState::releasing &&
                          *state != RentalRetentionState::awaitingActivation;
  return retention;
}

nlohmann::json RentalRetention::toJson() const {
  nlohmann::json json{{"state", std::string(wire(state_))}, {"can_restore", canRestore_}};
  if (generation_) json["generation"] = *generation_;
  if (coverageEndsAt_) json["coverage_ends_at"] = utils::formatUtcInstant(*coverageEndsAt_);
  if (restoreBy_) json["restore_by"] = utils::formatUtcInstant(*restoreBy_);
  if (activatesAt_) json["activates_at"] = utils::formatUtcInstant(*activatesAt_);
  return json;
}

}  // namespace velmora
