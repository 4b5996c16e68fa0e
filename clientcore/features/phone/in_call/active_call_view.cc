/*
 * Shows a ringing or connected call and keeps its widgets in step with the softphone. A change of
 * VoIPState goes through apply, which stores it in state_ and then refreshes timers, identity,
 * controls, AI conversation and side pane. Input on the keypad or audio control flips a local flag
 * and runs the same path with the stored state; other input goes to voip_, which may be null.
 * Timer ticks, budgets, AI states and recording notices refresh just their part from state_. Idle
 * callbacks and spawned work are tied to alive_, so they do not outlive the view.
 */
#include "clientcore/features/phone/in_call/active_call_view.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/calls/recording_start_failure.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/features/phone/in_call/ai_conversation_view.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"
#include "clientcore/features/phone/in_call/widgets/call_side_pane.h"
#include "clientcore/features/phone/in_call/widgets/in_call_control_grid.h"
#include "clientcore/features/phone/in_call/widgets/in_call_frame.h"
#include "clientcore/features/phone/in_call/widgets/in_call_identity.h"
#include "clientcore/features/phone/in_call/widgets/in_call_keypad.h"
#include "clientcore/features/phone/in_call/widgets/in_call_pinned_actions.h"
#include "clientcore/features/phone/in_call/widgets/live_transcript_view.h"
#include "clientcore/features/phone/in_call/widgets/recording_consent_sheet.h"
#include "clientcore/features/phone/in_call/widgets/recording_unavailable_banner.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::phone::calls {
namespace {

using namespace std::chrono_literals;
constexpr std::string_view kComponent = "ActiveCallView";

}  // namespace

// Builds the widgets first, then follows sizes, then sources. followSources has to be last,
// because its listeners lead to apply and applyControls, which dereference the identity, grid,
// picker, side pane and pinned actions unchecked. The callback given to consent_ reads grid_ only
// when it is called, so it may be made before the grid exists.
ActiveCallView::ActiveCallView(engine::ProviderContainer& container,
                               std::shared_ptr<const AppLocalizations> texts,
                               std::shared_ptr<VoIPService> voip)
    : container_(container),
      texts_(std::move(texts)),
      voip_(std::move(voip)),
      consent_(*this, container_, texts_, [this] { grid_->record()->button().grab_focus(); }) {
  widgets::setAutomationId(*this, "call.activeCall");
  set_can_focus(false);

  // The grid follows the screen's width instead of holding it.
  setUpInCallColumn(root_, scroll_);
  content_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  content_.set_margin_top(16);
  content_.set_margin_bottom(8);

  // Who is on the line.
  identity_ = Gtk::make_managed<InCallIdentity>(container_, texts_);
  content_.pack_start(*identity_, Gtk::PACK_SHRINK);

  buildCallColumn();

  scroll_.add(content_);
  root_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);

  buildPinned();
  // Beside the column the ask-AI pane; over it the picker, the notice above it, and the consent sheet over
  // everything.
  const InCallFrame frame = finishInCallFrame(
      *this, root_, {&pickerHolder_, &noticeHolder_, 112}, texts_, container_,
      [this](const std::string& id) {
        // The switch runs in the background and the picker closes without waiting for it; the
        // selected output shown on the control comes from the call's state, not from this tap.
        if (voip_) engine::spawn(voip_->selectAudioOutput(id), alive_, "select audio output");
        closePicker();
      },
      [this] { closePicker(); });
  sidePane_ = frame.pane;
  picker_ = frame.picker;

  followSizes();
  if (voip_) {
    outputsLost_ = voip_->audioOutputLost().listen([this](const std::string&) {
      showNotice(
          InCallNotice{.title = texts_->phoneActiveCallAudioOutputLost(), .tone = InCallNoticeTone::warning});
    });
  }
  // Has to run before followSources: show_all makes children visible recursively and would bring
  // back those that apply has hidden.
  show_all();
  followSources();
}

