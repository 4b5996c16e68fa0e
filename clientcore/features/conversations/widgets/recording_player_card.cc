/*
 * Joins one VoiceClipPlayback to one VoicePlayerCard. Button and slider actions go to the
 * playback; its changed callback leads back to update(), which redraws the card from a snapshot
 * and reports the turn being heard through onCurrentTurn. Starting to play is asynchronous, so
 * togglePlay() and playFrom() pass their tasks to run(), where a failure becomes a notification.
 */
#include "clientcore/features/conversations/widgets/recording_player_card.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/conversations/state/recording_fetch.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::conversations {

RecordingPlayerCard::RecordingPlayerCard(std::shared_ptr<const AppLocalizations> texts,
                                         engine::ProviderContainer& container, ConversationDetail record)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), texts_(std::move(texts)), record_(std::move(record)) {
  playback_ = std::make_unique<VoiceClipPlayback>(container.read(audioPlayerFactoryProvider), std::string(),
                                                  recordingsFolder());
  // Reads the address from record_, as the record parameter has been moved from. The changed
  // callback is attached only afterwards, because update() uses card_ unchecked and card_ is not
  // set yet.
  playback_->setSource(record_.recordingUrl, recordingFetch(container, record_.recordingUrl));
  playback_->changed = [this] { update(); };
  const AppLocalizations& t = *texts_;
  card_ = Gtk::make_managed<widgets::VoicePlayerCard>(
      t, widgets::VoicePlayerCardOptions{.title = t.dashboardConversationdetailscreenCallRecording(),
                                         .automationId = "conversation.recording",
                                         .play = [this] { togglePlay(); },
                                         .seek = [this](std::chrono::seconds at) { playback_->seek(at); },
                                         .playLabel = t.conversationDetailPlayRecording(),
                                         .pauseLabel = t.conversationDetailPauseRecording(),
                                         .seekStep = 5});
  pack_start(*card_, Gtk::PACK_SHRINK);
  update();
  show_all();
}

// Detaches the callback first, so that nothing the playback reports during destruction can reach a
// half-destroyed card.
RecordingPlayerCard::~RecordingPlayerCard() { playback_->changed = nullptr; }

void RecordingPlayerCard::update() {
  const PlaybackSnapshot now = playback_->snapshot();
  widgets::VoicePlayerCardState state = widgets::VoicePlayerCardState::of(now);
  if (record_.duration) state.recordedLength = *record_.duration;
  card_->update(state);
  // A card at rest at zero has no current turn, while one paused at 3000 ms keeps its turn.
  const std::optional<std::size_t> turn =
      now.playing || now.position.count() > 0 ? record_.turnAt(now.position) : std::nullopt;
  if (turn != currentTurn_) {
    currentTurn_ = turn;
    if (onCurrentTurn) onCurrentTurn(turn);
  }
}

void RecordingPlayerCard::run(engine::Task<void> starting, const char* name) {
  // The lambda captures nothing: parameters live in the coroutine's frame, whereas captures would
  // die with the temporary lambda. alive_ ties the job to this card.
  engine::spawn(
      [](RecordingPlayerCard* self, engine::Task<void> inner) -> engine::Task<void> {
        const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(inner));
        if (outcome.failed())
          widgets::AppNotificationOverlay::show(
              *self, self->texts_->dashboardConversationdetailscreenFailedToPlayAudio(), true);
      }(this, std::move(starting)),
      alive_, name);
}

void RecordingPlayerCard::togglePlay() { run(playback_->togglePlay(), "recording play"); }

void RecordingPlayerCard::seekBy(std::chrono::seconds delta) {
  // Only the lower end is clamped here: from 3 s, a step of -5 s gives 0.
  playback_->seek(std::max(std::chrono::milliseconds(0), playback_->position() + delta));
}

void RecordingPlayerCard::playFrom(std::chrono::milliseconds position) {
  run(playback_->playFrom(position), "recording play from");
}

}  // namespace velmora::conversations
