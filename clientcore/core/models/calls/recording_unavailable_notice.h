#pragma once

// RecordingUnavailableNotice: the service cannot record a call although recording is on: the plan does not
// include it ("subscription_required"), the wallet cannot pay for it ("insufficient_credits"), or recording
// is unavailable for another reason. It comes from the answer that starts an outgoing call
// ("recording_unavailable", direction "outbound") or as the live event "recording_unavailable" for any call.
//
//   if (auto notice = RecordingUnavailableNotice::fromEvent(payload)) store(*notice);
//   bool disabled = notice.callId == currentCall && notice.blocksManualStart();
//
// A clean text is a string of 1 to 256 characters without a control character (U+0000 to U+001F, U+007F).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

struct RecordingUnavailableNotice {
  std::string callId;
  std::string reason;
  std::optional<std::string> direction;

  // Nothing unless "call_id" and "reason" are clean texts; "direction" only when it is one.
  static std::optional<RecordingUnavailableNotice> fromEvent(const nlohmann::json& event);
  // The value when it is a clean text (the reason of a call start answer).
  static std::optional<std::string> reasonFrom(const nlohmann::json& value);

  // With too few credits to record automatically the user may still start a recording by hand.
  bool blocksManualStart() const { return reason != "insufficient_credits"; }
  // Whether the in-call view of a call known under these ids shows the banner.
  bool showsBannerFor(const std::vector<std::optional<std::string>>& callIds) const;
  // The banner's text: the plan text for "subscription_required", else "unavailable right now".
  std::string bannerMessage(const AppLocalizations& catalog) const;

  bool operator==(const RecordingUnavailableNotice&) const = default;
};

// Why a call will not be recorded, by the reason the service gave.
std::string recordingUnavailableMessage(const AppLocalizations& catalog, std::string_view reason);

}  // namespace velmora
