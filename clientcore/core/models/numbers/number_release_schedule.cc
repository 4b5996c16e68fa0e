/*
 * Reads a release schedule as a series of checks and builds the object only after the last one has
 * passed. fromJson() throws on the first broken rule; forProfile() wraps it and turns that error
 * into an empty result, for schedules embedded in other data. The status itself is not stored: a
 * generation is present exactly when the status was "scheduled", and toJson() derives the status
 * back from that.
 */
#include "clientcore/core/models/numbers/number_release_schedule.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

namespace {

void require(bool holds) {
  if (!holds) throw FormatError("Unverified number release schedule");
}

}  // namespace

NumberReleaseSchedule NumberReleaseSchedule::fromJson(const nlohmann::json& json,
                                                      const NumberReleaseTarget& target) {
  using contract::member;
  require(json.is_object());
  require(contract::text(member(json, "purchase_id")) == target.purchaseId());
  require(contract::text(member(json, "phone_e164")) == target.phoneE164());
  const std::optional<std::string> status = contract::text(member(json, "status"));
  require(status == "available" || status == "scheduled");

  const std::optional<bool> canKeep = contract::boolean(member(json, "can_keep"));
  const std::optional<std::string> previewVersion = contract::text(member(json, "preview_version"));
  const std::optional<std::string> releaseAtText = contract::text(member(json, "release_at"));
  const std::optional<utils::UtcInstant> releaseAt = contract::instant(member(json, "release_at"));
  const std::optional<utils::UtcInstant> slotReusableAt = contract::instant(member(json, "slot_reusable_at"));
  // Tests that can_keep is present, not that it is true: a false passes here. The dereferences
  // further down depend on this line.
  require(canKeep && previewVersion && !previewVersion->empty() && releaseAt && slotReusableAt);

  std::optional<std::string> generation;
  const nlohmann::json* generationValue = member(json, "generation");
  if (*status == "scheduled") {
    generation = contract::text(generationValue);
    require(generation && !generation->empty());
  } else {
    // With status "available", a can_keep of true or a non-null generation, even an empty text, is
    // refused.
    require((!generationValue || generationValue->is_null()) && !*canKeep);
  }

  NumberReleaseSchedule schedule;
  schedule.purchaseId_ = target.purchaseId();
  schedule.phoneE164_ = target.phoneE164();
  schedule.releaseAtText_ = *releaseAtText;
  schedule.previewVersion_ = *previewVersion;
  schedule.releaseAt_ = *releaseAt;
  schedule.slotReusableAt_ = *slotReusableAt;
  schedule.generation_ = std::move(generation);
  schedule.canKeep_ = *canKeep;
  return schedule;
}

std::optional<NumberReleaseSchedule> NumberReleaseSchedule::forProfile(const nlohmann::json& value,
                                                                       const nlohmann::json& phone,
                                                                       const nlohmann::json& purchaseId) {
  // The types are checked before get<std::string>(), whose own type error the FormatError handler
  // below would not catch.
  if (!value.is_object() || !phone.is_string() || !purchaseId.is_string()) return std::nullopt;
  try {
    return fromJson(value,
                    NumberReleaseTarget::create(phone.get<std::string>(), purchaseId.get<std::string>()));
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

// release_at goes out as the text received, while slot_reusable_at is formatted anew from its
// instant and may be spelled differently from the input.
nlohmann::json NumberReleaseSchedule::toJson() const {
  nlohmann::json json{{"purchase_id", purchaseId_},
                      {"phone_e164", phoneE164_},
                      {"status", generation_ ? "scheduled" : "available"},
                      {"can_keep", canKeep_},
                      {"preview_version", previewVersion_},
                      {"release_at", releaseAtText_},
                      {"slot_reusable_at", utils::formatUtcInstant(slotReusableAt_)}};
  if (generation_) json["generation"] = *generation_;
  return json;
}

}  // namespace velmora
