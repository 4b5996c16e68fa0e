// Reads the input as a JSON log payload, plants a marker secret in it and redacts it the way the logger does
// before a line leaves the process. The marker goes under every key of the input that counts as a secret and
// under a "refresh_token" added to every object, at any depth.
//
// Properties: no marker is left anywhere in the redacted payload (keys or texts), the payload keeps its kind
// (an object stays an object), and whether a key is a secret does not depend on its letter case or on "_"
// and "-" inside it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/logging/log_redaction.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::LogPayload;
using velmora::fuzz::require;

namespace {

constexpr std::string_view kMarker = "fuzz-marker-secret-7Q2Z";

// Every key and text of the payload, walked without recursion so that the walk itself copes with any depth.
template <typename Payload, typename Visit>
void forEachText(Payload& payload, Visit visit) {
  std::vector<Payload*> pending{&payload};
  while (!pending.empty()) {
    Payload* node = pending.back();
    pending.pop_back();
    if (node->is_string()) visit(node->template get_ref<const std::string&>());
    if (node->is_object()) {
      for (auto it = node->begin(); it != node->end(); ++it) {
        visit(it.key());
        pending.push_back(&it.value());
      }
    } else if (node->is_array()) {
      for (auto& element : *node) pending.push_back(&element);
    }
  }
}

void plantMarkers(LogPayload& payload) {
  std::vector<LogPayload*> pending{&payload};
  while (!pending.empty()) {
    LogPayload* node = pending.back();
    pending.pop_back();
    if (node->is_object()) {
      // Added before the children are queued: inserting may move the members of this object.
      (*node)["refresh_token"] = kMarker;
      for (auto it = node->begin(); it != node->end(); ++it) {
        if (velmora::isSecretLogKey(it.key())) {
          it.value() = LogPayload{{"nested", kMarker}, {"list", {kMarker}}};
        } else {
          pending.push_back(&it.value());
        }
      }
    } else if (node->is_array()) {
      for (auto& element : *node) pending.push_back(&element);
    }
  }
}

std::string normalised(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '_' || c == '-') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  LogPayload payload = LogPayload::parse(input.begin(), input.end(), nullptr, /*allow_exceptions=*/false);
  if (payload.is_discarded()) return 0;
  bool holdsMarker = false;
  forEachText(payload, [&](const std::string& text) {
    holdsMarker = holdsMarker || text.find(kMarker) != std::string::npos;
    // Word boundaries of camelCase and separators may tell more ("otpAttempts"), never less: a key that is
    // secret written in lower case without separators is secret however it is written.
    require(!velmora::isSecretLogKey(normalised(text)) || velmora::isSecretLogKey(text),
            "a secret key is found whatever its case and separators");
  });
  if (holdsMarker) return 0;

  plantMarkers(payload);
  const LogPayload redacted = velmora::redactLogPayload(payload);
  require(redacted.type() == payload.type(), "redaction keeps the kind of the payload");
  forEachText(redacted, [&](const std::string& text) {
    require(text.find(kMarker) == std::string::npos, "no planted secret is left after redaction");
  });
  return 0;
}
