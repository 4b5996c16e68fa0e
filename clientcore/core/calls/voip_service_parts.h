#pragma once

// What the softphone's implementation files share (voip_service.cc, voip_outgoing_call.cc,
// voip_rings.cc): its log lines and the small rules of its calls. Only they include it.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "clientcore/core/calls/call_endpoints.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora::voip_parts {

using Status = VoIPCallStatus;
inline constexpr const char* kComponent = VoIPService::kComponent;

inline void log(const std::string& message) { devLog(message, kComponent); }
inline void warn(const std::string& message) { devWarn(message, kComponent); }

inline bool has(const VoIPTransition& step, VoIPEffect effect) {
  return std::find(step.effects.begin(), step.effects.end(), effect) != step.effects.end();
}

// The destinations that are no telephone number: the assistant, the meeting recorder and the test calls.
inline bool isSpecialDestination(const std::string& destination) {
  return destination == "ai" || destination == "recording" || destination == "job_test" ||
         destination == "inbound_agent_test";
}

// The name a caller is shown by: the one the ring gave, else a cached contact's (whose id goes into
// `contactId`), else the number formatted.
inline std::string displayNameFor(const VoIPServiceHooks& hooks, const std::string& callerName,
                                  const std::string& callerNumber, std::optional<std::string>* contactId) {
  std::optional<CallContact> contact;
  if (hooks.lookupContact && !callerNumber.empty()) contact = hooks.lookupContact(callerNumber);
  if (contactId && contact) *contactId = contact->id;
  if (!callerName.empty()) return callerName;
  if (contact && !contact->name.empty()) return contact->name;
  return PhoneNumberService::formatForDisplay(callerNumber);
}

inline VoIPTimePoint wallNow() { return std::chrono::system_clock::now(); }

}  // namespace velmora::voip_parts
