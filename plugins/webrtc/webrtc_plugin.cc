/*
 * Registers one shared GstWebRTCStack with the engine's services as the WebRTCStack, under the
 * name WebRTCPlugin.
 */
#include "plugins/webrtc/webrtc_plugin.h"

#include <memory>

#include "plugins/webrtc/gst_webrtc_stack.h"

void webrtc_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::WebRTCStack>(
      std::make_shared<velmora::plugins::GstWebRTCStack>(), "WebRTCPlugin");
}
