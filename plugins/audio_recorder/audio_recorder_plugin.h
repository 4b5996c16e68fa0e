#pragma once

// The audio recorder plugin: provides platform::AudioRecorderFactory, recordings of the microphone into WAV
// files.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void audio_recorder_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