void ActiveCallView::buildCallColumn() {
  // The call column (transcript and controls) and the keypad, cross-faded.
  callColumn_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  banner_ = Gtk::make_managed<RecordingUnavailableBanner>(container_, texts_);
  banner_->set_margin_bottom(12);
  // The notice takes its room from the transcript, not from the controls below it.
  bannerResized_ = banner_->signal_size_allocate().connect([this](Gtk::Allocation&) { fitTranscript(); });
  // A hidden widget gets no allocation, so the room it gives back is noticed through the hide
  // signal.
  bannerHidden_ = banner_->signal_hide().connect([this] { fitTranscript(); });
  callColumn_.pack_start(*banner_, Gtk::PACK_SHRINK);
  transcript_ = Gtk::make_managed<LiveTranscriptView>(container_, texts_);
  transcript_->set_size_request(-1, 180);
  transcript_->set_no_show_all(false);
  callColumn_.pack_start(*transcript_, Gtk::PACK_EXPAND_WIDGET);
  grid_ = Gtk::make_managed<InCallControlGrid>(*texts_);
  callColumn_.pack_start(*grid_, Gtk::PACK_SHRINK);
  keypadBox_ = Gtk::make_managed<InCallKeypad>(
      *texts_, [this](char digit) { pressDigit(digit); },
      [this] {
        // apply switches the stack back to the call page before the focus moves, since the keypad
        // control sits on that page and cannot take the focus usefully while it is hidden.
        keypadShown_ = false;
        apply(state_);
        grid_->keypad()->button().grab_focus();
      });
  middle_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  // The stack takes the height of the page it shows; otherwise the taller page would set the
  // height for both.
  middle_.set_vhomogeneous(false);
  middle_.add(callColumn_, "call");
  middle_.add(*keypadBox_, "keypad");
  middle_.set_margin_top(16);
  content_.pack_start(middle_, Gtk::PACK_EXPAND_WIDGET);
}

// The actions are packed into root_ beside the scroller, not into its content, so answer and hang
// up stay in view when the column scrolls. Without a softphone service the buttons do nothing.
// Decline and hang up both call hangup() and differ only in the name given to the spawned task.
void ActiveCallView::buildPinned() {
  // The pinned actions: the waiting tones, answer and decline, or hang up.
  pinned_ = Gtk::make_managed<InCallPinnedActions>(
      *texts_, InCallPinnedActionsHandlers{.sendTones =
                                               [this] {
                                                 if (voip_)
                                                   engine::spawn(voip_->confirmDtmfWait(), alive_,
                                                                 "confirm touch tones");
                                               },
                                           .accept =
                                               [this] {
                                                 if (voip_)
                                                   engine::spawn(voip_->answerCall(), alive_, "answer");
                                               },
                                           .decline =
                                               [this] {
                                                 if (voip_) engine::spawn(voip_->hangup(), alive_, "decline");
                                               },
                                           .hangUp =
                                               [this] {
                                                 if (voip_) engine::spawn(voip_->hangup(), alive_, "hang up");
                                               }});
  root_.pack_start(*pinned_, Gtk::PACK_SHRINK);
}

void ActiveCallView::followSizes() {
  // Every child's size is set; now follow the width (cells and the content's side inset).
  // The screen's own width decides the grid (never the content's, which the grid itself holds wide).
  signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // The content is at most 600 wide and centred, with at least 16 at each side. An allocation of
    // 1000 gives an inset of 200 and a width of 600; one of 500 gives 16 and 468.
    const int inset = std::max(16, (allocation.get_width() - 600) / 2);
    const int width = allocation.get_width() - 2 * inset;
    // Laying out the grid causes another allocation, which ends here because the width is already
    // the wanted one.
    if (width == grid_->width()) return;
    // Size requests are not to be changed in the middle of an allocation, so the layout waits for
    // the idle loop. The view may be gone by then, hence the token.
    Glib::signal_idle().connect_once([this, width, alive = alive_.weak()] {
      if (alive) layoutGrid(width);
    });
  });
  scroll_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // The same formula on the scroller's own width, so that the margins of the content and the
    // width given to the grid agree.
    const int inset = std::max(16, (allocation.get_width() - 600) / 2);
    if (content_.get_margin_start() != inset) {
      Glib::signal_idle().connect_once([this, inset, alive = alive_.weak()] {
        if (!alive) return;
        content_.set_margin_start(inset);
        content_.set_margin_end(inset);
      });
    }
    fitTranscript();
    // With a view height of 500 the picker may take 372; 700 would give 572 and is cut to 440, 250
    // would give 122 and is raised to 160.
    const int pickerHeight = std::clamp(get_allocated_height() - 112 - 16, 160, 440);
    if (pickerHeight != pickerMaxHeight_) {
      // Remembered before the idle callback runs, so further allocations of the same height do not
      // queue it again.
      pickerMaxHeight_ = pickerHeight;
      Glib::signal_idle().connect_once([this, pickerHeight, alive = alive_.weak()] {
        if (alive) picker_->setMaxHeight(pickerHeight);
      });
    }
  });
}

