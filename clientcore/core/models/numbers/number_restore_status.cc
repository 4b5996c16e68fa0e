/*
 * Maps a restore status to its member name and to its wire value, and maps the wire value back;
 * the two spellings differ for slotRequired and awaitingActivation, so they are not
 * interchangeable.
 */
#include "clientcore/core/models/numbers/number_restore_status.h"

#include <array>

namespace velmora {

std::string_view name(NumberRestoreStatus status) {
  switch (status) {
    case NumberRestoreStatus::restored:
      return "restored";
    case NumberRestoreStatus::slotRequired:
      return "slotRequired";
    case NumberRestoreStatus::awaitingActivation:
      return "awaitingActivation";
    case NumberRestoreStatus::releasing:
      return "releasing";
  }
  return "restored";
}

std::string_view wire(NumberRestoreStatus status) {
  switch (status) {
    case NumberRestoreStatus::restored:
      return "restored";
    case NumberRestoreStatus::slotRequired:
      return "slot_required";
    case NumberRestoreStatus::awaitingActivation:
      return "awaiting_activation";
    case NumberRestoreStatus::releasing:
      return "releasing";
  }
  return "restored";
}

std::string toString(NumberRestoreStatus status) {
  return "NumberRestoreStatus." + std::string(name(status));
}

// Each candidate is compared through wire(), so "slot_required" gives slotRequired, while the
// member name "slotRequired" matches nothing. A new status must join this list as well as both
// switches, or its wire value reads as nothing.
std::optional<NumberRestoreStatus> numberRestoreStatusFromWire(std::string_view text) {
  constexpr std::array<NumberRestoreStatus, 4> kStatuses{
      NumberRestoreStatus::restored, NumberRestoreStatus::slotRequired,
      NumberRestoreStatus::awaitingActivation, NumberRestoreStatus::releasing};
  for (const NumberRestoreStatus status : kStatuses) {
    if (wire(status) == text) return status;
  }
  return std::nullopt;
}

}  // namespace velmora
