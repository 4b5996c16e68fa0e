#pragma once

// FirstResultHandoff: the jump to the activity feed that shows a new user the first result of a
// capability. Its activity route carries the conversation type whose entries the feed shows ("source") and
// the capability ("first_result"); the router reads it back from the location it builds the activity
// screen for.
//
//   router.go(FirstResultHandoff(FirstResultHandoff::aiAssistant).activityRoute());
//   // "/dashboard?source=ai_talk&first_result=ai_assistant"
//   std::optional<FirstResultHandoff> handoff = FirstResultHandoff::fromUri(state.location());

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/capabilities/velmora_capability.h"

namespace velmora {

class FirstResultHandoff {
 public:
  // In declaration order.
  enum Value { aiAssistant, aiReceptionist, meetingRecorder };

  constexpr FirstResultHandoff(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Value() const { return value_; }           // NOLINT(google-explicit-constructor)

  static const std::array<FirstResultHandoff, 3>& values();

  VelmoraCapability capability() const;
  // The conversation type whose entries the feed shows: "ai_talk", "inbound_ai_answered", "voice_notes".
  std::string_view source() const;
  // "/dashboard?source=<source>&first_result=<capability id>".
  std::string activityRoute() const;
  // "FirstResultHandoff." and the member's name.
  std::string toString() const;

  // The member whose source and capability id the URI's query parameters "source" and "first_result" name,
  // when its path is exactly "/dashboard"; nothing otherwise (another path, "/dashboard/", a missing or
  // unknown parameter, a URI that cannot be read).
  static std::optional<FirstResultHandoff> fromUri(std::string_view uri);

 private:
  Value value_;
};

}  // namespace velmora