// What the screen follows besides the call's state, which it follows last.
void ActiveCallView::followSources() {
  // The AI in this call: its control follows its state, and a new failure shows as a notice.
  aiStates_ = container_.listen(inVelmoraProvider, [this](const std::optional<InVelmoraStates>& before,
                                                          const InVelmoraStates& now) {
    // Without an active call there is no AI state to look up and the control is not shown, so the
    // change can be ignored.
    if (!state_.activeCallId) return;
    // With no earlier value the default state stands in, so a failure that is already present
    // counts as new.
    const InVelmoraState was = before ? inVelmoraStateOf(*before, *state_.activeCallId) : InVelmoraState{};
    const InVelmoraState is = inVelmoraStateOf(now, *state_.activeCallId);
    // Only a change of the failure shows a notice. Other updates that carry the same failure stay
    // quiet; if it is cleared and comes back, it is shown again.
    if (is.failure && is.failure != was.failure) {
      showNotice(InCallNotice{.title = addAIFailureMessage(*texts_, *is.failure),
                              .tone = *is.failure == InVelmoraFailure::uncertain ? InCallNoticeTone::warning
                                                                                 : InCallNoticeTone::error});
    }
    applyControls(state_, experienceOf(state_));
  });
  if (voip_) {
    // applyAiControl derives from the current budget whether the call is funded, so a new budget
    // can change the AI control without any change in the call's state.
    budgets_ = voip_->calls().budgetStream().listen(
        [this](const std::optional<CallBudget>&) { applyControls(state_, experienceOf(state_)); });
  }
  // A notice that the service cannot record this call blocks the record control as it arrives.
  notices_ = container_.listen(recordingUnavailableProvider,
                               [this](const std::optional<std::optional<RecordingUnavailableNotice>>&,
                                      const std::optional<RecordingUnavailableNotice>&) {
                                 applyControls(state_, experienceOf(state_));
                               });
  // The view may be built before it is placed in a window, and may move to another one later, so
  // the key handler is attached anew whenever its ancestors change.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { followWindowKeys(); });
  followWindowKeys();
  states_ = container_.listen(
      voipStateProvider, [this](const std::optional<VoIPState>&, const VoIPState& state) { apply(state); },
      true);
}

// The window can outlive this view, and a connection made with a lambda is not cut automatically,
// so the key handler has to be disconnected by hand.
ActiveCallView::~ActiveCallView() {
  windowKeys_.disconnect();
  // The notice is hidden as it is destroyed with this view, after this view's own state is gone.
  bannerResized_.disconnect();
  bannerHidden_.disconnect();
}

Gtk::Button* ActiveCallView::keypadKey(char digit) { return keypadBox_->key(digit); }

Gtk::Button& ActiveCallView::hideKeypadButton() { return keypadBox_->hideButton(); }

std::string ActiveCallView::nameText() const { return identity_->nameText(); }

std::string ActiveCallView::numberText() const { return identity_->numberText(); }

std::string ActiveCallView::statusText() const { return identity_->statusText(); }

VoIPCallExperience ActiveCallView::experienceOf(const VoIPState& state) const {
  return inCallExperience(container_, state);
}

// Also called with state_ itself after a local flag has changed; the status then compares equal
// and the focus is left alone. applyTimers goes first because it may reset the elapsed time, the
// keypad flag and the typed digits, which the identity and the controls read.
void ActiveCallView::apply(const VoIPState& state) {
  // Has to be worked out before state_ is overwritten. The direction counts as well, because an
  // incoming ringing call has another main action than an outgoing one.
  const bool statusChanged = state.status != state_.status || state.isOutgoingCall != state_.isOutgoingCall;
  state_ = state;
  applyTimers(state);
  const VoIPCallExperience experience = experienceOf(state);
  applyIdentity(state, experience);
  applyControls(state, experience);
  applyAiConversation(state, experience);
  // The ask-AI pane needs an ordinary connected phone call and a conversation to work on; an empty
  // id counts as none.
  const bool hasConversation = state.activeConversationId && !state.activeConversationId->empty();
  sidePane_->update(
      state.status == VoIPCallStatus::connected && experience == VoIPCallExperience::phone && hasConversation,
      state.activeConversationId);
  // A control that went (accept once answered) leaves the focus on the call's main action.
  if (statusChanged && get_mapped()) {
    // The focus moves only when it is missing, outside this view or on a hidden widget. A user who
    // stands on a control that is still visible keeps it.
    const auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
    const Gtk::Widget* focus = window ? window->get_focus() : nullptr;
    if (!focus || !focus->is_ancestor(*this) || !focus->is_visible()) focusMainAction();
  }
}

