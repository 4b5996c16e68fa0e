#pragma once

// ActionRows: the item rows of the actions screen's lists and their runs in grouped cards. An item is an
// ActionItemTile (a call task, outside selection mode, its own JobTile); a recurring series is a series tile.
// Every choice on a row goes to the screen through ActionsListHooks.
//
// A run of rows in grouped cards is one section, built as the scrolled view comes near its rows
// (widgets::PageRows), so that a long list builds only the tiles the reader can reach. Sections are kept from
// one build to the next by their key: the next build moves a section into its new list and tells it what
// changed, so that the rows whose item and look stayed keep their tiles and a page that arrives builds only
// the tiles it shows. Single tiles (the search's hits) are kept by item id in the same way, and the headers
// of the timeline's runs by their run while they read the same: a page that arrives builds again only what
// it changed, not the header of every call above it. Before a build,
// beginBuild() takes the kept sections and tiles out of the list about to be destroyed, but leaves those of a
// column that stays (the timeline's, which a page only adds to) where they stand (during a drag it lets go of
// them instead: the dragged row stays in the list held until the drag ends); after it, endBuild() destroys
// what the build did not use again.

#include <gdkmm/dragcontext.h>
#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/actions/state/actions_view_mode.h"
#include "clientcore/features/actions/state/recurring_grouper.h"
#include "clientcore/features/actions/widgets/activity_list_anchor.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/root_navigator.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

// What the screen shows the lists with.
struct ActionsListLook {
  ActionsViewMode mode = ActionsViewMode::chronological;
  bool selectMode = false;
  std::vector<std::string> selected;
  bool dragging = false;
  // Actions shown done in their open place while their completion runs.
  std::set<std::string> completing;
  // The jobs view's status filter.
  std::optional<std::string> jobsStatus;
  // The window is wide: the item in the detail pane is marked on its row.
  bool wide = false;
  // Counts the changes of the contacts cache: tiles show contact names.
  std::uint64_t contactsGeneration = 0;

  bool isSelected(const std::string& id) const;
  bool isCompleting(const std::string& id) const { return completing.contains(id); }
};

// What the rows and lists hand to the screen.
struct ActionsListHooks {
  std::function<void(const ActionResponse& item)> open;
  // Deletes at once (a series asks its scope); `fromHeader` for a series' own row.
  std::function<void(const ActionResponse& item, bool fromHeader)> remove;
  // Asks first, then deletes.
  std::function<void(const ActionResponse& item)> confirmAndDelete;
  std::function<void(const ActionResponse& item)> toggleStatus;
  std::function<void(const std::string& id)> toggleSelected;
  // The category picker for the selection with `id`.
  std::function<void(const std::string& id)> moveToCategory;
  std::function<void(const Glib::RefPtr<Gdk::DragContext>& drag)> dragStarted;
  std::function<void()> dragEnded;
  // The pointer over `widget` at (x, y) during a drag.
  std::function<void(Gtk::Widget& widget, int x, int y)> dragMotion;
  // The item `id` dropped on the header of `category`.
  std::function<void(const std::string& id, const std::string& category)> dropOnCategory;
  std::function<void(const std::string& callSid)> openConversation;
  // A row of the first-use guide.
  std::function<void(VelmoraCapability capability)> startWorkflow;
  // The lists' and the search's retry after a failure.
  std::function<void()> retryLists;
  std::function<void()> retrySearch;
};

class ActionRows {
 public:
  ActionRows(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
             engine::Ref& ref, ActivityListAnchor& anchor, engine::RootNavigator& navigator,
             const ActionsListHooks& hooks);
  ~ActionRows();
  ActionRows(const ActionRows&) = delete;
  ActionRows& operator=(const ActionRows&) = delete;

  // `stays`: a column the build puts its rows into again, whose kept rows stay in it.
  void beginBuild(bool dragging, Gtk::Container* stays = nullptr);
  void endBuild();
  // Lets go of every kept section and tile, destroying those that no list holds.
  void dropKeptTiles();

