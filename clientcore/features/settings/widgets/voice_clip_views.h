#pragma once

// The parts of the voice settings pages (voicemail, voice recognition): the player card of a clip and the
// recording controls.
//
//   VoicePlayerCard  a play button (a spinner while the clip loads), an optional title, a slider of the
//                    position in whole seconds (dragging seeks there) and the position and length as timer
//                    texts, and at the end an optional delete button; without a play action the button and
//                    the slider are disabled and both times read 0:00. update() follows the one player.
//   recordControls   the circular 80 px record (or stop) button, "Recording…" or "Up to 15 seconds" under
//                    it, and the note that the microphone is off when the desktop refused it.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinner.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::settings {

struct VoicePlayerCardState {
  bool loading = false;
  bool playing = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};
};

struct VoicePlayerCardOptions {
  std::optional<std::string> title;
  std::string automationId;
  std::function<void()> play;  // none: disabled
  std::function<void(std::chrono::seconds)> seek;
  std::function<void()> remove;  // none: no delete button
  std::optional<std::string> removeTooltip;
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

struct RecordControlsOptions {
  bool recording = false;
  bool enabled = true;
  bool microphoneOff = false;
  std::string automationId;
  std::function<void()> press;
};

// A managed card.
Gtk::Widget* recordControls(const AppLocalizations& texts, RecordControlsOptions options);

// A managed row of "Discard" (outlined) and the save button (filled, a spinner while busy), side by side.
Gtk::Widget* discardSaveRow(const AppLocalizations& texts, const std::string& saveLabel, bool busy,
                            const std::string& automationId, std::function<void()> discard,
                            std::function<void()> save);

}  // namespace velmora::settings
