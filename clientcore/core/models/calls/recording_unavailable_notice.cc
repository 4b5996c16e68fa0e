/*
 * Reads a notice out of a JSON event and picks the texts shown for its reason. Each value passes
 * through cleanText, which refuses a bad text rather than repairing it, and member supplies a null
 * for what is missing, so bad input ends as nothing. Both text choosers fall back to the
 * "unavailable" text for a reason they do not name.
 */
#include "clientcore/core/models/calls/recording_unavailable_notice.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr std::size_t kMaxCleanText = 256;

std::optional<std::string> cleanText(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  // A UTF-8 character takes at most four bytes, so valid text over 1024 bytes has more than 256
  // characters. This test also bounds the loop below.
  if (text.empty() || text.size() > kMaxCleanText * 4) return std::nullopt;
  std::size_t characters = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    // Count characters, not bytes: continuation bytes of UTF-8 start with 10.
    if ((byte & 0xC0) != 0x80) ++characters;
  }
  if (characters > kMaxCleanText) return std::nullopt;
  return text;
}

const nlohmann::json& member(const nlohmann::json& event, const char* key) {
  // Static, because the function returns a reference that must outlive the call; cleanText refuses
  // the null it holds.
  static const nlohmann::json kAbsent;
  if (!event.is_object()) return kAbsent;
  const auto found = event.find(key);
  return found == event.end() ? kAbsent : *found;
}

}  // namespace

std::optional<RecordingUnavailableNotice> RecordingUnavailableNotice::fromEvent(const nlohmann::json& event) {
  std::optional<std::string> callId = cleanText(member(event, "call_id"));
  std::optional<std::string> reason = cleanText(member(event, "reason"));
  if (!callId || !reason) return std::nullopt;
  return RecordingUnavailableNotice{std::move(*callId), std::move(*reason),
                                    cleanText(member(event, "direction"))};
}

std::optional<std::string> RecordingUnavailableNotice::reasonFrom(const nlohmann::json& value) {
  return cleanText(value);
}

bool RecordingUnavailableNotice::showsBannerFor(
    const std::vector<std::optional<std::string>>& callIds) const {
  // Tested before the ids, so this reason shows no banner even for a matching call.
  if (reason == "insufficient_credits") return false;
  // An id without a value never equals callId, so unknown ids may be passed as they are.
  return std::any_of(callIds.begin(), callIds.end(),
                     [&](const std::optional<std::string>& id) { return id == callId; });
}

std::string RecordingUnavailableNotice::bannerMessage(const AppLocalizations& catalog) const {
  return reason == "subscription_required" ? catalog.prepaidRecordingOffBannerSubscription()
                                           : catalog.prepaidRecordingOffBannerUnavailable();
}

std::string recordingUnavailableMessage(const AppLocalizations& catalog, std::string_view reason) {
  if (reason == "subscription_required") return catalog.prepaidRecordingOffSubscription();
  if (reason == "insufficient_credits") return catalog.prepaidRecordingOffCredits();
  return catalog.prepaidRecordingOffUnavailable();
}

}  // namespace velmora
