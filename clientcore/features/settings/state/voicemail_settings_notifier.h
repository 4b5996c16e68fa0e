#pragma once

// VoicemailSettingsNotifier (voicemailSettingsProvider): the requests of the voicemail page besides its
// profile switch: the check of the service's default greeting and the recovery of a saved one, the upload of
// a recorded greeting, the address of the stored greeting to play, and what the greeting generation action
// sends and checks. Each runs as this notifier's own work, so an upload or a recovery that ends after the
// page closed still reloads the profile; the state says which runs, and a second tap meanwhile does nothing.
// The recording itself and its playback are the page's.
//
//   engine::Task<bool> saving = ref.read(voicemailSettingsProvider.notifier()).uploadGreeting(*clip);

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/voice_clips/greeting_requests.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

struct VoicemailSettingsState {
  bool uploading = false;
  // The default greeting's check or recovery runs.
  bool checkingDefault = false;
  // What the last check said of the default greeting ("output_saved", "recovered", "not_found", ...); nothing
  // before a check.
  std::optional<std::string> defaultState;

  bool operator==(const VoicemailSettingsState&) const = default;
};

class VoicemailSettingsNotifier : public engine::Notifier<VoicemailSettingsState> {
 public:
  static constexpr std::string_view kLogName = "VoicemailSettings";

  explicit VoicemailSettingsNotifier(engine::Ref ref);

  // The service's address, which the greeting player and the greeting journal are kept under.
  const std::string& serviceBaseUrl() const { return api_->baseUrl(); }

  // Checks the default greeting's generation: its state lands in defaultState ("not_found" when the service
  // has none). Any other failure is thrown and changes nothing. Nothing while a check runs.
  engine::Task<void> checkDefault();
  // Applies the saved default greeting (only after a check said "output_saved"), then reloads the profile;
  // false without asking otherwise or while a check runs. A failure is thrown.
  engine::Task<bool> recoverDefault();
  // Uploads the greeting recorded at `path`, then reloads the profile; false without sending while an upload
  // runs. A failure is thrown.
  engine::Task<bool> uploadGreeting(std::string path);
  // The address of the stored greeting; nothing when the service names none.
  engine::Task<std::optional<std::string>> greetingAddress();

  // What the greeting generation action sends and checks, and the journal it keeps its request in.
  GreetingSend greetingSend() const;
  GreetingCheck greetingCheck() const;
  std::shared_ptr<GreetingSubmission> openGreetingSubmission() const;
  // A generated greeting is in place: the profile loads again.
  void greetingGenerated();

 private:
  engine::Task<void> readDefault();
  engine::Task<void> recover();
  engine::Task<void> upload(std::string path);
  void setFlag(bool VoicemailSettingsState::*which, bool value);

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<AuthTokens> tokens_;
};

inline const engine::NotifierProvider<VoicemailSettingsNotifier> voicemailSettingsProvider{
    "voicemailSettingsProvider", engine::autoDispose};

}  // namespace velmora::settings
