#pragma once

// The WebRTC plugin: provides platform::WebRTCStack, the media of calls on GStreamer's webrtcbin.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void webrtc_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
