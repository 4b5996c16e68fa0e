#pragma once

// RecordingPlayerCard: the recording of a conversation at the top of its detail: a play and pause button,
// the title "Recording", a slider of the position (dragging seeks to the second under the thumb; the arrow
// keys seek by five seconds) and the position and length as timer text. Playback and the fetch of the
// recording are RecordingPlayback's; a failure to play shows "Couldn’t play the recording. Try again.".

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/features/conversations/state/recording_playback.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

class RecordingPlayerCard : public Gtk::Box {
 public:
  RecordingPlayerCard(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                      std::string url, nlohmann::json record);
  ~RecordingPlayerCard() override;

  void togglePlay();
  void seekBy(std::chrono::seconds delta);
  void playFrom(std::chrono::milliseconds position);
  PlaybackSnapshot snapshot() const { return playback_->snapshot(); }
  Gtk::Button& playButton() { return play_; }
  Gtk::Scale& slider() { return slider_; }

  // Called with the transcript turn being heard, whenever it changes.
  std::function<void(std::optional<std::size_t>)> onCurrentTurn;

 private:
  void update();

  std::shared_ptr<const AppLocalizations> texts_;
  nlohmann::json record_;
  std::unique_ptr<RecordingPlayback> playback_;
  Gtk::Button play_;
  Gtk::Scale slider_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label elapsed_;
  Gtk::Label total_;
  std::optional<std::size_t> currentTurn_;
  bool updating_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::conversations
