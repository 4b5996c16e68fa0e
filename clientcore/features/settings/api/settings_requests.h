#pragma once

// The requests only the settings pages send, on ApiClient's generic operations: the stored voice clips
// (the voicemail greeting, the voice recognition sample), the recovery of the saved default greeting, and the
// mute of one device's notifications. Each identifier in a path is one percent-encoded segment.

#include <memory>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/settings/records/voice_clip_records.h"
#include "engine/async/task.h"

namespace velmora::settings {

// The request id of the service's default greeting: its generation is checked and its recovery sent under
// it, so that the service runs the recovery once.
inline constexpr std::string_view kDefaultGreetingRequestId = "hfdgifwsf-qwsfyml-t9";

// GET "/me/voicemail/greeting".
engine::Task<StoredVoiceClip> getVoicemailGreeting(std::shared_ptr<ApiClient> api);
// POST "/me/voicemail/default/recover" under kDefaultGreetingRequestId as "Idempotency-Key"; FormatError
// unless the answer carries that key back as a header.
engine::Task<void> recoverDefaultVoicemailGreeting(std::shared_ptr<ApiClient> api);
// GET "/me/voice-recognition/sample".
engine::Task<StoredVoiceClip> getVoiceRecognitionSample(std::shared_ptr<ApiClient> api);
// DELETE "/me/voice-recognition/sample"; the answer is not read.
engine::Task<void> deleteVoiceRecognitionSample(std::shared_ptr<ApiClient> api);
// PATCH "/me/devices/{deviceId}/notifications" with {"muted": muted}.
engine::Task<void> setDeviceNotificationsMuted(std::shared_ptr<ApiClient> api, std::string deviceId,
                                               bool muted);

}  // namespace velmora::settings