void ActiveCallView::applyTimers(const VoIPState& state) {
  const bool connected = state.status == VoIPCallStatus::connected;
  if (connected && state.callStartTime) {
    // State changes arrive more often than calls start. A running timer is left alone, since
    // restarting it each time would put off its next tick.
    if (!callTimer_.running()) {
      callTimerStart_ = state.callStartTime;
      // Computed at once, so a call that was already running shows its real duration before the
      // first tick.
      callElapsed_ = elapsedSince(*callTimerStart_, std::chrono::system_clock::now());
      callTimer_.start(1s, [this] { tickCall(); });
    }
  } else {
    // Reached when the call is not connected or has no start time. Hiding the keypad and clearing
    // the digits keeps them from showing up in the next call.
    callTimer_.stop();
    callTimerStart_.reset();
    callElapsed_ = 0s;
    keypadShown_ = false;
    typedTones_.clear();
  }
  if (state.recordingStartTime && state.isRecording && !state.isPaused) {
    if (!recordingTimer_.running()) {
      recordingTimerStart_ = state.recordingStartTime;
      recordingElapsed_ = elapsedSince(*recordingTimerStart_, std::chrono::system_clock::now());
      recordingTimer_.start(1s, [this] { tickRecording(); });
    }
  } else if (state.isRecording && state.isPaused) {
    // A pause stops the ticking but keeps the elapsed time, so the record control goes on showing
    // where it stopped. When recording ends, the branch below resets it to zero.
    recordingTimer_.stop();
  } else {
    recordingTimer_.stop();
    recordingElapsed_ = 0s;
  }
}

// The time is taken from the start moment on each tick, not counted up by one, so late or skipped
// ticks add no drift.
void ActiveCallView::tickCall() {
  if (!callTimerStart_) return;
  callElapsed_ = elapsedSince(*callTimerStart_, std::chrono::system_clock::now());
  identity_->showStatus(state_, callElapsed_);
}

void ActiveCallView::tickRecording() {
  if (!recordingTimerStart_) return;
  recordingElapsed_ = elapsedSince(*recordingTimerStart_, std::chrono::system_clock::now());
  // The elapsed time is part of the record control's look, so the controls are refreshed on every
  // tick and not the whole screen.
  applyControls(state_, experienceOf(state_));
}

// The notice has two possible places, and the call ids go to just one of them while the other gets
// an empty list, so it does not show twice. Both the state's id and the service's current id are
// passed, and either may be missing.
void ActiveCallView::applyIdentity(const VoIPState& state, VoIPCallExperience experience) {
  const std::vector<std::optional<std::string>> ids = {state.activeCallId,
                                                       voip_ ? voip_->currentCallId() : std::nullopt};
  const bool connected = state.status == VoIPCallStatus::connected;
  // The notice above the transcript while the call column shows, else under the identity.
  const bool bannerAbove = connected && state.activeCallId && !keypadShown_;
  banner_->setCallIds(bannerAbove ? ids : std::vector<std::optional<std::string>>{});
  identity_->show(state, experience, callElapsed_,
                  {.keypadShown = keypadShown_,
                   .noticeCallIds = bannerAbove ? std::vector<std::optional<std::string>>{} : ids});
}

