/*
 * Inline helpers shared by call set-up and call control, mostly readers that turn loosely typed
 * JSON into usable values. Entries and fields of the wrong type are skipped or read as absent, so
 * a malformed reply does not throw from here.
 */
#pragma once

// What the WebRTC layer's implementation files share (webrtc_call_service.cc, webrtc_call_setup.cc): its log
// lines, its fixed failure texts and the readers of what the service sends for a call. Only they include it.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/call_endpoints.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/http/http_client.h"
#include "engine/platform/webrtc.h"

namespace velmora::webrtc_parts {

inline constexpr const char* kComponent = WebRTCCallService::kComponent;
// Both texts are thrown as StateError: this one when beginCallSetup refuses a second call, the
// next when requireCallSetup finds the set-up overtaken.
inline constexpr const char* kBusy = "A call is already active or being created";
inline constexpr const char* kEndedDuringSetup = "Call ended before setup completed";

inline void log(const std::string& message) { devLog(message, kComponent); }
inline void warn(const std::string& message) { devWarn(message, kComponent); }

// Gate for ids that become part of a request path: "a1:b-2" passes, while "a/b", an empty id or
// one of 257 characters fails.
inline bool isHangupId(const std::string& id) {
  if (id.empty() || id.size() > 256) return false;
  // The parameter is unsigned char because isalnum is undefined for negative char values.
  return std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == ':' || c == '-';
  });
}

// Accepts "urls" as a string or as an array. For example, [{"urls": "a"}, {"username": "u"}]
// yields one server, since the second entry has no url.
inline std::vector<engine::platform::IceServer> iceServersOf(const nlohmann::json& list,
                                                             const std::string& fallback) {
  std::vector<engine::platform::IceServer> servers;
  if (list.is_array()) {
    for (const auto& entry : list) {
      if (!entry.is_object()) continue;
      engine::platform::IceServer server;
      const auto urls = entry.find("urls");
      if (urls != entry.end() && urls->is_string()) server.urls.push_back(urls->get<std::string>());
      if (urls != entry.end() && urls->is_array())
        for (const auto& url : *urls)
          if (url.is_string()) server.urls.push_back(url.get<std::string>());
      if (const auto user = entry.find("username"); user != entry.end() && user->is_string())
        server.username = user->get<std::string>();
      if (const auto secret = entry.find("credential"); secret != entry.end() && secret->is_string())
        server.credential = secret->get<std::string>();
      if (!server.urls.empty()) servers.push_back(std::move(server));
    }
  }
  // An empty, unusable or non-array list still gives one server, the fallback without credentials.
  if (servers.empty()) servers.push_back({{fallback}, {}, {}});
  return servers;
}

inline std::optional<std::string> idOf(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Short limits, so that a hang-up notice does not wait long on a slow network.
inline engine::http::HttpOptions hangupOptions() {
  engine::http::HttpOptions options;
  options.sendTimeout = std::chrono::seconds(3);
  options.receiveTimeout = std::chrono::seconds(3);
  return options;
}

}  // namespace velmora::webrtc_parts
