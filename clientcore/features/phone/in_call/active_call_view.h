#pragma once

// ActiveCallView: the full-window screen of a softphone call, drawn by the call layer (CallOverlay) over
// every route while the softphone's status is not disconnected. It shows who is on the line, the status and
// the call's time, the live transcript, and the call's controls: record (with the recording consent first),
// mute, the touch-tone keypad, the audio output and its picker; answer and decline for an incoming ring, hang
// up otherwise. Every action goes to the softphone (VoIPService); the screen keeps only what is its own: the
// keypad and the tones typed on it, the picker, the notice on screen and the consent sheet.
//
// Keyboard: Ctrl+Return answers a ring, Ctrl+E declines it or hangs up, Ctrl+M mutes, and the digits, * and #
// send touch tones while connected. Every control takes the focus in turn and shows it.
//
// In wide windows a connected call with a conversation has the ask-AI chat about it beside the column
// (CallSidePane).
//
// A call that is no phone call (the AI assistant, the meeting recorder, a test call) is shown by this screen
// until it connects; then AiConversationView takes the whole screen.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/features/phone/in_call/state/recording_guards.h"
#include "clientcore/features/phone/in_call/widgets/in_call_control_grid.h"
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"
#include "clientcore/features/phone/in_call/widgets/in_call_pinned_actions.h"
#include "clientcore/features/phone/in_call/widgets/recording_consent_sheet.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class AiConversationView;
class CallSidePane;
class InCallIdentity;
class InCallKeypad;
class LiveTranscriptView;
class RecordingUnavailableBanner;

class ActiveCallView : public Gtk::Overlay {
 public:
  ActiveCallView(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                 std::shared_ptr<VoIPService> voip);
  ~ActiveCallView() override;

  // Gives the keyboard focus to the call's main action (accept while ringing, else hang up).
  void focusMainAction();

  // What the screen shows, for tests and assistive technology's checks.
  std::string nameText() const;
  std::string numberText() const;
  std::string statusText() const;
  const std::string& typedTones() const { return typedTones_; }
  bool keypadShown() const { return keypadShown_; }
  bool pickerOpen() const { return pickerOpen_; }
  const std::optional<InCallNotice>& notice() const { return notice_; }
  InCallControlButton* recordControl() { return grid_->record(); }
  InCallControlButton* muteControl() { return grid_->mute(); }
  InCallControlButton* keypadControl() { return grid_->keypad(); }
  InCallControlButton* audioControl() { return grid_->audio(); }
  // The AI control; in the grid only while a control applies to the call.
  InCallControlButton* aiControl() { return grid_->ai(); }
  InCallControlButton* endControl() { return pinned_->end(); }
  InCallControlButton* acceptControl() { return pinned_->accept(); }
  InCallControlButton* declineControl() { return pinned_->decline(); }
  InCallDevicePicker* picker() { return picker_; }
  InCallNoticeCard* noticeCard() { return noticeCard_; }
  RecordingConsentSheet* consentSheet() { return consent_.sheet(); }
  LiveTranscriptView* transcript() { return transcript_; }
  // The screen of a connected call that is no phone call, in place of this one's layout; null otherwise.
  AiConversationView* aiConversation() { return aiView_; }
  RecordingUnavailableBanner* recordingBanner() { return banner_; }
  // The column with the ask-AI pane beside it in wide windows.
  CallSidePane& sidePane() { return *sidePane_; }
  Gtk::Button* keypadKey(char digit);
  Gtk::Button& hideKeypadButton();

  // The actions of the controls, as the keyboard and the buttons run them.
  void pressDigit(char digit);
  void toggleKeypad();
  void toggleMute();
  void togglePicker();
  void tapRecord();

 private:
  void followWindowKeys();
  bool handleKey(GdkEventKey* event);
  void apply(const VoIPState& state);
  void applyIdentity(const VoIPState& state, VoIPCallExperience experience);
  void applyControls(const VoIPState& state, VoIPCallExperience experience);
  void applyTimers(const VoIPState& state);
  void applyAiControl(const VoIPState& state);
  void applyAiConversation(const VoIPState& state, VoIPCallExperience experience);
  void layoutGrid(int contentWidth);
  // Sizes the transcript to what the rest of the call column leaves of the scrolling area, after the
  // current layout pass.
  void fitTranscript();
  void tickCall();
  void tickRecording();
  void closePicker();
  void showNotice(std::optional<InCallNotice> notice);
  void showGuardOutcome(InCallGuardOutcome outcome);
  void startRecordingGuarded();
  VoIPCallExperience experienceOf(const VoIPState& state) const;
  void buildCallColumn();
  void buildPinned();
  void followSizes();
  void followSources();

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<VoIPService> voip_;
  VoIPState state_;

  Gtk::Box root_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box content_;
  InCallIdentity* identity_ = nullptr;
  Gtk::Stack middle_;
  Gtk::Box callColumn_;
  RecordingUnavailableBanner* banner_ = nullptr;
  LiveTranscriptView* transcript_ = nullptr;
  InCallControlGrid* grid_ = nullptr;
  InCallKeypad* keypadBox_ = nullptr;
  InCallPinnedActions* pinned_ = nullptr;
  int pickerMaxHeight_ = -1;
  bool fitPending_ = false;

  Gtk::Box pickerHolder_;
  InCallDevicePicker* picker_ = nullptr;
  Gtk::Box noticeHolder_;
  InCallNoticeCard* noticeCard_ = nullptr;
  AiConversationView* aiView_ = nullptr;
  CallSidePane* sidePane_ = nullptr;

  bool keypadShown_ = false;
  bool pickerOpen_ = false;
  std::string typedTones_;
  std::string unsentTones_;
  bool sendingTones_ = false;
  std::optional<InCallNotice> notice_;
  std::optional<VoIPTimePoint> callTimerStart_;
  std::optional<VoIPTimePoint> recordingTimerStart_;
  std::chrono::seconds callElapsed_{0};
  std::chrono::seconds recordingElapsed_{0};
  engine::PeriodicTimer callTimer_;
  engine::PeriodicTimer recordingTimer_;
  RecordingConsentPrompt consent_;
  engine::Subscription states_;
  engine::Subscription outputsLost_;
  sigc::connection windowKeys_;
  engine::Subscription aiStates_;
  engine::Subscription budgets_;
  engine::Subscription notices_;
  sigc::connection bannerResized_;
  sigc::connection bannerHidden_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
