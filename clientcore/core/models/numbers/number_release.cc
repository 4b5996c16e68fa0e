/*
 * Turns the service's answer about a release into a checked NumberRelease and writes it back as
 * JSON. The phase names serve both directions: name() writes them, and numberReleasePhaseNamed()
 * finds a phase by comparing the text with name(), so the spellings cannot drift apart. fromJson()
 * checks every member before it builds, so the result holds a known phase and the target's
 * purchase id.
 */
#include "clientcore/core/models/numbers/number_release.h"

#include <array>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {

namespace {

// A phase left out of this list would still be written by name() but not be recognised when read.
constexpr std::array<NumberReleasePhase, 4> kPhases{
    NumberReleasePhase::draining, NumberReleasePhase::dispatched, NumberReleasePhase::confirmed,
    NumberReleasePhase::completed};

}  // namespace

std::string_view name(NumberReleasePhase phase) {
  switch (phase) {
    case NumberReleasePhase::draining:
      return "draining";
    case NumberReleasePhase::dispatched:
      return "dispatched";
    case NumberReleasePhase::confirmed:
      return "confirmed";
    case NumberReleasePhase::completed:
      return "completed";
  }
  return "draining";
}

std::string toString(NumberReleasePhase phase) { return "NumberReleasePhase." + std::string(name(phase)); }

std::optional<NumberReleasePhase> numberReleasePhaseNamed(std::string_view text) {
  for (const NumberReleasePhase phase : kPhases) {
    if (name(phase) == text) return phase;
  }
  return std::nullopt;
}

NumberRelease NumberRelease::fromJson(const nlohmann::json& json, const NumberReleaseTarget& target) {
  using contract::member;
  const std::optional<std::string> purchaseId = contract::text(member(json, "purchase_id"));
  const std::optional<std::string> releaseId = contract::text(member(json, "release_id"));
  const std::optional<std::string> status = contract::text(member(json, "status"));
  const std::optional<NumberReleasePhase> phase = status ? numberReleasePhaseNamed(*status) : std::nullopt;
  // A missing purchase id fails too, since an empty optional is never equal to a string. The
  // dereferences below rely on this test.
  if (purchaseId != target.purchaseId() || !releaseId || !utils::isCanonicalUuidV7(*releaseId) || !phase) {
    throw FormatError("Unverified number release response");
  }
  return NumberRelease(*purchaseId, *releaseId, *phase);
}

nlohmann::json NumberRelease::toJson() const {
  return {{"purchase_id", purchaseId_}, {"release_id", releaseId_}, {"status", std::string(name(status_))}};
}

}  // namespace velmora
