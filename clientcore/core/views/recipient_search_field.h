#pragma once

// RecipientSearchField: a search of whom to text or call: the search row of glass headers ("Name or phone
// number", its close button "Close" when the host can close it) and, under it, a card of suggested
// recipients (state/recipient_suggestions.h) at most 320 px high. It starts with the recent recipients (a
// job also lists the address book, and says when there is nothing to list); each change of the text
// searches again after a 300 ms pause. Choosing a row hands its number and its contact's name to
// `onSelected`; a contact with several numbers first asks which one in a sheet, and the number chosen there
// is handed on exactly as stored. Enter hands on a typed number of 7 digits or more (digits and "+" only).
//
// The text conversation of the phone tab and the recipients page of a new calling job show it; the host
// says whose numbers it searches (`sources`) and, for a job, which rows are recipients already.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/contacts/recipient_suggestion.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/state/recipient_suggestions.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/timer.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora {

namespace widgets {
class GlassSearchField;
}

struct RecipientSearchFieldOptions {
  // required: the chosen number, and the contact's name (none for a typed number)
  std::function<void(const std::string& number, const std::optional<std::string>& name)> onSelected;
  std::function<void()> onClose;  // none: no close button
  RecipientPurpose purpose = RecipientPurpose::message;
  // The sources of each search; none: the container's recipientSourcesProvider.
  std::function<RecipientSources()> sources;
  // The numbers already chosen: a row whose every number is one of them cannot be chosen again.
  std::function<std::vector<std::string>()> chosen;
  std::shared_ptr<widgets::TextController> controller;  // none: its own
  std::string automationId = "phone.recipient";         // the rows' ids start with it
  bool autofocus = true;
};

class RecipientSearchField : public Gtk::Box {
 public:
  RecipientSearchField(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container, RecipientSearchFieldOptions options);

  widgets::GlassSearchField& field() { return *field_; }
  const std::vector<RecipientSuggestion>& suggestions() const { return suggestions_; }
  // Empties the text and shows the rows of an empty search again (after a choice the host kept).
  void clear();

 protected:
  void on_map() override;

 private:
  void search(const std::string& query);
  void render();
  Gtk::Widget* row(const RecipientSuggestion& suggestion, const std::vector<std::string>& chosen);
  void choose(const RecipientSuggestion& suggestion);
  void hand(const std::string& number, const RecipientSuggestion& suggestion);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  RecipientSearchFieldOptions options_;
  engine::Ref ref_;
  widgets::GlassSearchField* field_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::string query_;
  RecipientSources sources_;
  std::vector<RecipientSuggestion> suggestions_;
  bool started_ = false;
  engine::Timer debounce_;
  engine::AliveToken alive_;
};

}  // namespace velmora
