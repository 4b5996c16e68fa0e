// Reads the input as billing reservation snapshots and a wallet snapshot, the way the reservation check and
// the job budget read the service's answers. Line 1 is a snapshot; its own reservation id, session, service
// and initial authorisation make the target it is checked against (an input whose members cannot make one is
// skipped), so that the accounting rules are reached. Line 2 is a later snapshot of the same target, merged
// into the first; line 3 a wallet.
//
// Properties: a snapshot is either verified or refused with FormatError of the two fixed texts (or
// JsonTypeError for a body that is no object); a verified one keeps its accounting identities (nothing
// negative, released = authorised - call charge - reserved, a final charge exactly when settled or cancelled,
// the ceiling above the initial authorisation) and writes back as JSON that verifies to the same snapshot;
// merging keeps one of the two snapshots or fails with one of the three merge texts, an older wallet revision
// always keeps the held one, a snapshot merged with itself stays itself, and nothing merged changes; a wallet
// is read or refused with its one text.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_reservation_status.h"
#include "clientcore/core/models/billing/billing_wallet.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::BillingReservationState;
using velmora::BillingReservationStatus;
using velmora::BillingReservationTarget;
using velmora::BillingWallet;
using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::fuzz::require;

namespace {

using velmora::fuzz::parseAnswer;

std::optional<BillingReservationTarget> targetOf(const nlohmann::json& snapshot) {
  if (!snapshot.is_object()) return std::nullopt;
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto found = snapshot.find(key);
    if (found == snapshot.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  const char* initialKey =
      snapshot.contains("initial_authorized_credits") ? "initial_authorized_credits" : "authorized_credits";
  const auto initial = snapshot.find(initialKey);
  const std::optional<std::string> id = text("reservation_id");
  const std::optional<std::string> session = text("session_id");
  if (!id || !session || initial == snapshot.end() || !initial->is_number_integer()) return std::nullopt;
  try {
    return BillingReservationTarget(*id, *session, initial->get<std::int64_t>(), text("service"));
  } catch (const FormatError& error) {
    require(std::string(error.what()) == "Original billing authorization unavailable",
            "a target is refused with its one text");
    return std::nullopt;
  }
}

std::optional<BillingReservationStatus> verify(const nlohmann::json& body,
                                               const BillingReservationTarget& target) {
  try {
    return BillingReservationStatus::fromJson(body, target);
  } catch (const FormatError& error) {
    const std::string message = error.what();
    require(message == BillingReservationStatus::kUnverified ||
                message == BillingReservationStatus::kInconsistent,
            "a snapshot is refused with one of its two texts");
  } catch (const JsonTypeError&) {
    require(!body.is_object(), "only a body that is no object is a type error");
  }
  return std::nullopt;
}

void checkAccounting(const BillingReservationStatus& s) {
  const std::int64_t k = s.callCharge();
  require(k >= 0 && s.reservedCredits() >= 0 && s.releasedCredits() >= 0, "nothing is negative");
  require(s.releasedCredits() == s.authorizedCredits() - k - s.reservedCredits(),
          "every credit is accounted for");
  const bool finalState =
      s.state() == BillingReservationState::settled || s.state() == BillingReservationState::cancelled;
  require(s.customerChargeFinal() == finalState, "a charge is final exactly when settled or cancelled");
  require(!s.holdCeilingCredits() || s.initialAuthorizedCredits() < *s.holdCeilingCredits(),
          "a ceiling lies above the initial authorisation");
  require(s.initialAuthorizedCredits() == s.target().reservedCredits(),
          "the initial authorisation is the target's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  if (lines.size() >= 3) {
    if (const std::optional<nlohmann::json> wallet = parseAnswer(lines[2])) {
      try {
        const BillingWallet read = BillingWallet::fromJson(*wallet);
        require(read.availableCredits() >= 0 && read.revision() >= 1,
                "a wallet holds credits and a revision");
        require(read.toJson().at("revision") == wallet->at("revision"), "a wallet writes what it read");
      } catch (const FormatError& error) {
        require(std::string(error.what()) == BillingWallet::kInvalid,
                "a wallet is refused with its one text");
      } catch (const JsonTypeError&) {
        require(!wallet->is_object(), "only a wallet that is no object is a type error");
      }
    }
  }

  const std::optional<nlohmann::json> first = parseAnswer(lines[0]);
  if (!first) return 0;
  const std::optional<BillingReservationTarget> target = targetOf(*first);
  if (!target) return 0;
  const std::optional<BillingReservationStatus> held = verify(*first, *target);
  if (!held) return 0;
  checkAccounting(*held);
  require(BillingReservationStatus::fromJson(held->toJson(), *target) == *held,
          "a snapshot written back verifies to itself");
  require(held->accept(*held) == *held, "a snapshot merged with itself stays itself");

  if (lines.size() < 2) return 0;
  const std::optional<nlohmann::json> second = parseAnswer(lines[1]);
  if (!second) return 0;
  const std::optional<BillingReservationStatus> next = verify(*second, *target);
  if (!next) return 0;
  const BillingReservationStatus heldBefore = *held;
  const BillingReservationStatus nextBefore = *next;
  try {
    const BillingReservationStatus kept = held->accept(*next);
    require(kept == *held || kept == *next, "a merge keeps one of the two snapshots");
    if (next->walletRevision() < held->walletRevision())
      require(kept == *held, "an older revision is ignored");
    if (kept == *next && next->walletRevision() > held->walletRevision()) {
      require(
          next->authorizedCredits() >= held->authorizedCredits() && next->callCharge() >= held->callCharge(),
          "a newer snapshot never charges or authorises less");
    }
  } catch (const FormatError& error) {
    const std::string message = error.what();
    require(message == BillingReservationStatus::kIdentityChanged ||
                message == BillingReservationStatus::kRegressed ||
                message == BillingReservationStatus::kConflicting,
            "a merge is refused with one of its three texts");
  }
  require(*held == heldBefore && *next == nextBefore, "a merge changes neither snapshot");
  return 0;
}
