#pragma once

// The parts both call screens share: the round call control with its label (InCallControlButton), the card
// that lists the audio outputs (InCallDevicePicker) and the card that reports a problem during a call
// (InCallNoticeCard with its InCallNotice). They hold no state of the call: the screens build them from the
// softphone's state and pass the actions.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/calls/audio_output_device.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/phone/in_call/state/recording_guards.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone::calls {

enum class ControlFill { none, danger, success };

// A circular button with its label under it. Without an action it is disabled and drawn so, whatever its
// active or filled look would be; a fill wins over the active look.
class InCallControlButton : public Gtk::Box {
 public:
  struct Look {
    widgets::Glyph icon = widgets::Glyph::phone;
    std::string label;
    std::optional<std::string> semanticLabel;
    std::optional<std::string> semanticValue;
    bool isActive = false;
    // The active look in the brand tint instead of the inverted disc.
    bool activeTint = false;
    ControlFill fill = ControlFill::none;
    std::optional<bool> toggled;
    std::optional<bool> expanded;
    int diameter = 64;
    bool showLabel = true;
    bool tabularLabel = false;
    std::string automationId;
    // The keyboard shortcut, shown in the tooltip.
    std::string shortcut;
  };

  InCallControlButton(Look look, std::function<void()> onTap);
  void update(Look look, std::function<void()> onTap);

  Gtk::Button& button() { return button_; }
  Gtk::Label& label() { return label_; }
  const Look& look() const { return look_; }
  bool enabled() const { return static_cast<bool>(onTap_); }

 private:
  Look look_;
  std::function<void()> onTap_;
  Gtk::Button button_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Label label_;
};

widgets::Glyph inCallOutputIcon(AudioOutputType type);

// The outputs' card: its title, a close target, and one row per output with the selected one checked.
class InCallDevicePicker : public Gtk::Box {
 public:
  InCallDevicePicker(const AppLocalizations& texts, std::function<void(const std::string& id)> onSelect,
                     std::function<void()> onClose);
  void setOutputs(const std::vector<AudioOutputDevice>& outputs,
                  const std::optional<std::string>& selectedId);
  void setMaxHeight(int height);

  Gtk::Button& closeButton() { return close_; }
  // The rows in list order (for tests and the keyboard).
  const std::vector<Gtk::Button*>& rows() const { return rows_; }

 private:
  const AppLocalizations& texts_;
  std::function<void(const std::string&)> onSelect_;
  Gtk::Box list_;
  Gtk::Button close_;
  std::vector<Gtk::Button*> rows_;
};

enum class InCallNoticeTone { warning, error };

struct InCallNotice {
  std::string title;
  std::optional<std::string> body;
  std::optional<std::string> settingsUri;
  InCallNoticeTone tone = InCallNoticeTone::error;
  bool operator==(const InCallNotice&) const = default;
};

// What the user is told of a guarded recording start that did not record: nothing when it recorded or the
// user cancelled; `failureCode` is the softphone's reason of the last failed start.
std::optional<InCallNotice> recordingGuardNotice(const AppLocalizations& texts, InCallGuardOutcome outcome,
                                                 const std::optional<std::string>& failureCode);

// The notice's card, announced as soon as it appears; its close target calls `onDismiss`.
class InCallNoticeCard : public Gtk::Box {
 public:
  InCallNoticeCard(const AppLocalizations& texts, const InCallNotice& notice, std::function<void()> onDismiss,
                   std::function<void()> onOpenSettings);
  Gtk::Button& closeButton() { return close_; }
  std::string title() const { return title_.get_text(); }

 private:
  Gtk::Label title_;
  Gtk::Button close_;
};

}  // namespace velmora::phone::calls
