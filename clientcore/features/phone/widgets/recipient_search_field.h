#pragma once

// RecipientSearchField: the "to" field of a new text conversation: the search row of glass headers ("Name or
// phone number", its close button "Close") and, under it, a card of suggested recipients (recipient_
// suggestions.h) at most 320 px high. It takes the keyboard focus when first shown and starts with the recent
// recipients; each change of the text searches again after a 300 ms pause. Choosing a row hands its number to
// `onSelected`; a contact with several numbers first asks which one in a sheet, and the number chosen there
// is handed on exactly as stored. Enter hands on a typed number of 7 digits or more (digits and "+" only).

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/recipient_suggestion.h"
#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/async/timer.h"

namespace velmora {

namespace widgets {
class GlassSearchField;
}

struct RecipientSearchFieldOptions {
  std::function<void(const std::string& number)> onSelected;  // required
  std::function<void()> onClose;
};

class RecipientSearchField : public Gtk::Box {
 public:
  RecipientSearchField(PhoneActions actions, RecipientSearchFieldOptions options);

  widgets::GlassSearchField& field() { return *field_; }
  const std::vector<RecipientSuggestion>& suggestions() const { return suggestions_; }

 protected:
  void on_map() override;

 private:
  void search(const std::string& query);
  void render();
  Gtk::Widget* row(const RecipientSuggestion& suggestion);
  void choose(const RecipientSuggestion& suggestion);

  PhoneActions actions_;
  RecipientSearchFieldOptions options_;
  widgets::GlassSearchField* field_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::vector<RecipientSuggestion> suggestions_;
  bool started_ = false;
  engine::Timer debounce_;
  engine::AliveToken alive_;
};

}  // namespace velmora
