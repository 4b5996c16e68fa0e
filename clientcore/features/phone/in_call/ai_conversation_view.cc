/*
 * Shows a call with an AI voice or the meeting recorder as one column: an orb, the name, a call
 * time or a recording pill, the live transcript and a row of controls. Call state arrives through
 * a listener on voipStateProvider and goes to apply, which stores it and refreshes the widgets
 * from it. Size changes reach layout through an idle callback, and audio levels go straight to the
 * orb without a full refresh. Button actions go out to the VoIP service, most of them as spawned
 * tasks tied to alive_. The picker's open flag is local, so toggling it runs apply again on the
 * stored state.
 */
#include "clientcore/features/phone/in_call/ai_conversation_view.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/state/voice_orb_motion.h"
#include "clientcore/features/phone/in_call/widgets/call_side_pane.h"
#include "clientcore/features/phone/in_call/widgets/in_call_frame.h"
#include "clientcore/features/phone/in_call/widgets/live_transcript_view.h"
#include "clientcore/features/phone/in_call/widgets/voice_orb.h"
#include "engine/async/spawn.h"

namespace velmora::phone::calls {
namespace {

using namespace std::chrono_literals;
constexpr std::string_view kComponent = "AiConversationView";

}  // namespace

// Builds the widgets first and subscribes to the call state last, because apply dereferences the
// orb, transcript, controls, pane and picker without null checks. The service pointer may be null:
// the view then still draws, and its actions skip the service.
AiConversationView::AiConversationView(engine::ProviderContainer& container,
                                       std::shared_ptr<const AppLocalizations> texts,
                                       std::shared_ptr<VoIPService> voip)
    : container_(container), texts_(std::move(texts)), voip_(std::move(voip)) {
  widgets::setAutomationId(*this, "call.aiConversation");
  set_can_focus(false);

  setUpInCallColumn(root_, scroll_);
  body_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  body_.set_margin_top(24);
  body_.set_margin_bottom(16);

  buildTop();

  // The transcript at the bottom of the room that is left.
  transcript_ = Gtk::make_managed<LiveTranscriptView>(container_, texts_);
  // A starting height only; layout replaces it once the scrolling area's height is known.
  transcript_->set_size_request(-1, 180);
  transcript_->set_margin_top(24);
  transcript_->set_valign(Gtk::ALIGN_END);
  body_.pack_end(*transcript_, Gtk::PACK_SHRINK);
  scroll_.add(body_);
  root_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);

  buildControls();

  // Beside the column the ask-AI pane (for the meeting recorder); over it the picker, and the notice at the
  // same place.
  const InCallFrame frame = finishInCallFrame(
      *this, root_, {&pickerHolder_, &noticeHolder_, 104}, texts_, container_,
      [this](const std::string& id) {
        // The switch runs as a spawned task and the picker closes at once, without waiting for its
        // result.
        if (voip_) engine::spawn(voip_->selectAudioOutput(id), alive_, "select audio output");
        closePicker();
      },
      [this] { closePicker(); });
  sidePane_ = frame.pane;
  picker_ = frame.picker;

  followSizesAndLevels();
  // Runs before the state listener is added, so the visibility that apply sets afterwards is not
  // overridden.
  show_all();
  states_ = container_.listen(
      voipStateProvider, [this](const std::optional<VoIPState>&, const VoIPState& state) { apply(state); },
      true);
}

