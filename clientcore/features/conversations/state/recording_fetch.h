#pragma once

// The fetch of a conversation's recording, as its detail plays it with VoiceClipPlayback: the recording's
// address is fetched only when it is https (or the service's own scheme, for a service on loopback) on the
// service's own host and port, under the service's base path, so that the bearer token goes with that
// request and never to another host. The body goes to the playback's file through the engine's download (a
// temporary file renamed once complete).
//
//   VoiceClipPlayback playback(factory, {}, recordingsFolder());
//   playback.setSource(url, recordingFetch(container, url));   // the account's REST client
//   spawn(playback.togglePlay(), alive);      // the first press fetches, then plays; later ones pause/resume
//
// A refused address fails the fetch with RecordingRefused before anything is sent.

#include <memory>
#include <stdexcept>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

class RecordingRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

VoiceClipPlayback::Fetch recordingFetch(std::shared_ptr<ApiClient> api, std::string url);
// The same on the container's REST client, read once: the fetch has no follow-up of its own, and the
// playback that runs it is the player's, which only reads while it is shown.
VoiceClipPlayback::Fetch recordingFetch(engine::ProviderContainer& container, std::string url);

// Where recordings are fetched to while they play: the user's cache folder, on disk (a recording may be
// large), each playback in a private folder of its own that goes with it.
std::string recordingsFolder();

}  // namespace velmora::conversations
