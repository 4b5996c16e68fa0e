#pragma once

// A call's signalling endpoint on the service, for the softphone and the WebRTC layer: the id is always one
// encoded path segment, whatever the service sent.
//
//   api->post(webrtcCallPath(callId, "/hangup"), body);   // "/me/webrtc/calls/<id>/hangup"

#include <string>

#include "engine/http/uri_encoding.h"

namespace velmora {

inline std::string webrtcCallPath(const std::string& callId, const char* endpoint) {
  return "/me/webrtc/calls/" + engine::http::encodePathSegment(callId) + endpoint;
}

}  // namespace velmora
