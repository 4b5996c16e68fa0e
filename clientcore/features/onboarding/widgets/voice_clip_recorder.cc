/*
 * Shows either a record view or a review view in one box, chosen at each render by whether
 * capture_ holds a clip. Clicks start coroutines that drive capture_ and playback_, and the
 * changes come back through the changed callbacks, which rewrite the time label, refresh the
 * player card or ask for a rebuild. Rebuilds asked for outside the constructor go through
 * renderSoon(), because render() destroys every child, including a button whose click may still be
 * running. The owner supplies the upload and learns of recording and saving through report().
 */
#include "clientcore/features/onboarding/widgets/voice_clip_recorder.h"

#include <glibmm/main.h>

#include <utility>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "clientcore/core/views/voice_clip_recording.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::onboarding {
namespace {

using widgets::Glyph;

// Whole seconds, cut off and not rounded: 1,999 ms still counts as 1 second, so the display never
// runs ahead of the recording.
std::string timer(std::chrono::milliseconds at) {
  return i18n::formatTimer(std::chrono::duration_cast<std::chrono::seconds>(at));
}

}  // namespace

VoiceClipRecorder::VoiceClipRecorder(std::shared_ptr<const AppLocalizations> texts,
                                     std::shared_ptr<engine::platform::AudioRecorderFactory> recorders,
                                     std::shared_ptr<engine::platform::AudioPlayerFactory> players,
                                     VoiceClipRecorderOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
      texts_(std::move(texts)),
      options_(std::move(options)),
      capture_(std::move(recorders), options_.fileName),
      playback_(std::move(players)) {
  // reviewing_ and elapsed_ describe what the last render drew. A rebuild is needed only when a
  // clip has appeared or gone, or when there is no time label to write to. A plain tick while
  // recording just rewrites the label, so the Stop button is not replaced under the user's
  // pointer.
  capture_.changed = [this] {
    const bool review = capture_.clip().has_value();
    if (review != reviewing_ || !elapsed_) {
      renderSoon();
    } else if (elapsed_ && capture_.recording()) {
      elapsed_->set_text(texts_->onboardingRecordingElapsed(
          timer(capture_.elapsed()),
          timer(std::chrono::duration_cast<std::chrono::milliseconds>(VoiceClipCapture::kLimit))));
    }
  };
  capture_.limitReached = [this] { widgets::AppNotificationOverlay::show(*this, options_.limitNotice); };
  playback_.changed = [this] { updatePlayer(); };
  widgets::setAutomationId(*this, options_.automationId);
  render();
}

VoiceClipRecorder::~VoiceClipRecorder() {
  // capture_ and playback_ are declared before queuedRender_ and are therefore destroyed after it.
  // Without these resets, a change reported during their own destruction would call into members
  // that no longer exist.
  capture_.changed = nullptr;
  capture_.limitReached = nullptr;
  playback_.changed = nullptr;
}

// Takes effect at the next render, which works out each button's sensitivity from enabled_. A
// recording in progress is not stopped by disabling.
void VoiceClipRecorder::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  renderSoon();
}

void VoiceClipRecorder::renderSoon() {
  // Rebuilt from the main loop: the button that was pressed may be what changed the state.
  queuedRender_.request();
}

void VoiceClipRecorder::report() {
  if (options_.onStateChanged) options_.onStateChanged(capture_.recording(), saving_);
}

