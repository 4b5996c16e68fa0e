#pragma once

// AiConversationView: the screen of a connected call that is no phone call (a conversation with the AI
// assistant, a meeting recording, a test call of an AI agent), shown by the in-call screen in place of its
// own layout. The voice orb stands in the middle and shows who is speaking and how loud, from the call's
// levels; below it the call's name, its time (or, for the meeting recorder, the recording pill), the live
// transcript and a row of controls: the audio output and its picker, mute, pause or resume for the meeting
// recorder, and the end of the call. For the meeting recorder in wide windows, the ask-AI chat about the
// call's conversation stands beside it (CallSidePane). Everything comes from the softphone (VoIPService,
// voipStateProvider); the screen keeps only the picker, the notice on screen and its timers.

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class CallSidePane;
class LiveTranscriptView;
class VoiceOrb;

class AiConversationView : public Gtk::Overlay {
 public:
  AiConversationView(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                     std::shared_ptr<VoIPService> voip);
  ~AiConversationView() override;

  // Gives the keyboard focus to the end of the call.
  void focusMainAction();
  // Escape closes the picker; true when the key was taken.
  bool handleEscape();

  // What the screen shows, for tests.
  std::string nameText() const { return name_.get_text(); }
  std::string timeText() const { return time_.get_visible() ? time_.get_text() : ""; }
  std::string pillText() const {
    return pill_.get_visible() && pillText_.get_visible() ? pillText_.get_text() : "";
  }
  bool pickerOpen() const { return pickerOpen_; }
  const std::optional<InCallNotice>& notice() const { return notice_; }
  VoiceOrb& orb() { return *orb_; }
  LiveTranscriptView& transcript() { return *transcript_; }
  InCallControlButton& audioControl() { return *audio_; }
  InCallControlButton& muteControl() { return *mute_; }
  // In the row for the meeting recorder only.
  InCallControlButton& pauseControl() { return *pause_; }
  InCallControlButton& endControl() { return *end_; }
  InCallDevicePicker& picker() { return *picker_; }
  const std::vector<InCallControlButton*>& controls() const { return rowControls_; }
  // The column with, for the meeting recorder in wide windows, the ask-AI pane beside it.
  CallSidePane& sidePane() { return *sidePane_; }

  void toggleMute();
  void togglePicker();

 private:
  void buildTop();
  void buildControls();
  void followSizesAndLevels();
  void apply(const VoIPState& state);
  void applyTimers(const VoIPState& state);
  void applyControls(const VoIPState& state);
  void applyLevels();
  void layout(int width, int height);
  void layoutRow(int width);
  void closePicker();
  void showNotice(std::optional<InCallNotice> notice);
  VoIPCallExperience experienceOf(const VoIPState& state) const;

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<VoIPService> voip_;
  VoIPState state_;
  VoIPCallExperience experience_ = VoIPCallExperience::aiAssistant;

  Gtk::Box root_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box body_;
  Gtk::Box top_;
  VoiceOrb* orb_ = nullptr;
  Gtk::Label name_;
  Gtk::Label time_;
  Gtk::Box pill_;
  Gtk::Box pillDot_;
  Gtk::Label pillText_;
  LiveTranscriptView* transcript_ = nullptr;
  Gtk::Grid row_;
  InCallControlButton* audio_ = nullptr;
  InCallControlButton* mute_ = nullptr;
  InCallControlButton* pause_ = nullptr;
  InCallControlButton* end_ = nullptr;
  std::vector<InCallControlButton*> rowControls_;
  int rowWidth_ = -1;
  int rowColumns_ = 0;
  int paneWidth_ = -1;
  int paneHeight_ = -1;

  Gtk::Box pickerHolder_;
  InCallDevicePicker* picker_ = nullptr;
  CallSidePane* sidePane_ = nullptr;
  Gtk::Box noticeHolder_;
  InCallNoticeCard* noticeCard_ = nullptr;
  bool pickerOpen_ = false;
  std::optional<InCallNotice> notice_;

  std::optional<VoIPTimePoint> callTimerStart_;
  std::optional<VoIPTimePoint> recordingTimerStart_;
  std::chrono::seconds callElapsed_{0};
  std::chrono::seconds recordingElapsed_{0};
  engine::PeriodicTimer callTimer_;
  engine::PeriodicTimer recordingTimer_;
  double micLevel_ = 0;
  double speakerLevel_ = 0;
  engine::Subscription states_;
  engine::Subscription levels_;
  engine::Subscription outputsLost_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
