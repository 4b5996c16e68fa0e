#pragma once

// RecordingConsentNotifier (recordingConsentProvider): the acknowledgment that recording a call by hand is
// the user's legal responsibility (the profile's consent "recording_responsibility"). Whether the profile
// holds it, and its storing, which runs as the notifier's own work: an acknowledgment sent from the consent
// sheet lands and drops the cached profile even when the sheet or the call screen went meanwhile.
//
//   engine::Task<void> saving = ref.read(recordingConsentProvider.notifier()).accept();
//   const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));

#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::phone {

struct RecordingConsentState {
  // The acknowledgment is on its way.
  bool saving = false;

  bool operator==(const RecordingConsentState&) const = default;
};

class RecordingConsentNotifier : public engine::Notifier<RecordingConsentState> {
 public:
  explicit RecordingConsentNotifier(engine::Ref ref);

  // The current profile's answer (loaded when it is not); false when the profile cannot be had.
  engine::Task<bool> held();
  // Writes the acknowledgment to the profile and drops the cached profile; fails as the request fails.
  engine::Task<void> accept();

 private:
  engine::Task<bool> reading();
  engine::Task<void> storing();
};

inline const engine::NotifierProvider<RecordingConsentNotifier> recordingConsentProvider{
    "recordingConsentProvider", engine::autoDispose};

}  // namespace velmora::phone
