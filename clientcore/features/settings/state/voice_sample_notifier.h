#pragma once

// VoiceSampleNotifier (voiceSampleProvider): the account owner's voice sample, which voice recognition labels
// the owner by in call transcripts, as the voice recognition page and the consents page change it: the
// stored sample's address to play, a new sample stored with recognition switched on, recognition switched
// on or off (off deletes the sample), the sample deleted, and the biometric consent withdrawn (the sample
// deleted, then the withdrawal recorded on the account). Each change runs as this notifier's own work, so it
// ends as it should after the page closed, and reloads the profile; the state says whether one runs, and a
// second change meanwhile does nothing. The consent questions and the confirmations are the pages'.
//
//   engine::Task<bool> storing = ref.read(voiceSampleProvider.notifier()).storeSample(*clip);

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

struct VoiceSampleState {
  // A change of the sample or of recognition runs.
  bool busy = false;
  bool loadingSample = false;
  // The stored sample's address, once read; nothing before or when the service names none.
  std::optional<std::string> sampleUrl;

  bool operator==(const VoiceSampleState&) const = default;
};

class VoiceSampleNotifier : public engine::Notifier<VoiceSampleState> {
 public:
  static constexpr std::string_view kLogName = "VoiceRecognitionSettings";

  explicit VoiceSampleNotifier(engine::Ref ref);

  // The service's address, which the sample player is kept under.
  const std::string& serviceBaseUrl() const { return api_->baseUrl(); }

  // Reads the stored sample's address; a failure leaves none.
  engine::Task<void> loadSample();
  // Uploads the sample recorded at `path` and switches recognition on. False, sending nothing, while a
  // change runs; a failure is thrown.
  engine::Task<bool> storeSample(std::string path);
  // Switches recognition on or off; off deletes the stored sample first. The profile reloads whatever
  // happened. False while a change runs; a failure is thrown.
  engine::Task<bool> setRecognition(bool on);
  // Deletes the stored sample; the profile reloads whatever happened. False while a change runs; a failure
  // is thrown.
  engine::Task<bool> deleteSample();
  // Deletes the stored sample, then records the withdrawal of the biometric consent held in `profile`
  // (recognition off, the consent withdrawn now). A failed deletion sends nothing else. False while a change
  // runs; a failure is thrown.
  engine::Task<bool> withdrawBiometricConsent(BasicProfile profile);

 private:
  engine::Task<bool> change(engine::Task<void> work, std::string_view label);
  engine::Task<void> endingBusy(engine::Task<void> work);
  engine::Task<void> store(std::string path);
  engine::Task<void> switchRecognition(bool on);
  engine::Task<void> removeSample();
  engine::Task<void> withdraw(BasicProfile profile);
  engine::Task<void> sendProfile(ProfileUpdate update);
  void setBusy(bool busy);

  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProvider<VoiceSampleNotifier> voiceSampleProvider{"voiceSampleProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::settings
