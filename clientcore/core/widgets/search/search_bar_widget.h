#pragma once

// SearchBarWidget: the open search field in the header of the conversations feed and the actions screen. It
// feeds every change of its text into the bound search state (SearchBarBinding) as the full-text query,
// shows how many filters are on, clears query and filters at once while staying open ("Clear"), and closes
// the search (the close button, or Escape). Its text starts as the query the state still holds, so a
// reopened bar shows the search in force. Running the search (debounce, requests, paging) is the state's.
//
// The row, start to end: the magnifier, the field (focused as soon as the bar is shown), the filter-count
// pill while filters are on, "Clear" while there is a query or a filter, and the close button
// ("search.close"). A click anywhere else on the bar puts the focus into the field.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>

#include "clientcore/core/widgets/search/search_bar_binding.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

enum class SearchType { conversations, actions };

class SearchBarWidget : public Gtk::EventBox {
 public:
  SearchBarWidget(std::shared_ptr<const AppLocalizations> texts, SearchType searchType,
                  SearchBarBinding binding, std::function<void()> onClose);
  ~SearchBarWidget() override;

  Gtk::Entry& field() { return entry_; }
  Gtk::Label& filterCount() { return count_; }
  Gtk::Button& clearButton() { return clear_; }
  Gtk::Button& closeButton() { return close_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  void render(const SearchBarState& state);
  void clearAll();
  void collapse();

  std::shared_ptr<const AppLocalizations> texts_;
  SearchBarBinding binding_;
  std::function<void()> onClose_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Entry entry_;
  Gtk::Label count_;
  Gtk::Button clear_;
  Gtk::Button close_;
  bool clearing_ = false;
  sigc::connection focusOnMap_;
  engine::Subscription state_;
};

}  // namespace velmora::widgets
