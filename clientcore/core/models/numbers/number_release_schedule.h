#pragma once

// NumberReleaseSchedule: when the service will release a rented number, verified against the number and
// purchase it is about. It is first a preview (status "available": no generation, and the number cannot be
// kept) and becomes a confirmed release (status "scheduled", with the generation of the rental it ends)
// once NumberReleaseApi::schedule confirmed it. Each rented number of the profile embeds its schedule,
// which forProfile() reads without failing.
//
// `releaseAtText` is the "release_at" text exactly as the service wrote it: scheduling sends it back
// unchanged, and a confirmation must carry the same text, not merely the same instant.
//
// Every broken rule throws FormatError "Unverified number release schedule".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_release_target.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class NumberReleaseSchedule {
 public:
  // Reads "purchase_id" and "phone_e164" (the target's), "status" ("available" or "scheduled"), "can_keep"
  // (a boolean, never true for a preview), "preview_version" (a non-empty text), "release_at" and
  // "slot_reusable_at" (date-times with a zone designator) and "generation" (a non-empty text when
  // scheduled; absent or null for a preview).
  static NumberReleaseSchedule fromJson(const nlohmann::json& json, const NumberReleaseTarget& target);
  // The schedule embedded in a profile number: its "release_schedule" value with the entry's "phone_e164" and
  // "purchase_id". Nothing when the value is no object, phone or purchase id is no text, or the target or
  // the schedule is not valid.
  static std::optional<NumberReleaseSchedule> forProfile(const nlohmann::json& value,
                                                         const nlohmann::json& phone,
                                                         const nlohmann::json& purchaseId);
  nlohmann::json toJson() const;

  const std::string& purchaseId() const { return purchaseId_; }
  const std::string& phoneE164() const { return phoneE164_; }
  const std::string& releaseAtText() const { return releaseAtText_; }
  const std::string& previewVersion() const { return previewVersion_; }
  utils::UtcInstant releaseAt() const { return releaseAt_; }
  // When the number slot can be used again.
  utils::UtcInstant slotReusableAt() const { return slotReusableAt_; }
  // The rental generation the confirmed release ends; nothing for a preview.
  const std::optional<std::string>& generation() const { return generation_; }
  bool canKeep() const { return canKeep_; }

  bool operator==(const NumberReleaseSchedule&) const = default;

 private:
  NumberReleaseSchedule() = default;

  std::string purchaseId_;
  std::string phoneE164_;
  std::string releaseAtText_;
  std::string previewVersion_;
  utils::UtcInstant releaseAt_{};
  utils::UtcInstant slotReusableAt_{};
  std::optional<std::string> generation_;
  bool canKeep_ = false;
};

}  // namespace velmora