// Rebuilds the look of every control from the state, the local flags and the providers, so it can
// be called after any change. It changes none of the flags, which keeps repeated calls harmless.
void ActiveCallView::applyControls(const VoIPState& state, VoIPCallExperience experience) {
  const AppLocalizations& t = *texts_;
  const bool connected = state.status == VoIPCallStatus::connected;
  const bool ringingIn = state.status == VoIPCallStatus::ringing && !state.isOutgoingCall;

  middle_.set_visible(connected);
  middle_.set_visible_child(keypadShown_ ? "keypad" : "call");
  transcript_->set_visible(state.activeCallId.has_value());
  keypadBox_->showTones(typedTones_);

  const std::optional<RecordingUnavailableNotice> unavailable = container_.read(recordingUnavailableProvider);
  const std::vector<std::optional<std::string>> ids = {state.activeCallId,
                                                       voip_ ? voip_->currentCallId() : std::nullopt};
  // A notice counts only for this call: its id has to equal one of the two ids. A missing id is an
  // empty optional and never equals the notice's id, so it cannot match by accident.
  const bool manualStartBlocked =
      unavailable && unavailable->blocksManualStart() &&
      std::find(ids.begin(), ids.end(), std::optional<std::string>(unavailable->callId)) != ids.end();
  LiveTranscriptView::Options transcript;
  transcript.callId = state.activeCallId.value_or("");
  transcript.otherSpeakerLabel = otherSpeakerLabel(experience, state.callDisplayName, state.callRemoteNumber);
  // Only an ordinary phone call is marked as having its recording off; the other experiences do
  // not show it.
  transcript.recordingOff = !state.isRecording && experience == VoIPCallExperience::phone;
  // While a toggle is pending, or the service has ruled recording out, the handler stays empty and
  // the transcript has nothing to start a recording with.
  if (!state.isRecordingTogglePending && !manualStartBlocked)
    transcript.onTurnOnRecording = [this] { startRecordingGuarded(); };
  transcript_->setOptions(std::move(transcript));

  // The look decides whether a tap is possible as well; when it is not enabled, the control gets
  // no handler.
  const RecordControlLook look = recordControlLook(t, state, recordingElapsed_, manualStartBlocked);
  grid_->record()->update({.icon = recordGlyph(look.icon),
                           .label = look.label,
                           .semanticLabel = look.semanticLabel,
                           .semanticValue = look.semanticValue,
                           .fill = look.filled ? ControlFill::danger : ControlFill::none,
                           .tabularLabel = look.tabular,
                           .automationId = "call.record"},
                          look.enabled ? std::function<void()>([this] { tapRecord(); }) : nullptr);
  grid_->mute()->update({.icon = state.isMuted ? widgets::Glyph::microphoneSlash : widgets::Glyph::microphone,
                         .label = t.phoneActiveCallMute(),
                         .isActive = state.isMuted,
                         .toggled = state.isMuted,
                         .automationId = "call.mute",
                         .shortcut = "Ctrl+M"},
                        [this] { toggleMute(); });
  grid_->keypad()->update({.icon = widgets::Glyph::dotsNine,
                           .label = t.phoneActiveCallKeypad(),
                           .isActive = keypadShown_,
                           .expanded = keypadShown_,
                           .automationId = "call.keypad"},
                          [this] { toggleKeypad(); });
  // Before an output is known the control falls back to the general audio label and the speaker
  // icon.
  const std::optional<AudioOutputDevice> output = state.selectedAudioOutput();
  const std::string shortName = output ? inCallOutputShortName(t, *output) : t.phoneActiveCallAudio();
  // The control is marked active for a bluetooth or wired output even with the picker closed;
  // other outputs mark it only while the picker is open.
  const bool routed =
      output && (output->type == AudioOutputType::bluetooth || output->type == AudioOutputType::wired);
  grid_->audio()->update({.icon = output ? inCallOutputIcon(output->type) : widgets::Glyph::speakerHigh,
                          .label = shortName,
                          .semanticLabel = t.phoneActiveCallAudio(),
                          .semanticValue = shortName,
                          .isActive = pickerOpen_ || routed,
                          .activeTint = true,
                          .expanded = pickerOpen_,
                          .automationId = "call.audio"},
                         [this] { togglePicker(); });

  // The picker follows the outputs while it is open.
  std::vector<AudioOutputDevice> outputs;
  // The receiver is left out for AI and recording calls: from receiver, wired and bluetooth the
  // picker then offers wired and bluetooth.
  for (const AudioOutputDevice& device : state.audioOutputDevices)
    if (!(state.isAIOrRecordingCall && device.type == AudioOutputType::receiver)) outputs.push_back(device);
  picker_->setOutputs(outputs, state.selectedAudioOutputId);
  pickerHolder_.set_visible(connected && pickerOpen_);

  applyAiControl(state);

  pinned_->show(ringingIn, connected && state.isWaitingForDtmfConfirmation,
                sendTonesLabel(t, state.pendingDtmfExtension));
  // New labels can change how much room the cells need, so the grid is laid out again at its
  // present width. Before the first allocation that width is 0 and there is nothing to lay out.
  if (grid_->width() > 0) layoutGrid(grid_->width());
}

