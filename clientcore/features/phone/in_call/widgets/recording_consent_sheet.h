#pragma once

// RecordingConsentSheet: the acknowledgment that recording is the user's legal responsibility, asked over a
// call screen before the first recording by hand. A scrim over the whole call and a sheet at the bottom with
// the explanation, a checkbox and two buttons; accepting writes the consent to the profile (once: while it
// saves, cancel, Escape and the scrim do nothing and accept is off), a failed save shows its line and lets
// the user try again. It answers through `onResult`: true once the consent is stored, false when declined.
// The call screen owns it and takes it away after the answer; when the screen goes first, nothing answers.
//
// RecordingConsentPrompt puts the sheet over a call screen when the recording guard asks, one sheet for
// every request made while it is up, and takes it away after the answer.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/single_flight.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class RecordingConsentSheet : public Gtk::Overlay {
 public:
  RecordingConsentSheet(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts,
                        std::function<void(bool accepted)> onResult);

  Gtk::CheckButton& checkbox() { return checkbox_; }
  Gtk::Button& acceptButton() { return accept_; }
  Gtk::Button& cancelButton() { return cancel_; }
  Gtk::EventBox& scrim() { return scrim_; }
  bool busy() const { return busy_; }
  std::string errorText() const { return error_.get_visible() ? error_.get_text() : ""; }

  void cancel();
  void accept();

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void buildAnswer(Gtk::Box& column);
  void refresh();

  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::function<void(bool)> onResult_;
  Gtk::EventBox scrim_;
  Gtk::Box sheet_;
  Gtk::CheckButton checkbox_;
  Gtk::Label error_;
  Gtk::Button cancel_;
  Gtk::Button accept_;
  bool busy_ = false;
  engine::AliveToken alive_;
};

class RecordingConsentPrompt {
 public:
  // `answered` runs after each answer, once the sheet is on its way out.
  RecordingConsentPrompt(Gtk::Overlay& host, engine::ProviderContainer& container,
                         std::shared_ptr<const AppLocalizations> texts, std::function<void()> answered);

  // True once the consent is stored, false when declined.
  engine::Task<bool> ask();
  // The sheet while it is up; null otherwise.
  RecordingConsentSheet* sheet() const { return sheet_; }

 private:
  void resolve(bool accepted);

  Gtk::Overlay& host_;
  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  std::function<void()> answered_;
  RecordingConsentSheet* sheet_ = nullptr;
  std::optional<engine::Wakeup> answer_;
  bool accepted_ = false;
  engine::SingleFlight<bool> flight_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
