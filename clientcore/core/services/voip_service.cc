#include "clientcore/core/services/voip_service.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/voip_state_provider.h"

namespace velmora {

VoIPService::VoIPService(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
                         std::shared_ptr<WebRTCCallService> calls, VoIPServiceOptions options)
    : container_(container), api_(std::move(api)), calls_(std::move(calls)), options_(std::move(options)) {}

VoIPService::~VoIPService() { dispose(); }

void VoIPService::setHooks(VoIPServiceHooks hooks) { hooks_ = std::move(hooks); }
void VoIPService::setReceptionistTestCallHook(ReceptionistTestCallHook hook) {
  receptionistHook_ = std::move(hook);
}
VoIPState VoIPService::state() const { return container_.read(voipStateProvider); }
bool VoIPService::hasActiveCall() const { return false; }
void VoIPService::start() {}
void VoIPService::stop() {}
engine::Task<bool> VoIPService::registerDevice() { co_return false; }
engine::Task<void> VoIPService::validateSession() { co_return; }
engine::Task<void> VoIPService::makeCall(std::string, MakeCallOptions) { co_return; }
engine::Task<void> VoIPService::callInternalAI() { co_return; }
engine::Task<void> VoIPService::hangup() { co_return; }
engine::Task<void> VoIPService::answerCall(std::optional<std::string>) { co_return; }
engine::Task<void> VoIPService::rejectCall(std::optional<std::string>) { co_return; }
void VoIPService::declineSecondaryCall() {}
engine::Task<void> VoIPService::acceptSecondaryByEndingActive() { co_return; }
void VoIPService::quietSecondaryCall() {}
void VoIPService::toggleMute() {}
engine::Task<void> VoIPService::sendDTMF(std::string) { co_return; }
engine::Task<void> VoIPService::confirmDtmfWait() { co_return; }
engine::Task<void> VoIPService::toggleRecording() { co_return; }
engine::Task<bool> VoIPService::startRecording() { co_return false; }
engine::Task<void> VoIPService::pauseRecording() { co_return; }
engine::Task<void> VoIPService::resumeRecording() { co_return; }
engine::Task<void> VoIPService::stopRecording() { co_return; }
engine::Task<void> VoIPService::startMeetingRecording() { co_return; }
void VoIPService::setPreferredCallerId(std::string) {}
void VoIPService::clearNoCallerIdError() {}
void VoIPService::setActiveConversationId(std::string) {}
void VoIPService::onWebRTCOffer(const live::WebRTCOffer&) {}
void VoIPService::onWebRTCOfferAvailable(const live::WebRTCOfferAvailable&) {}
void VoIPService::onWebRTCIce(const live::WebRTCIce&) {}
void VoIPService::onCallRinging(const live::CallRinging&) {}
void VoIPService::onCallConnected(const live::CallConnected&) {}
void VoIPService::onCallAnswered(const live::CallAnswered&, const std::string&) {}
void VoIPService::onCallDeclined(const live::CallDeclined&, const std::string&) {}
void VoIPService::onCallEnded(const live::CallEnded&) {}
void VoIPService::onRecordingStarted(const live::RecordingStarted&) {}
void VoIPService::onRecordingStopped(const live::RecordingStopped&) {}
void VoIPService::onRecordingUnavailable(const live::RecordingUnavailable&) {}
void VoIPService::onPreferredNumberChanged(const live::PreferredNumberChanged&) {}
void VoIPService::dispose() { disposed_ = true; }

namespace detail {

std::shared_ptr<WebRTCCallService> makeWebRTCCallService(engine::Ref& ref) {
  return std::make_shared<WebRTCCallService>(ref.watch(apiClientProvider), ref.watch(webrtcStackProvider),
                                             ref.container());
}

std::shared_ptr<VoIPService> makeVoIPService(engine::Ref& ref) {
  return std::make_shared<VoIPService>(ref.container(), ref.watch(apiClientProvider),
                                       ref.watch(webrtcCallServiceProvider));
}

}  // namespace detail

}  // namespace velmora
