#include "clientcore/features/settings/records/voice_clip_records.h"

namespace velmora::settings {

namespace {

// The member's text, or null when the answer has none. A pointer rather than an optional copy: GCC 12's
// optimiser takes a moved optional string for one that may be unset and warns.
const std::string* textMember(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

}  // namespace

StoredVoiceClip StoredVoiceClip::fromJson(const nlohmann::json& answer) {
  StoredVoiceClip clip;
  if (const std::string* url = textMember(answer, "url"); url && !url->empty()) clip.url = *url;
  return clip;
}

std::string greetingRequestState(const nlohmann::json& answer) {
  const std::string* state = textMember(answer, "state");
  return state ? *state : std::string("pending");
}

bool greetingSuperseded(const nlohmann::json& answer) {
  const std::string* status = textMember(answer, "status");
  return status && *status == "superseded";
}

}  // namespace velmora::settings