// The orb, the call's name and its time or recording pill.
void AiConversationView::buildTop() {
  top_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  orb_ = Gtk::make_managed<VoiceOrb>(AppIconTone::violet);
  widgets::setAutomationId(*orb_, "call.orb");
  top_.pack_start(*orb_, Gtk::PACK_SHRINK);
  top_.pack_start(*inCallGap(16), Gtk::PACK_SHRINK);
  name_.set_justify(Gtk::JUSTIFY_CENTER);
  name_.set_line_wrap(true);
  // GTK applies a line limit only to a label that both wraps and ellipsizes, so these three
  // settings belong together: a long name takes two lines and then ends in an ellipsis.
  name_.set_lines(2);
  name_.set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(name_, theme::TextRole::headlineLarge);
  widgets::setAutomationId(name_, "call.name");
  top_.pack_start(name_, Gtk::PACK_SHRINK);
  top_.pack_start(*inCallGap(4), Gtk::PACK_SHRINK);
  time_.set_justify(Gtk::JUSTIFY_CENTER);
  theme::applyTextRole(time_, theme::TextRole::bodyLarge);
  theme::setCssClass(time_, theme::css::kTextSecondary);
  theme::setCssClass(time_, theme::kTabularClass);
  widgets::setAutomationId(time_, "call.time");
  // Keeps show_all on the view or a parent from revealing the time; only apply decides whether it
  // is visible.
  time_.set_no_show_all(true);
  top_.pack_start(time_, Gtk::PACK_SHRINK);
  pill_.set_orientation(Gtk::ORIENTATION_HORIZONTAL);
  pill_.set_spacing(8);
  pill_.set_halign(Gtk::ALIGN_CENTER);
  theme::setCssClass(pill_, "call-pill");
  pillDot_.set_size_request(8, 8);
  pillDot_.set_valign(Gtk::ALIGN_CENTER);
  theme::setCssClass(pillDot_, "call-recording-dot");
  widgets::hideFromAssistiveTechnology(pillDot_);
  pill_.pack_start(pillDot_, Gtk::PACK_SHRINK);
  theme::applyTextRole(pillText_, theme::TextRole::labelSmall);
  theme::setCssClass(pillText_, theme::kTabularClass);
  widgets::setAutomationId(pillText_, "call.recordingPill");
  pill_.pack_start(pillText_, Gtk::PACK_SHRINK);
  // The order matters: show_all does nothing on a widget whose no-show-all flag is set. The dot
  // and the text must be made visible first, then the flag leaves the pill itself to apply and the
  // recording timer.
  pill_.show_all();
  pill_.set_no_show_all(true);
  top_.pack_start(pill_, Gtk::PACK_SHRINK);
  body_.pack_start(top_, Gtk::PACK_SHRINK);
}

// The controls' row.
void AiConversationView::buildControls() {
  const AppLocalizations& t = *texts_;
  row_.set_halign(Gtk::ALIGN_CENTER);
  row_.set_row_spacing(8);
  row_.set_margin_start(16);
  row_.set_margin_end(16);
  row_.set_margin_top(8);
  row_.set_margin_bottom(24);
  // Controls start with a look and no action; applyControls supplies both on every refresh.
  const auto control = [](InCallControlButton::Look look) {
    return Gtk::make_managed<InCallControlButton>(std::move(look), nullptr);
  };
  audio_ = control(
      {.icon = widgets::Glyph::speakerHigh, .label = t.phoneActiveCallAudio(), .automationId = "call.audio"});
  mute_ = control({.icon = widgets::Glyph::microphone,
                   .label = t.phoneActiveCallMute(),
                   .automationId = "call.mute",
                   .shortcut = "Ctrl+M"});
  pause_ = control({.icon = widgets::Glyph::pause, .label = t.commonPause(), .automationId = "call.pause"});
  end_ = control({.icon = widgets::Glyph::phoneDisconnect,
                  .label = t.phoneActiveCallEndCall(),
                  .fill = ControlFill::danger,
                  .automationId = "call.end",
                  .shortcut = "Ctrl+E"});
  // The row is still empty here. layoutRow attaches the controls once applyControls has chosen
  // which ones the call needs.
  root_.pack_start(row_, Gtk::PACK_SHRINK);
}

// The pane and the picker follow the view's size, the orb the call's levels; a lost output shows a notice.
void AiConversationView::followSizesAndLevels() {
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    const int width = allocation.get_width();
    const int height = scroll_.get_allocated_height();
    // layout changes size requests, which leads to further allocations. Remembering the last width
    // and height ends that cycle, since an allocation with the same numbers does nothing.
    if (width == paneWidth_ && height == paneHeight_) return;
    paneWidth_ = width;
    paneHeight_ = height;
    // Deferred because size requests changed in the middle of an allocation may not take effect in
    // GTK 3. The weak token covers a view destroyed before the idle callback runs.
    Glib::signal_idle().connect_once([this, width, height, alive = alive_.weak()] {
      if (alive) layout(width, height);
    });
  });

  if (voip_) {
    outputsLost_ = voip_->audioOutputLost().listen([this](const std::string&) {
      showNotice(
          InCallNotice{.title = texts_->phoneActiveCallAudioOutputLost(), .tone = InCallNoticeTone::warning});
    });
    // The orb follows the call's levels as they are sampled; nothing else is rebuilt for them.
    levels_ = voip_->calls().audioLevelsStream().listen([this](const AudioLevels& levels) {
      micLevel_ = levels.micLevel;
      speakerLevel_ = levels.speakerLevel;
      applyLevels();
    });
  }
}