// Without an active call `control` stays empty and the AI control is hidden at the end. Otherwise
// the call's AI state, its funding, the connection and the service availability together decide
// which control is shown, if one is.
void ActiveCallView::applyAiControl(const VoIPState& state) {
  std::optional<AiControl> control;
  InVelmoraState ai;
  if (state.activeCallId) {
    ai = inVelmoraStateOf(container_.read(inVelmoraProvider), *state.activeCallId);
    const std::optional<CallBudget> budget = voip_ ? voip_->calls().currentBudget() : std::nullopt;
    // A telephone call paid from a prepaid reservation without a shared in-app limit.
    const bool funded = !state.isAIOrRecordingCall && budget && budget->callId() == *state.activeCallId &&
                        !budget->reservationId().empty() && !budget->sessionId();
    ServiceAvailability availability;
    // A read that throws must not break the refresh of the other controls; the default-constructed
    // availability then goes into the decision.
    try {
      availability = container_.read(serviceAvailabilityProvider);
    } catch (const std::exception&) {
    }
    control = aiControlFor(ai, {.funded = funded,
                                .connected = state.status == VoIPCallStatus::connected,
                                .availability = std::move(availability)});
  }
  if (control) {
    AiControlAction action = aiControlAction(*texts_, *control, ai);
    std::function<void()> tap;
    // action.add has three cases: true adds the AI, false drops it, and no value leaves the
    // control without a tap.
    if (action.add) {
      // The call id is copied into the handler, so the tap acts on the call the control was drawn
      // for, not on whichever is active later.
      tap = [this, callId = *state.activeCallId, add = *action.add] {
        InVelmoraNotifier& notifier = container_.read(inVelmoraProvider.notifier());
        engine::spawn(add ? notifier.addAI(callId) : notifier.dropAI(callId), alive_,
                      add ? "add the AI" : "drop the AI");
      };
    }
    grid_->ai()->update(std::move(action.look), std::move(tap));
  }
  grid_->showAi(control.has_value());
}

// Acts only on a change: when the AI view already exists and is wanted, or neither, it returns at
// once. That makes it cheap to call on every state change and keeps the existing view with what it
// shows.
void ActiveCallView::applyAiConversation(const VoIPState& state, VoIPCallExperience experience) {
  const bool wanted = state.status == VoIPCallStatus::connected && experience != VoIPCallExperience::phone;
  if (wanted == (aiView_ != nullptr)) return;
  if (wanted) {
    // The picker and keypad belong to the layout that is about to be covered, so they are closed
    // and do not reappear when the call returns to it.
    pickerOpen_ = false;
    keypadShown_ = false;
    aiView_ = Gtk::manage(new AiConversationView(container_, texts_, voip_));
    add_overlay(*aiView_);
    aiView_->show();
    // This screen's own layout stays out of sight and out of the keyboard's reach meanwhile.
    sidePane_->set_child_visible(false);
    pickerHolder_.set_child_visible(false);
    noticeHolder_.set_child_visible(false);
    if (get_mapped()) aiView_->focusMainAction();
  } else {
    AiConversationView* gone = aiView_;
    // Cleared before the removal, so a handler that runs while the view is taken out no longer
    // reaches it through aiView_.
    aiView_ = nullptr;
    // gtkmm keeps a managed widget alive when it is removed from its container, so the view has to
    // be deleted explicitly afterwards.
    Gtk::Container::remove(*gone);
    delete gone;
    sidePane_->set_child_visible(true);
    pickerHolder_.set_child_visible(true);
    noticeHolder_.set_child_visible(true);
  }
}

void ActiveCallView::layoutGrid(int contentWidth) {
  if (grid_->layout(contentWidth)) fitTranscript();
}

