#pragma once

// The parts of the actions screen's lists besides the item tiles: the space between blocks, a section's
// title, a folded section (past events, completed actions) with its count, the header above a call's items,
// and a recurring series' row with its occurrences when unfolded.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <functional>
#include <string>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/features/actions/state/recurring_grouper.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::actions {

Gtk::Widget* listGap(int height);
Gtk::Label* sectionTitle(const std::string& text);

// `children` shown below the section's header while `expanded`; a tap on the header calls `toggle`. An `id`
// with "past" in it takes the clock's icon, any other the check mark.
Gtk::Widget* makeFoldedSection(const std::string& title, bool expanded, std::size_t count,
                               std::function<void()> toggle, Gtk::Widget* children, const std::string& id);

// Who the call of `item` was with and when; a tap opens the conversation when the item has a call.
Gtk::Widget* makeCallHeader(const AppLocalizations& t, const ActionResponse& item,
                            std::function<void(const std::string& callSid)> openConversation);

struct SeriesTileHooks {
  std::function<void(const ActionResponse& item)> open;
  std::function<void()> toggle;
  // The Delete key, on the series' row (`fromHeader`) or on an occurrence.
  std::function<void(const ActionResponse& item, bool fromHeader)> remove;
};

// A series of one occurrence opens it; a longer one folds out its occurrences.
Gtk::Widget* makeSeriesTile(const AppLocalizations& t, const RecurringEventGroup& group, bool expanded,
                            bool showContact, SeriesTileHooks hooks);

}  // namespace velmora::actions
