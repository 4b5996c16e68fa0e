#pragma once

// ActionsListViews: the lists of the actions screen, built from the shared notifiers for what the screen
// shows (ActionsListLook): the timeline (runs of one call's items under its header, past events and
// completed actions folded away once the feed has no more pages), the categories (a block per category; four
// sections while a category or contact filter is on; only the drop targets while a row is dragged), the jobs
// and, while the search has filters, its results. An empty list shows its loading skeleton, its failure, the
// filter's empty state or the first-use guide.

#include <gtkmm/box.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/features/actions/widgets/action_rows.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

// The category `item` is listed under: its own, or the uncategorized block.
std::string categoryOf(const ActionResponse& item);

class ActionsListViews {
 public:
  ActionsListViews(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                   engine::Ref& ref, ActionRows& rows, const ActionsListHooks& hooks);
  ~ActionsListViews();
  ActionsListViews(const ActionsListViews&) = delete;
  ActionsListViews& operator=(const ActionsListViews&) = delete;

  // The list shown for `look`. The timeline's column stays from one build to the next (a page that arrives
  // adds its rows to it, and the rows shown stay where they are, mapped): it comes back still in the list it
  // was put in, where another list comes without a parent.
  Gtk::Widget* build(const ActionsListLook& look);
  // The column that the build for `look` will put its rows into again, if any: the rows kept for it stay in
  // it until then (ActionRows::beginBuild).
  Gtk::Container* keptColumn(const ActionsListLook& look) const;
  // The last build showed the categories' drop targets (only they scroll by themselves during a drag).
  bool dropTargetsShown() const { return dropTargetsShown_; }
  // The first-use guide knows the order of its rows (it waits for the profile).
  bool knowsGuideOrder() const { return guideOrder_.has_value(); }

 private:
  Gtk::Widget* timeline(const ActionsListLook& look);
  void callRuns(std::vector<Gtk::Widget*>& column, const ActionsListLook& look,
                const std::vector<ActionResponse>& open);
  Gtk::Widget* categories(const ActionsListLook& look);
  Gtk::Widget* filteredSections(const ActionsListLook& look);
  Gtk::Widget* dropTargets(const ActionsListLook& look, const std::vector<std::string>& names);
  void categoryBlock(Gtk::Box& column, const ActionsListLook& look, const std::string& category,
                     const std::vector<ActionResponse>& items);
  Gtk::Widget* jobs(const ActionsListLook& look);
  Gtk::Widget* searchResults(const ActionsListLook& look);
  void searchHits(Gtk::Box& column, const ActionsListLook& look);
  Gtk::Widget* emptySearch();
  Gtk::Widget* listState(const ActionsListLook& look, const std::exception_ptr& error, bool empty,
                         bool loading, bool loadedOnce);
  Gtk::Widget* emptyGuide();
  // `items` folded away under `title`, in `column` after a gap.
  void foldedRows(Gtk::Box& column, const ActionsListLook& look, const std::vector<ActionResponse>& items,
                  const std::string& title, bool expanded, std::function<void()> toggle,
                  const std::string& id, bool showCategory, bool showContact, bool gapBefore);
  Gtk::Widget* foldedSection(const ActionsListLook& look, const std::vector<ActionResponse>& items,
                             const std::string& title, bool expanded, std::function<void()> toggle,
                             const std::string& id, bool showCategory, bool showContact);
  // Lets go of the timeline's column; `empty`: takes its rows out first (the list it stands in is about to
  // be destroyed, and the rows kept for the next build stayed in it).
  void dropTimelineColumn(bool empty);
  Gtk::Widget* categoryHeader(const ActionsListLook& look, const std::string& category);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref& ref_;
  ActionRows& rows_;
  const ActionsListHooks& hooks_;
  // The first-use guide's order, once the profile gave it: kept for the screen.
  std::optional<std::array<VelmoraCapability, 3>> guideOrder_;
  bool dropTargetsShown_ = false;
  // The timeline's column while it is shown (managed, with a reference of ours), and the gap above its rows.
  Gtk::Box* timelineColumn_ = nullptr;
  Gtk::Widget* timelineTop_ = nullptr;
};

}  // namespace velmora::actions