// Sets the transcript's height so that identity, notice and controls fit into the window with it.
// Several causes can ask for this in one pass, so fitPending_ folds them into one idle callback,
// which measures after the allocations have settled.
void ActiveCallView::fitTranscript() {
  if (fitPending_) return;
  fitPending_ = true;
  Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
    if (!alive) return;
    fitPending_ = false;
    const int available = scroll_.get_allocated_height();
    const int width = content_.get_allocated_width();
    // A widget that has not been allocated yet reports a size of 1, and measuring against it would
    // give a useless height. The scroller's first real allocation calls this again.
    if (available <= 1 || width <= 1) return;
    // What the column needs besides the transcript: the identity, the notice when it shows, the controls
    // however many rows they take.
    int minimum = 0;
    int natural = 0;
    content_.get_preferred_height_for_width(width, minimum, natural);
    int requestedWidth = 0;
    int requested = 0;
    transcript_->get_size_request(requestedWidth, requested);
    // The natural height already contains the transcript's requested height, so that is taken out:
    // 600 natural with 180 requested leaves 420 for the rest. An unset request is -1 and counts as
    // 0.
    const int others = natural - std::max(requested, 0);
    // A compact column scrolls and keeps a readable transcript; a wider one fits its window (title bar, a
    // two-line name and the notice included), and there the transcript gives way to the controls down to a
    // few lines.
    const int least = adaptive::isCompact(*this) ? 180 : 96;
    // With 420 for the rest, 700 available gives the transcript 280 and 900 gives the upper limit
    // of 360. With 500 available, 80 would be left, which becomes 96, or 180 in a compact window.
    const int height = std::clamp(available - others, least, 360);
    // A new size request leads to another allocation and from there back here; skipping an
    // unchanged height ends that circle.
    if (height != requested) transcript_->set_size_request(-1, height);
  });
}

// The covering AI view has its own main action and takes precedence. Otherwise it is accept for an
// incoming ringing call and hang up in the other cases.
void ActiveCallView::focusMainAction() {
  if (aiView_) {
    aiView_->focusMainAction();
    return;
  }
  const bool ringingIn = state_.status == VoIPCallStatus::ringing && !state_.isOutgoingCall;
  (ringingIn ? pinned_->accept() : pinned_->end())->button().grab_focus();
}

// Digits are kept twice: typedTones_ is what the keypad shows, unsentTones_ is the queue still to
// be sent. One coroutine drains the queue: for 1, 2, 3 pressed quickly the first press starts it,
// and the others join the queue it is working on.
void ActiveCallView::pressDigit(char digit) {
  if (state_.status != VoIPCallStatus::connected) return;
  typedTones_.push_back(digit);
  // One tone after the other, in the order they were pressed.
  unsentTones_.push_back(digit);
  if (voip_ && !sendingTones_) {
    sendingTones_ = true;
    engine::spawn(
        [](ActiveCallView& view) -> engine::Task<void> {
          while (!view.unsentTones_.empty()) {
            const std::string tone(1, view.unsentTones_.front());
            // Taken out before the await, because further presses may append to the queue while
            // the tone is being sent.
            view.unsentTones_.erase(0, 1);
            engine::Task<void> sending = view.voip_->sendDTMF(tone);
            co_await std::move(sending);
          }
          view.sendingTones_ = false;
        }(*this),
        alive_, "touch tones");
  }
  keypadBox_->showTones(typedTones_);
}

void ActiveCallView::toggleKeypad() {
  keypadShown_ = !keypadShown_;
  // The keypad and the picker exclude each other; togglePicker does the same the other way round.
  pickerOpen_ = false;
  apply(state_);
  // After apply, since the keys can take the focus only once the keypad page is shown.
  if (keypadShown_) keypadBox_->focusFirstKey();
}

void ActiveCallView::toggleMute() {
  if (!voip_) return;
  // Read from the provider and not from state_, so that both readings come from the same source.
  // The comparison relies on toggleMute having written the new state by the time it returns.
  const bool before = container_.read(voipStateProvider).isMuted;
  voip_->toggleMute();
  // The softphone keeps the microphone as it was when the switch failed: the control stays true to it.
  if (container_.read(voipStateProvider).isMuted == before)
    showNotice(InCallNotice{.title = texts_->phoneActiveCallMuteFailed(), .tone = InCallNoticeTone::error});
}

void ActiveCallView::togglePicker() {
  pickerOpen_ = !pickerOpen_;
  if (pickerOpen_) {
    keypadShown_ = false;
    // The refresh runs in the background; the picker opens with the outputs known so far and
    // follows later changes through the call's state.
    if (voip_) engine::spawn(voip_->refreshAudioOutputDevices(), alive_, "audio outputs");
  }
  apply(state_);
  // apply has filled the rows by now, so the first one can take the focus. With no outputs the
  // focus stays where it was.
  if (pickerOpen_ && !picker_->rows().empty()) picker_->rows().front()->grab_focus();
}

void ActiveCallView::closePicker() {
  // Without this check a call on a closed picker would pull the focus to the audio control.
  if (!pickerOpen_) return;
  pickerOpen_ = false;
  apply(state_);
  grid_->audio()->button().grab_focus();
}

