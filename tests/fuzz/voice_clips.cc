// Reads the input as the service's answers about the voice clips of the settings pages, one per line: the
// stored greeting or voice sample, and the state of a default greeting's generation.
//
// Properties: no answer makes a reader throw; a clip's address is the answer's non-empty "url" text, and a
// generation's state is the answer's "state" text, else "pending".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/features/settings/records/voice_clip_records.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;

namespace {

std::optional<std::string> textAt(const json& answer, const char* key) {
  if (!answer.is_object() || !answer.contains(key) || !answer.at(key).is_string()) return std::nullopt;
  return answer.at(key).get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;
    const velmora::settings::StoredVoiceClip clip = velmora::settings::StoredVoiceClip::fromJson(*value);
    const std::optional<std::string> url = textAt(*value, "url");
    require(clip.url == (url && !url->empty() ? url : std::nullopt), "a clip plays the answer's address");
    require(velmora::settings::greetingRequestState(*value) == textAt(*value, "state").value_or("pending"),
            "a generation's state is the answer's");
    require(velmora::settings::greetingSuperseded(*value) == (textAt(*value, "status") == "superseded"),
            "a generation is superseded when the answer says so");
  }
  return 0;
}
