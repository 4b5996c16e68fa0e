#pragma once

// RecordingPlayerCard: the recording of a conversation (its "RecordingURL") at the top of its detail, as the
// shared player card (the title "Recording", play and pause, the position slider that the arrow keys move by
// five seconds, the position and length as timer text) on the one clip playback, which fetches the recording
// with the account's token (recording_fetch.h); it follows the transcript turn being heard, and a failure to
// play shows "Couldn’t play the recording. Try again.".

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/scale.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/views/voice_player_card.h"
#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

class RecordingPlayerCard : public Gtk::Box {
 public:
  RecordingPlayerCard(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                      ConversationDetail record);
  ~RecordingPlayerCard() override;

  void togglePlay();
  void seekBy(std::chrono::seconds delta);
  void playFrom(std::chrono::milliseconds position);
  PlaybackSnapshot snapshot() const { return playback_->snapshot(); }
  Gtk::Button& playButton() { return card_->playButton(); }
  Gtk::Scale& slider() { return card_->slider(); }

  // Called with the transcript turn being heard, whenever it changes.
  std::function<void(std::optional<std::size_t>)> onCurrentTurn;

 private:
  void update();
  // Runs a start of the playback, telling a failure over the page.
  void run(engine::Task<void> starting, const char* name);

  std::shared_ptr<const AppLocalizations> texts_;
  ConversationDetail record_;
  std::unique_ptr<VoiceClipPlayback> playback_;
  widgets::VoicePlayerCard* card_ = nullptr;
  std::optional<std::size_t> currentTurn_;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