void ActiveCallView::tapRecord() {
  // A tap during a pending toggle is dropped, so the change under way is not asked for a second
  // time.
  if (state_.isRecordingTogglePending) return;
  if (!state_.isRecording) {
    startRecordingGuarded();
  } else if (voip_) {
    // A recording that is already running is toggled directly; only a start goes through the guard
    // and its consent question.
    engine::spawn(voip_->toggleRecording(), alive_, "toggle recording");
  }
}

// Shared by the record control and the transcript's offer, so both starts pass the same guard. The
// consent question is handed over as a callable, and the guard's outcome decides whether a notice
// follows.
void ActiveCallView::startRecordingGuarded() {
  if (!voip_) return;
  engine::spawn(
      [](ActiveCallView& view) -> engine::Task<void> {
        engine::Task<InCallGuardOutcome> guarding =
            guardedRecordingStart(view.voip_, view.container_, [&view] { return view.consent_.ask(); });
        const InCallGuardOutcome outcome = co_await std::move(guarding);
        view.showGuardOutcome(outcome);
      }(*this),
      alive_, "guarded recording start");
}

void ActiveCallView::showGuardOutcome(InCallGuardOutcome outcome) {
  const std::optional<std::string> code = voip_ ? voip_->lastRecordingStartFailureCode() : std::nullopt;
  // An outcome without a message leaves the notice that is showing in place instead of clearing
  // it.
  if (std::optional<InCallNotice> notice = recordingGuardNotice(*texts_, outcome, code))
    showNotice(std::move(notice));
}

// An empty notice removes the card; a new one replaces the one before, as there is a single
// notice_ and a single card.
void ActiveCallView::showNotice(std::optional<InCallNotice> notice) {
  notice_ = std::move(notice);
  // The card goes after its close button's handler has finished.
  placeInCallNotice(noticeHolder_, noticeCard_, notice_, *texts_, [this] {
    Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
      if (alive) showNotice(std::nullopt);
    });
  });
}

void ActiveCallView::followWindowKeys() {
  // Disconnecting first means that at most one handler is attached, however often the hierarchy
  // changes; with two, one key press would act twice.
  windowKeys_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // For a widget that is not in a window yet, get_toplevel gives the topmost ancestor, which need
  // not be a window.
  if (!window || !window->get_is_toplevel()) return;
  // Before the focused control: the call's shortcuts work wherever the focus is while the screen shows.
  windowKeys_ = window->signal_key_press_event().connect(
      [this](GdkEventKey* event) { return get_mapped() && handleKey(event); }, false);
}

// Returns true when the key is used up, which keeps it from the focused widget. The order matters:
// an open consent sheet gets its keys untouched, then come the Ctrl shortcuts, then the AI view,
// and last the digits and Escape of this layout.
bool ActiveCallView::handleKey(GdkEventKey* event) {
  if (consent_.sheet()) return false;
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  const bool ringingIn = state_.status == VoIPCallStatus::ringing && !state_.isOutgoingCall;
  // Lower case lets Ctrl+E and Ctrl+M work with Caps Lock on or Shift held.
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (control && (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) && ringingIn) {
    // Triggers the button's own signal, so the shortcut runs the same handler as a click.
    pinned_->accept()->button().clicked();
    return true;
  }
  if (control && key == GDK_KEY_e) {
    (aiView_ ? &aiView_->endControl() : ringingIn ? pinned_->decline() : pinned_->end())->button().clicked();
    return true;
  }
  if (control && key == GDK_KEY_m) {
    if (aiView_) {
      aiView_->toggleMute();
    } else {
      toggleMute();
    }
    return true;
  }
  // Under the AI view only Escape may still be used up, so digits are not sent as touch tones from
  // here.
  if (aiView_) return event->keyval == GDK_KEY_Escape && aiView_->handleEscape();
  if (!control && state_.status == VoIPCallStatus::connected) {
    // The conversion to a character treats the digits of the main row and of the numeric keypad
    // alike. The range check that follows also makes the narrowing to char lossless.
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    if ((c >= '0' && c <= '9') || c == '*' || c == '#') {
      pressDigit(static_cast<char>(c));
      return true;
    }
  }
  // Escape is used up only while the picker is open; otherwise it passes on to the window.
  if (event->keyval == GDK_KEY_Escape && pickerOpen_) {
    closePicker();
    return true;
  }
  return false;
}

}  // namespace velmora::phone::calls
