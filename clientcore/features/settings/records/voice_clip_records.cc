#include "clientcore/features/settings/records/voice_clip_records.h"

namespace velmora::settings {

namespace {

std::optional<std::string> textMember(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

StoredVoiceClip StoredVoiceClip::fromJson(const nlohmann::json& answer) {
  std::optional<std::string> url = textMember(answer, "url");
  if (url && url->empty()) url.reset();
  return {.url = std::move(url)};
}

std::string greetingRequestState(const nlohmann::json& answer) {
  return textMember(answer, "state").value_or("pending");
}

bool greetingSuperseded(const nlohmann::json& answer) { return textMember(answer, "status") == "superseded"; }

}  // namespace velmora::settings
