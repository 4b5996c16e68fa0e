#pragma once

// VelmoraCapability: the product capabilities a user chooses during onboarding and that the build tab, the
// router and the in-call screen talk about. Its wire id (id()) is what the service and route parameters
// carry; the names and descriptions shown for a capability are texts of the screens, not of this type.
//
//   std::optional<VelmoraCapability> chosen = VelmoraCapability::fromId(params.at("capability"));
//   if (chosen == VelmoraCapability::calling) ...
//   std::vector<VelmoraCapability> sent = VelmoraCapability::normalize({VelmoraCapability::liveCallNotes});
//
// A value type over a plain enumeration, so that members read VelmoraCapability::sms, and comparisons and a
// switch work as over any enum.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class VelmoraCapability {
 public:
  // In declaration order.
  enum Value {
    aiReceptionist,
    aiAssistant,
    liveCallNotes,
    meetingRecorder,
    recruitingOutreach,
    calling,
    sms
  };

  constexpr VelmoraCapability(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Value() const { return value_; }          // NOLINT(google-explicit-constructor)

  // Every member, in declaration order.
  static const std::array<VelmoraCapability, 7>& values();

  // The wire id: "ai_receptionist", "ai_assistant", "live_call_notes", "meeting_recorder",
  // "recruiting_outreach", "calling", "sms".
  std::string_view id() const;
  // The member's name ("liveCallNotes").
  std::string_view name() const;
  // "VelmoraCapability." and the member's name.
  std::string toString() const;

  // The member whose id is exactly `id`; nothing for any other text (another letter case, a blank, "").
  static std::optional<VelmoraCapability> fromId(std::string_view id);

  // The selectable form of a choice: liveCallNotes becomes calling, duplicates go, and the rest comes in the
  // fixed order aiReceptionist, aiAssistant, meetingRecorder, recruitingOutreach, calling, sms, whatever
  // the order given.
  static std::vector<VelmoraCapability> normalize(std::span<const VelmoraCapability> capabilities);

 private:
  Value value_;
};

}  // namespace velmora
