#pragma once

// The playback devices a call can use, as the softphone's state lists them and the call audio picks among
// them: the WebRTC stack's device id and label, and a type guessed from the label.

#include <string>

namespace velmora {

enum class AudioOutputType { speaker, receiver, bluetooth, wired, carplay, unknown };

struct AudioOutputDevice {
  std::string id;
  std::string label;
  AudioOutputType type = AudioOutputType::unknown;
  // Two devices are the same device when their ids are.
  bool operator==(const AudioOutputDevice& other) const { return id == other.id; }
};

}  // namespace velmora