// The other controls are in the row from the first refresh on and go with it, while pause_ may
// never have been attached or may have been taken out.
AiConversationView::~AiConversationView() {
  // The pause control is nobody's child outside the meeting recorder's row.
  if (pause_ && !pause_->get_parent()) delete pause_;
}

VoIPCallExperience AiConversationView::experienceOf(const VoIPState& state) const {
  return inCallExperience(container_, state);
}

void AiConversationView::apply(const VoIPState& state) {
  // The picker methods and layout work from this copy, as do the timers and the orb level.
  // togglePicker and closePicker pass state_ itself, so this can be a self-assignment, which
  // changes nothing.
  state_ = state;
  experience_ = experienceOf(state);
  devLog("build", kComponent,
         {.payload = {{"status", std::string(voipCallStatusName(state.status))},
                      {"isAIOrRecordingCall", state.isAIOrRecordingCall},
                      {"isRecording", state.isRecording}}});
  // Must come before the time and pill texts below, which read the elapsed values set here.
  applyTimers(state);
  const bool recorder = experience_ == VoIPCallExperience::voiceMemo;
  name_.set_text(aiCallDisplayName(*texts_, experience_, state.callDisplayName));
  orb_->setTone(inCallTone(experience_, state.callRemoteNumber));
  orb_->setState(orbStateFor(state));
  applyLevels();

  const bool connected = state.status == VoIPCallStatus::connected;
  // The pane is offered only for a connected recorder call; other calls shown here pass false.
  sidePane_->update(recorder && connected, state.activeConversationId);
  time_.set_text(i18n::formatTimer(callElapsed_));
  // Time and pill exclude each other: the recorder shows its recording pill, other calls the
  // running time.
  time_.set_visible(!recorder);
  const RecordingPillLook pill = recordingPillLook(*texts_, state, recordingElapsed_);
  pillText_.set_text(pill.text);
  pillDot_.set_visible(!pill.paused);
  theme::setCssClass(pillText_, theme::css::kTextSecondary, pill.paused);
  if (pill.paused) widgets::markLiveRegion(pillText_);
  pill_.set_visible(recorder && pill.shown);

  LiveTranscriptView::Options transcript;
  transcript.callId = state.activeCallId.value_or("");
  if (!recorder) transcript.otherSpeakerLabel = texts_->callShareSpeakerAi();
  transcript_->setOptions(std::move(transcript));

  applyControls(state);
  pickerHolder_.set_visible(connected && pickerOpen_);
}

// Starts, holds or resets the two one-second timers to match the state. Each tick recomputes the
// elapsed time from the start instead of adding one, so a tick that comes three seconds late still
// shows the right time.
void AiConversationView::applyTimers(const VoIPState& state) {
  if (state.status == VoIPCallStatus::connected && state.callStartTime) {
    // State updates can come often. Restarting the timer on each would push its next tick back
    // every time, so the start time is taken only when the timer is not running.
    if (!callTimer_.running()) {
      callTimerStart_ = state.callStartTime;
      callElapsed_ = elapsedSince(*callTimerStart_, std::chrono::system_clock::now());
      callTimer_.start(1s, [this] {
        if (!callTimerStart_) return;
        callElapsed_ = elapsedSince(*callTimerStart_, std::chrono::system_clock::now());
        time_.set_text(i18n::formatTimer(callElapsed_));
      });
    }
  } else {
    callTimer_.stop();
    callTimerStart_.reset();
    callElapsed_ = 0s;
  }
  // Three cases: recording runs the timer, a pause stops it but keeps recordingElapsed_, and
  // anything else clears the value. Resuming finds the timer stopped, so it takes the start time
  // from the state again.
  if (state.isRecording && !state.isPaused && state.recordingStartTime) {
    if (!recordingTimer_.running()) {
      recordingTimerStart_ = state.recordingStartTime;
      recordingElapsed_ = elapsedSince(*recordingTimerStart_, std::chrono::system_clock::now());
      recordingTimer_.start(1s, [this] {
        if (!recordingTimerStart_) return;
        recordingElapsed_ = elapsedSince(*recordingTimerStart_, std::chrono::system_clock::now());
        // Uses the stored state_, not the state that started the timer, so a tick reflects later
        // updates.
        const RecordingPillLook pill = recordingPillLook(*texts_, state_, recordingElapsed_);
        pillText_.set_text(pill.text);
        pill_.set_visible(experience_ == VoIPCallExperience::voiceMemo && pill.shown);
      });
    }
  } else if (state.isRecording && state.isPaused) {
    // The pill shows the time the recording stood at.
    recordingTimer_.stop();
  } else if (recordingTimer_.running() || recordingElapsed_.count() != 0) {
    recordingTimer_.stop();
    recordingTimerStart_.reset();
    recordingElapsed_ = 0s;
  }
}

