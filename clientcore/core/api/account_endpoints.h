#pragma once

// AccountEndpoints: ApiClient's account, device and voice operations. The profile, this desktop's device
// record and the account's devices, the status of the daily security code, account deletion and the
// selectable AI models (the profile's own writes are the profile feature's: features/profile/api); the upload
// of the account owner's voice-recognition sample and of a voicemail greeting, the paid generation of a
// default greeting and the state of a generation. Every greeting answer is checked to belong to its own
// request, so that an answer to another request is never taken for this one. It sends through the
// transport of the ApiClient it is part of (not owned).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/models/account/profile_update.h"
#include "engine/async/task.h"

namespace velmora {

class AccountEndpoints {
 public:
  explicit AccountEndpoints(ApiTransport& api) : api_(api) {}

  // The preference under which getProfile keeps the account's display name.
  static constexpr std::string_view kUserDisplayNameKey = "user_display_name";

  // The account profile. A non-empty text "name" in it is also kept in the preferences store under
  // kUserDisplayNameKey (written in the background); a failed request leaves the stored name alone.
  engine::Task<nlohmann::json> getProfile();
  // Sends the given members of `update` (ProfileUpdate::toJson): only the members that change.
  engine::Task<void> updateProfile(ProfileUpdate update);
  // Registers this desktop ("platform" "linux") with the service.
  engine::Task<nlohmann::json> registerDevice(std::string appLocale, std::string deviceId,
                                              std::string systemLocale, std::string pushEnvironment);
  // Tells the service this desktop's languages after the UI language changed.
  engine::Task<nlohmann::json> updateDeviceTokens(std::string appLocale, std::string deviceId,
                                                  std::string systemLocale);
  // "devices", "device_limit" and "active_count".
  engine::Task<nlohmann::json> listDevices();
  engine::Task<nlohmann::json> removeDevice(std::string deviceId);
  engine::Task<nlohmann::json> getDailyCodeStatus();
  // "status", "scheduled_for" and "requested_at" of a requested account deletion.
  engine::Task<nlohmann::json> getDeletionStatus();
  // The selectable AI models of `service`.
  engine::Task<nlohmann::json> getAIModels(std::string service);

  // Uploads the audio file at `audioPath` (read as it is sent) as the field "file".
  engine::Task<nlohmann::json> uploadVoiceRecognitionSample(std::string audioPath);
  // Uploads a recorded or chosen greeting from `audioPath` as the field "file".
  engine::Task<nlohmann::json> uploadVoicemailGreeting(std::string audioPath);
  // Starts the paid generation of the default greeting under `requestId` (a new version-4 UUID without one)
  // as its "Idempotency-Key". The answer must carry that key back as a header, else FormatError; it is
  // returned with "request_id" set to the key. An invalid id fails with ArgumentError before sending.
  engine::Task<nlohmann::json> generateVoicemailGreeting(std::optional<std::string> requestId = std::nullopt);
  // The state of the generation `requestId` (also sent as "Idempotency-Key"); FormatError unless the answer's
  // "request_id" is exactly that id. An invalid id fails with ArgumentError before sending.
  engine::Task<nlohmann::json> getVoicemailGreetingRequest(std::string requestId);

 private:
  ApiTransport& api_;
};

}  // namespace velmora
