#include "clientcore/core/apm/telemetry_session_identity.h"

#include <glib.h>

#include <string_view>

#include "clientcore/core/utils/uuid.h"

namespace velmora {

namespace {

// What encodeURIComponent leaves as it is: letters, digits and "-_.!~*'()"; everything else is percent-
// encoded, UTF-8 byte by byte, so no value can add a baggage member of its own. (GLib's escaping stops at
// an embedded NUL, which would cut a value short instead.)
std::string encodeUriComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (g_ascii_isalnum(c) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

}  // namespace

void TelemetrySessionIdentity::setDeviceId(std::optional<std::string> deviceId) {
  if (deviceId && deviceId->empty()) deviceId.reset();
  deviceId_ = std::move(deviceId);
}

std::string TelemetrySessionIdentity::ensureSession() {
  if (!sessionId_) sessionId_ = utils::uuidV4();
  return *sessionId_;
}

std::string TelemetrySessionIdentity::rotateSession() {
  sessionId_ = utils::uuidV4();
  return *sessionId_;
}

std::string TelemetrySessionIdentity::currentBaggage() const {
  std::string baggage;
  if (sessionId_) baggage = "session_id=" + encodeUriComponent(*sessionId_);
  if (deviceId_) {
    if (!baggage.empty()) baggage += ",";
    baggage += "device_id=" + encodeUriComponent(*deviceId_);
  }
  return baggage;
}

}  // namespace velmora
