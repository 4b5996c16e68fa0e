#pragma once

// NumberRestoreStatus: the service's answer to restoring a retained number: restored, waiting for a free
// number slot, waiting for activation, or already being released.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class NumberRestoreStatus { restored, slotRequired, awaitingActivation, releasing };

// The member's name: "slotRequired", ...
std::string_view name(NumberRestoreStatus status);
// The wire value: "restored", "slot_required", "awaiting_activation", "releasing".
std::string_view wire(NumberRestoreStatus status);
// "NumberRestoreStatus.slotRequired", ...
std::string toString(NumberRestoreStatus status);
// The member whose wire value is exactly `text`.
std::optional<NumberRestoreStatus> numberRestoreStatusFromWire(std::string_view text);

}  // namespace velmora