// Called for new levels and for new states alike, because the orb's level depends on both.
void AiConversationView::applyLevels() { orb_->setLevel(orbLevelFor(state_, micLevel_, speakerLevel_)); }

void AiConversationView::applyControls(const VoIPState& state) {
  const AppLocalizations& t = *texts_;
  const bool recorder = experience_ == VoIPCallExperience::voiceMemo;
  const std::optional<AudioOutputDevice> output = state.selectedAudioOutput();
  const std::string shortName = output ? inCallOutputShortName(t, *output) : t.phoneActiveCallAudio();
  // A Bluetooth or wired output keeps the audio control highlighted even while the picker is
  // closed.
  const bool routed =
      output && (output->type == AudioOutputType::bluetooth || output->type == AudioOutputType::wired);
  // The width is not known before the first layout pass, so 52 serves as a floor. layout calls
  // this method again with the real width, which corrects the diameter.
  const int diameter = aiControlRowLayout(std::max(rowWidth_, 52), recorder).buttonSize;
  audio_->update({.icon = output ? inCallOutputIcon(output->type) : widgets::Glyph::speakerHigh,
                  .label = shortName,
                  .semanticLabel = t.phoneActiveCallAudio(),
                  .semanticValue = shortName,
                  .isActive = pickerOpen_ || routed,
                  .activeTint = true,
                  .expanded = pickerOpen_,
                  .diameter = diameter,
                  .automationId = "call.audio"},
                 [this] { togglePicker(); });
  mute_->update({.icon = state.isMuted ? widgets::Glyph::microphoneSlash : widgets::Glyph::microphone,
                 .label = t.phoneActiveCallMute(),
                 .isActive = state.isMuted,
                 .toggled = state.isMuted,
                 .diameter = diameter,
                 .automationId = "call.mute",
                 .shortcut = "Ctrl+M"},
                [this] { toggleMute(); });
  // pause_ is updated even when it is not in the row, so it is current when a recorder call brings
  // it in. A null action goes with a look that is not enabled.
  const PauseControlLook pause = pauseControlLook(t, state);
  pause_->update({.icon = pause.paused ? widgets::Glyph::play : widgets::Glyph::pause,
                  .label = pause.label,
                  .semanticLabel = pause.semanticLabel,
                  .isActive = pause.paused,
                  .diameter = diameter,
                  .automationId = "call.pause"},
                 pause.enabled ? std::function<void()>([this] {
                   if (voip_)
                     engine::spawn(voip_->toggleRecording(), alive_, "pause or resume the recording");
                 })
                               : nullptr);
  // For the recorder the button reads as stop, yet its action is the same hangup: ending the call
  // is what ends the recording.
  end_->update({.icon = recorder ? widgets::Glyph::stop : widgets::Glyph::phoneDisconnect,
                .label = recorder ? t.phoneAiconversationviewStop() : t.phoneActiveCallEndCall(),
                .semanticLabel = recorder ? t.phoneActiveCallStopRecording() : t.phoneActiveCallEndCall(),
                .fill = ControlFill::danger,
                .diameter = diameter,
                .automationId = "call.end",
                .shortcut = "Ctrl+E"},
               [this] {
                 if (voip_) engine::spawn(voip_->hangup(), alive_, "hang up");
               });
  devLog("_buildControls", kComponent,
         {.payload = {{"isAIOrRecordingCall", state.isAIOrRecordingCall},
                      {"isAutoRecording", state.isAutoRecording},
                      {"isRecording", state.isRecording},
                      {"isPaused", state.isPaused},
                      {"showPause", recorder}}});

  std::vector<InCallControlButton*> wanted = {audio_, mute_};
  if (recorder) wanted.push_back(pause_);
  wanted.push_back(end_);
  // Resetting the column count forces layoutRow to rebuild the grid. Without it, a change from
  // three controls to four that stays at three columns would return early and leave the fourth
  // control out.
  if (wanted != rowControls_) {
    rowControls_ = std::move(wanted);
    rowColumns_ = 0;
  }
  // AI and recording calls do not offer the receiver as an output; the selected id is passed on
  // unfiltered.
  std::vector<AudioOutputDevice> outputs;
  for (const AudioOutputDevice& device : state.audioOutputDevices)
    if (!(state.isAIOrRecordingCall && device.type == AudioOutputType::receiver)) outputs.push_back(device);
  picker_->setOutputs(outputs, state.selectedAudioOutputId);
  // 360 stands in for the row's width until layout has stored a real one, which is at least 1.
  layoutRow(rowWidth_ > 0 ? rowWidth_ : 360);
}