  // The row of `item`: kept from the last build when its look is the same.
  Gtk::Widget* tile(const ActionsListLook& look, const ActionResponse& item, bool showCategory,
                    bool showContact);
  Gtk::Widget* seriesTile(const RecurringEventGroup& group, bool showContact);
  // The header of the timeline's run `key`, whose first item is `first`.
  Gtk::Widget* callHeader(const std::string& key, const ActionResponse& first);
  // `entries` as rows in grouped cards (a job ends its card), into `into`: the section `key` (one key per
  // section of a build; a key "run:<call>:" names a run of the timeline, by its first row). Beneath a call's
  // header whose actor is `headerActor`, rows of that same actor leave their contact out.
  void groupedCards(Gtk::Box& into, const std::string& key, const ActionsListLook& look,
                    const std::vector<TimelineEntry>& entries, bool showCategory,
                    std::optional<std::string> headerActor, bool showContact = true);
  // The same section for the caller to place, with `gap` between its cards; a kept one may stand where the
  // caller put it last.
  Gtk::Widget* section(const std::string& key, const ActionsListLook& look,
                       const std::vector<TimelineEntry>& entries, bool showCategory,
                       std::optional<std::string> headerActor, int gap, bool showContact = true);

 private:
  struct TileLook {
    ActionResponse item;
    bool selectMode = false;
    bool selected = false;
    bool dragging = false;
    std::size_t selectedCount = 0;
    bool showCategory = false;
    bool showContact = false;
    bool showCompleted = false;
    bool isActive = false;
    std::uint64_t contactsGeneration = 0;
    bool operator==(const TileLook&) const = default;
  };
  struct KeptTile {
    TileLook look;
    GtkWidget* widget = nullptr;
    bool used = false;
  };
  // A run's header and what it reads (its call, its actor and its time as shown).
  struct KeptHeader {
    std::string reads;
    GtkWidget* widget = nullptr;
    bool used = false;
  };
  // One row of a section: an item with its tile's look, or a series; its place in its card, and whether a
  // gap (the section's) stands above it, between two cards.
  struct CardRow {
    TileLook look;
    std::optional<RecurringEventGroup> series;
    bool seriesExpanded = false;
    widgets::GroupedPlace place = widgets::GroupedPlace::only;
    bool gapAbove = false;
    bool operator==(const CardRow&) const = default;
  };
  struct Section {
    widgets::PageRows* rows = nullptr;  // managed, with a reference of ours
    std::vector<CardRow> shown;
    int gap = 0;
    bool used = false;
  };

  // `shown`: the item the detail pane shows (read once for all the rows of a section).
  TileLook lookOf(const ActionsListLook& look, const ActionResponse& item, bool showCategory,
                  bool showContact, const std::optional<ActionResponse>& shown) const;
  std::vector<CardRow> cardRows(const ActionsListLook& look, const std::vector<TimelineEntry>& entries,
                                bool showCategory, const std::optional<std::string>& headerActor,
                                bool showContact) const;
  // The section's row `index` on its card.
  Gtk::Widget* cardRow(const Section& section, std::size_t index);
  // A new tile for `look`'s item.
  Gtk::Widget* newTile(const TileLook& look);
  Gtk::Widget* jobTile(const ActionResponse& item);
  Gtk::Widget* itemTile(const ActionResponse& item, const TileLook& look);
  void dropSections(bool unusedOnly);
  static std::string rowKey(const CardRow& row);
  // The name of the kept section for `rows` under `key`.
  std::string sectionKey(const std::string& key, const std::vector<CardRow>& rows);
  Gtk::Widget* keptTile(const std::string& id, const TileLook& look);
  Gtk::Widget& keepTile(const std::string& id, TileLook look, Gtk::Widget& tile);
  // Takes the kept tiles out of the list about to be destroyed; they wait, unparented, for the next build.
  void unparentKeptTiles();
  // Destroys the kept tiles that the build just done did not use.
  void dropUnusedTiles();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref& ref_;
  ActivityListAnchor& anchor_;
  engine::RootNavigator& navigator_;
  const ActionsListHooks& hooks_;
  std::map<std::string, KeptTile> keptTiles_;
  std::map<std::string, KeptHeader> keptHeaders_;
  // A section's rows build from it while it is kept (their builder holds it weakly).
  std::map<std::string, std::shared_ptr<Section>> sections_;
  // The column that stays through the build under way: its kept headers are used again where they stand.
  Gtk::Container* stays_ = nullptr;
};

}  // namespace velmora::actions