// Rebuilds everything from capture_, enabled_, saving_ and blocked_. Cancelling the queued request
// first keeps one change from being drawn twice.
void VoiceClipRecorder::render() {
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  widgets::clear(*this);
  // The labels and cards were managed children and went with the clear, so the raw pointers must
  // be nulled before any callback can use them.
  elapsed_ = nullptr;
  player_ = nullptr;
  reviewing_ = capture_.clip().has_value();
  const bool recording = capture_.recording();
  if (!reviewing_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    auto* button = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*button, theme::css::kFilledButton);
    theme::setCssClass(*button, "circular");
    button->set_size_request(72, 72);
    button->set_valign(Gtk::ALIGN_CENTER);
    const std::string label = recording ? t.settingsRecordStop() : t.settingsRecordStart();
    widgets::setGlyphOnly(*button, recording ? Glyph::stop : Glyph::microphone, 28, label);
    // Stop stays usable even while the recorder is disabled or saving, since otherwise a running
    // recording could not be ended by its button. Only Start depends on enabled_ and saving_.
    button->set_sensitive(recording || (enabled_ && !saving_));
    widgets::setAutomationId(*button, options_.automationId + ".record");
    button->signal_clicked().connect([this] { engine::spawn(startOrStop(), alive_, "voice clip record"); });
    row->pack_start(*button, Gtk::PACK_SHRINK);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    column->set_valign(Gtk::ALIGN_CENTER);
    auto* title = Gtk::make_managed<Gtk::Label>(label);
    title->set_xalign(0);
    theme::applyTextRole(*title, theme::TextRole::titleMedium);
    column->pack_start(*title, Gtk::PACK_SHRINK);
    const std::string limit =
        timer(std::chrono::duration_cast<std::chrono::milliseconds>(VoiceClipCapture::kLimit));
    elapsed_ = Gtk::make_managed<Gtk::Label>(
        recording ? t.onboardingRecordingElapsed(timer(capture_.elapsed()), limit)
                  : t.onboardingRecordingLimit(VoiceClipCapture::kLimit.count()));
    elapsed_->set_xalign(0);
    theme::setCssClass(*elapsed_, theme::css::kTextSecondary);
    column->pack_start(*elapsed_, Gtk::PACK_SHRINK);
    row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*row, Gtk::PACK_SHRINK);
    // Drawn in the record view only. The review branch below has a clip already and does not look
    // at blocked_.
    if (blocked_) {
      auto* off = Gtk::make_managed<Gtk::Label>(t.settingsMicAccessOff());
      off->set_xalign(0);
      off->set_line_wrap(true);
      theme::setCssClass(*off, theme::css::kDangerText);
      widgets::markLiveRegion(*off);
      widgets::setAutomationId(*off, options_.automationId + ".microphone-off");
      pack_start(*off, Gtk::PACK_SHRINK);
    }
    show_all();
    return;
  }

  pack_start(*Gtk::make_managed<widgets::OnboardingStatusLine>(options_.recordedLabel, Glyph::checkCircle),
             Gtk::PACK_SHRINK);
  // player_ is set only in the review view and lives until the next render. Its play button runs
  // togglePlayback(), while seeking goes straight to playback_.
  player_ = Gtk::make_managed<widgets::VoicePlayerCard>(
      t, widgets::VoicePlayerCardOptions{
             .automationId = options_.automationId + ".player",
             .play = [this] { engine::spawn(togglePlayback(), alive_, "voice clip playback"); },
             .seek = [this](std::chrono::seconds at) { playback_.seek(at); },
             .pauseLabel = t.onboardingPlaybackStop(),
             .stops = true,
             .sliderName = options_.recordedLabel});
  pack_start(*player_, Gtk::PACK_SHRINK);

  auto* again =
      widgets::onboardingButton(t.onboardingVoicemailRerecord(), widgets::OnboardingButtonKind::text,
                                options_.automationId + ".record-again");
  again->set_sensitive(enabled_ && !saving_);
  // Playback stops before the clip it plays is discarded. Once the clip is gone, the changed
  // callback sees that reviewing_ no longer matches and queues the record view, so this button
  // outlives its own click.
  again->signal_clicked().connect([this] {
    playback_.stop();
    capture_.discard();
  });
  auto* keep = widgets::onboardingButton(options_.saveLabel, widgets::OnboardingButtonKind::filled,
                                         options_.automationId + ".save");
  keep->setBusy(saving_);
  keep->set_sensitive(enabled_ && !saving_);
  keep->signal_clicked().connect([this] { engine::spawn(save(), alive_, "voice clip save"); });
  pack_start(*keep, Gtk::PACK_SHRINK);
  pack_start(*again, Gtk::PACK_SHRINK);
  show_all();
  // The new card has no playback state yet. A rebuild in the middle of playback would otherwise
  // show a resting player until the next change.
  updatePlayer();
}

void VoiceClipRecorder::updatePlayer() {
  // Playback may report changes while the record view is shown, and then there is no card to
  // update.
  if (player_) player_->update(widgets::VoicePlayerCardState::of(playback_.snapshot()));
}

// Runs for both Start and Stop, with the direction fixed before anything is awaited. Stop skips
// the enabled check and the owner's beforeRecord question, so neither can hold up the end of a
// recording.
engine::Task<void> VoiceClipRecorder::startOrStop() {
  const bool starting = !capture_.recording();
  if (starting && (!enabled_ || saving_)) co_return;
  if (starting && options_.beforeRecord) {
    // The owner may take a while to answer, for example with a consent dialog. enabled_ and
    // saving_ can change meanwhile, which is why busy is worked out again below and not taken from
    // the first check.
    engine::Task<bool> asking = options_.beforeRecord();
    if (!co_await std::move(asking)) co_return;
  }
  engine::Task<bool> toggling = widgets::startOrStopRecording(
      capture_, playback_, *this, *texts_,
      {.logger = options_.logName, .busy = !enabled_ || saving_, .startFailed = options_.startFailedText},
      blocked_);
  const bool started = co_await std::move(toggling);
  report();
  // Starting leaves the clip absent before and after, so the changed callback sees no switch of
  // view and only rewrites the time. This rebuild is what turns Start into Stop.
  if (started) renderSoon();
}

engine::Task<void> VoiceClipRecorder::togglePlayback() {
  engine::Task<bool> playing = widgets::playRecording(capture_, playback_, options_.logName);
  co_await std::move(playing);
  updatePlayer();
}

// A save needs a clip, an owner's onSave and no other save under way. saving_ is set before the
// first suspension, so a second click that arrives before the rebuild returns at the check.
engine::Task<void> VoiceClipRecorder::save() {
  if (!capture_.clip() || saving_ || !options_.onSave) co_return;
  saving_ = true;
  playback_.stop();
  report();
  renderSoon();
  engine::Task<void> saving = options_.onSave(*capture_.clip());
  // settle() hands a failure back as a value, so saving_ is reset and the owner is told on both
  // outcomes. On failure the clip is kept and the review view offers its save button again.
  const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
  saving_ = false;
  // Once uploaded, the clip has no business on disk.
  if (!saved.failed()) capture_.forget();
  report();
  renderSoon();
  // Thrown last, after the state is consistent again, because nothing in this coroutine runs after
  // it.
  if (saved.failed()) std::rethrow_exception(saved.error());
}

}  // namespace velmora::onboarding
