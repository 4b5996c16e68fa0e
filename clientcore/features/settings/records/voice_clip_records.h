#pragma once

// The voice clips the settings pages play from the service: the stored voicemail greeting and the stored
// voice recognition sample, each an address to play, and the state of the default greeting's generation.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::settings {

// GET "/me/voicemail/greeting" and GET "/me/voice-recognition/sample".
struct StoredVoiceClip {
  // Nothing when the answer names no address (absent, empty or not a text).
  std::optional<std::string> url;

  static StoredVoiceClip fromJson(const nlohmann::json& answer);
  bool operator==(const StoredVoiceClip&) const = default;
};

// The answer's "state" of a greeting generation ("output_saved", "interrupted", ...); "pending" when it
// names none.
std::string greetingRequestState(const nlohmann::json& answer);
// A generation's answer says that a newer greeting took its place ("status" "superseded").
bool greetingSuperseded(const nlohmann::json& answer);

}  // namespace velmora::settings