void AiConversationView::layout(int width, int height) {
  // Centres the content with a margin of at least 16: a width of 1000 gives 200 on each side,
  // while 620 would give 10 and so gets 16.
  const int inset = std::max((width - 600) / 2, 16);
  body_.set_margin_start(inset);
  body_.set_margin_end(inset);
  if (height > 0) {
    const int orb = aiOrbSize(height);
    orb_->setSize(orb);
    transcript_->set_size_request(-1, aiTranscriptHeight(height, orb));
    // The 40 is the body's own top and bottom margin, 24 plus 16, so the body fills the visible
    // height without needing to scroll for the margins.
    body_.set_size_request(-1, std::max(height - 40, 0));
    // Keeps the picker between 160 and 440 high: a height of 300 gives 268, 600 gives 440 and 150
    // gives 160.
    picker_->setMaxHeight(std::clamp(height - 32, 160, 440));
  }
  // Takes off the row's side margins of 16 each. applyControls then picks the button size and ends
  // in layoutRow, so it has to follow this assignment.
  rowWidth_ = std::max(width - 32, 1);
  applyControls(state_);
}

void AiConversationView::layoutRow(int width) {
  const AiControlRowLayout layout = aiControlRowLayout(width, experience_ == VoIPCallExperience::voiceMemo);
  // Cell widths are set before the early return, because the width can change while the number of
  // columns stays the same.
  for (InCallControlButton* control : rowControls_) control->set_size_request(layout.cellWidth, -1);
  const int columns = std::min<int>(layout.columns, static_cast<int>(rowControls_.size()));
  if (columns == rowColumns_) return;
  rowColumns_ = columns;
  for (Gtk::Widget* child : row_.get_children()) row_.remove(*child);
  // Fills the grid row by row: with four controls in two columns, index 2 lands in column 0 of row
  // 1.
  for (std::size_t i = 0; i < rowControls_.size(); ++i)
    row_.attach(*rowControls_[i], static_cast<int>(i) % columns, static_cast<int>(i) / columns);
  // A control attached for the first time, such as pause, was not in the tree when the constructor
  // called show_all.
  row_.show_all();
}

void AiConversationView::focusMainAction() { end_->button().grab_focus(); }

// Returns true only when Escape closed the picker, so the caller can tell whether the key was
// used.
bool AiConversationView::handleEscape() {
  if (!pickerOpen_) return false;
  closePicker();
  return true;
}

void AiConversationView::toggleMute() {
  if (!voip_) return;
  // Reads the provider before and after the call rather than state_. The check depends on the
  // provider holding the new value by the time toggleMute returns; a switch that showed up later
  // would be reported as failed.
  const bool before = container_.read(voipStateProvider).isMuted;
  voip_->toggleMute();
  // The control stays true to the microphone when the switch failed.
  if (container_.read(voipStateProvider).isMuted == before)
    showNotice(InCallNotice{.title = texts_->phoneActiveCallMuteFailed(), .tone = InCallNoticeTone::error});
}

void AiConversationView::togglePicker() {
  pickerOpen_ = !pickerOpen_;
  if (pickerOpen_ && voip_) {
    engine::spawn(voip_->refreshAudioOutputDevices(), alive_, "audio outputs");
  }
  // Must run before the focus moves, since it fills the rows and makes the holder visible, and a
  // hidden row cannot take the focus. The refresh above is a separate task, so the rows come from
  // the outputs already in state_.
  apply(state_);
  if (pickerOpen_ && !picker_->rows().empty()) picker_->rows().front()->grab_focus();
}

void AiConversationView::closePicker() {
  // Without this check, closing a picker that is not open would pull the focus to the audio
  // control.
  if (!pickerOpen_) return;
  pickerOpen_ = false;
  apply(state_);
  // The focus may have been on a picker row that is now hidden, so it returns to the control that
  // opens the picker.
  audio_->button().grab_focus();
}

void AiConversationView::showNotice(std::optional<InCallNotice> notice) {
  notice_ = std::move(notice);
  // The card goes after its close button's handler has finished.
  placeInCallNotice(noticeHolder_, noticeCard_, notice_, *texts_, [this] {
    Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
      if (alive) showNotice(std::nullopt);
    });
  });
}

}  // namespace velmora::phone::calls
