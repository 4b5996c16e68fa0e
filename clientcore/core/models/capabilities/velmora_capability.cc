/*
 * Maps each capability to its wire id and name through a table indexed by the enumeration value,
 * and finds a capability again by comparing ids one by one. normalize() works apart from that
 * table: it marks the chosen capabilities in an array of flags and then reads the flags in a fixed
 * order.
 */
#include "clientcore/core/models/capabilities/velmora_capability.h"

namespace velmora {

namespace {

struct CapabilityNames {
  std::string_view id;
  std::string_view name;
};

// Indexed by VelmoraCapability::Value.
constexpr std::array<CapabilityNames, 7> kNames{{
    {"ai_receptionist", "aiReceptionist"},
    {"ai_assistant", "aiAssistant"},
    {"live_call_notes", "liveCallNotes"},
    {"meeting_recorder", "meetingRecorder"},
    {"recruiting_outreach", "recruitingOutreach"},
    {"calling", "calling"},
    {"sms", "sms"},
}};

// The order of a normalised choice; liveCallNotes is never in it.
constexpr std::array<VelmoraCapability, 6> kSelectableOrder{
    VelmoraCapability::aiReceptionist,     VelmoraCapability::aiAssistant, VelmoraCapability::meetingRecorder,
    VelmoraCapability::recruitingOutreach, VelmoraCapability::calling,     VelmoraCapability::sms};

}  // namespace

const std::array<VelmoraCapability, 7>& VelmoraCapability::values() {
  // Static storage keeps the returned reference valid for callers.
  static constexpr std::array<VelmoraCapability, 7> kValues{
      aiReceptionist, aiAssistant, liveCallNotes, meetingRecorder, recruitingOutreach, calling, sms};
  return kValues;
}

std::string_view VelmoraCapability::id() const { return kNames[static_cast<std::size_t>(value_)].id; }

std::string_view VelmoraCapability::name() const { return kNames[static_cast<std::size_t>(value_)].name; }

std::string VelmoraCapability::toString() const { return "VelmoraCapability." + std::string(name()); }

std::optional<VelmoraCapability> VelmoraCapability::fromId(std::string_view id) {
  for (const VelmoraCapability capability : values()) {
    if (capability.id() == id) return capability;
  }
  return std::nullopt;
}

std::vector<VelmoraCapability> VelmoraCapability::normalize(std::span<const VelmoraCapability> capabilities) {
  // One flag per enumeration value; setting a flag twice changes nothing, which is how duplicates
  // disappear.
  std::array<bool, 7> present{};
  for (const VelmoraCapability capability : capabilities) {
    // The explicit VelmoraCapability(calling) gives both branches one type; a bare enumerator and
    // the class convert into each other, which makes the conditional ambiguous.
    const VelmoraCapability selectable =
        capability == liveCallNotes ? VelmoraCapability(calling) : capability;
    present[static_cast<std::size_t>(static_cast<Value>(selectable))] = true;
  }
  std::vector<VelmoraCapability> normalized;
  // Output order comes from this walk alone: {sms, liveCallNotes, calling} sets the flags of
  // calling and sms and returns {calling, sms}. An empty input returns an empty vector.
  for (const VelmoraCapability capability : kSelectableOrder) {
    if (present[static_cast<std::size_t>(static_cast<Value>(capability))]) normalized.push_back(capability);
  }
  return normalized;
}

}  // namespace velmora
