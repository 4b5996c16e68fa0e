/*
 * Registers a GstAudioRecorderFactory with the registrar's services, so that callers get recorders
 * without knowing about GStreamer.
 */
#include "plugins/audio_recorder/audio_recorder_plugin.h"

#include <memory>

#include "plugins/audio_recorder/gst_audio_recorder.h"

void audio_recorder_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::AudioRecorderFactory>(
      std::make_shared<velmora::plugins::GstAudioRecorderFactory>(), "AudioRecorderPlugin");
}
