#pragma once

// SetupList: the settings of a receptionist made from a template, as the editor shows them in place of the
// plain sections: a heading (the template's title once the templates list came), the rows of its priorities,
// and "More settings" with the other rows. A row shows its section's summary while closed and the section
// (made by `content`) while open; pressing a row or "More settings" changes `state` and asks for a new build
// (`rebuild`), which the screen makes from the same state.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "clientcore/features/receptionist/state/receptionist_setup.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist {

// What the list keeps across builds: its priorities, chosen once, the rows open and whether "More settings"
// is open.
struct SetupListState {
  std::optional<std::vector<SetupSection>> priorities;
  std::set<SetupSection> expanded;
  bool showMore = false;
};

struct SetupListOptions {
  // The template the receptionist was made from, once the templates list came.
  std::optional<InboundAgentTemplate> found;
  std::function<Gtk::Widget*(SetupSection)> content;
  std::function<void()> rebuild;
};

class SetupList : public Gtk::Box {
 public:
  SetupList(std::shared_ptr<const AppLocalizations> texts, const InboundAgent& agent, SetupListState& state,
            SetupListOptions options);

 private:
  Gtk::Widget* row(SetupSection section);
  Gtk::Widget* moreCard();

  std::shared_ptr<const AppLocalizations> texts_;
  const InboundAgent& agent_;
  SetupListState& state_;
  SetupListOptions options_;
};

}  // namespace velmora::receptionist
