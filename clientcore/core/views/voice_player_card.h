#pragma once

// VoicePlayerCard: the card of one recorded sound (a voice clip, a new recording, a conversation's
// recording): a play button (a spinner while the sound is fetched), an optional title, a slider of the
// position in whole seconds (dragging seeks there; the arrow keys move it by `seekStep`) and the position
// and length as timer texts, and at the end an optional delete button. Without a play action, or without a
// player on this desktop, the button is disabled and both times read 0:00; the slider takes input once the
// player knows the length (before that the length reads as the sound's record tells, when it does). update()
// follows the one player, VoiceClipPlayback.
//
//   auto* card = Gtk::make_managed<VoicePlayerCard>(texts, VoicePlayerCardOptions{
//       .title = t.settingsVoicemailCurrentGreeting(), .automationId = "settings.voicemail.current",
//       .play = [this] { toggle(); }, .seek = [this](std::chrono::seconds at) { playback_.seek(at); }});
//   playback_.changed = [this, card] { card->update(VoicePlayerCardState::of(playback_.snapshot())); };

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/voice_clips/voice_clip_playback.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

struct VoicePlayerCardState {
  bool ready = true;  // a player is there
  bool loading = false;
  bool playing = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};
  // The length the sound's record tells, shown until the player has read the sound's own.
  std::chrono::milliseconds recordedLength{0};

  static VoicePlayerCardState of(const PlaybackSnapshot& snapshot) {
    return {.ready = snapshot.ready,
            .loading = snapshot.loading,
            .playing = snapshot.playing,
            .position = snapshot.position,
            .length = snapshot.length};
  }
};

struct VoicePlayerCardOptions {
  std::optional<std::string> title;
  // The card's; its parts are "<id>.play", "<id>.slider" and "<id>.delete".
  std::string automationId;
  std::function<void()> play;  // none: disabled
  std::function<void(std::chrono::seconds)> seek;
  std::function<void()> remove;  // none: no delete button
  std::optional<std::string> removeTooltip;
  // The play button's names (its tooltip and accessible name): "Play", and while playing "Pause" or, for a
  // button that stops (`stops`), the stop's name with a stop icon.
  std::optional<std::string> playLabel;
  std::optional<std::string> pauseLabel;
  bool stops = false;
  int seekStep = 1;
  // The slider's accessible name; by default the title, else the play button's name.
  std::optional<std::string> sliderName;
};

class VoicePlayerCard : public Gtk::Box {
 public:
  VoicePlayerCard(const AppLocalizations& texts, VoicePlayerCardOptions options);
  void update(const VoicePlayerCardState& state);
  Gtk::Button& playButton() { return play_; }
  Gtk::Scale& slider() { return slider_; }

 private:
  const AppLocalizations& texts_;
  VoicePlayerCardOptions options_;
  Gtk::Box leading_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button play_;
  Gtk::Spinner spinner_;
  Gtk::Scale slider_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label elapsed_;
  Gtk::Label total_;
  bool updating_ = false;
};

}  // namespace velmora::widgets
