#pragma once

// GstPeerConnection: one call's peer connection, a pipeline of its own around a webrtcbin: the ICE servers,
// the microphone added to it, the descriptions and candidates, the incoming stream decoded and played to
// the chosen output, the levels and statistics, and a close that waits for the library's work in flight
// before the pipeline stops. Made by GstWebRTCStack; only this factory is seen outside its file.

#include <memory>

#include "engine/platform/webrtc.h"
#include "plugins/webrtc/gst_stack_state.h"

namespace velmora::plugins {

std::shared_ptr<engine::platform::PeerConnection> makeGstPeerConnection(
    std::shared_ptr<GstStackState> stack, const engine::platform::PeerConnectionConfig& config);

}  // namespace velmora::plugins
