#pragma once

// ActionsScreen: the Activity tab's second view ("/actions"): the user's action items and events from calls,
// with a third view for calling jobs. Three views: the timeline (the feed grouped by call, with past events
// and completed actions folded away), the categories (a block per category, or four sections while a
// category or contact filter is on) and the jobs; a search replaces whichever is shown while it has a query.
// The header carries the view shortcut, the search, the filter (with its count) and the menu (the views,
// Select, Manage categories); in selection mode it turns into the selection bar (Move, Delete, Done).
//
// The lists are the shared notifiers (core/providers/actions_providers.h); every change goes through
// ActionItemOperations, which changes both lists at once and puts an item back exactly when its request
// fails. Items open in their sheet; completing an action leaves it in its open place, shown done, for 5 s.
// In selection mode rows are dragged onto a category header (GTK's drag and drop) to move them there, under
// an image of the row that tells how many items go; the list of headers scrolls by itself while the pointer
// is near the window's top or bottom. The row's context menu (right click, Menu, Shift+F10) and the bar's
// Move button do the same by keyboard.

#include <gdkmm/dragcontext.h>
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/action_response.h"
#include "clientcore/core/models/velmora_capability.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/actions/state/recurring_grouper.h"
#include "clientcore/features/actions/widgets/activity_list_anchor.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

enum class ActionsViewMode { chronological, jobs, categorized };

}  // namespace velmora::actions

namespace velmora::adaptive {
class MasterDetailLayout;
}

namespace velmora::actions {

class ActionsScreen : public Gtk::Box {
 public:
  ActionsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                engine::ProviderContainer& container);
  ~ActionsScreen() override;

  ActionsViewMode viewMode() const { return mode_; }
  bool selectMode() const { return selectMode_; }
  const std::vector<std::string>& selectedIds() const { return selected_; }
  // The same as the view shortcut, the menu's Select and a drop of `id` on the header of `category`.
  void selectView(ActionsViewMode mode);
  void enterSelectMode();
  void toggleSelected(const std::string& id);
  void dropOnCategory(const std::string& id, const std::string& category);

  // A row's drag: its start turns the category list into its drop targets until the drag ends, by a drop or
  // a cancel (followed on `drag` when given, since the row itself is gone by then). While it lasts the
  // pointer's height in the window sets the speed of the drop targets' own scroll near the window's edges.
  void dragStarted(const Glib::RefPtr<Gdk::DragContext>& drag);
  void dragEnded();
  void dragUpdate(double windowY);
  bool dragging() const { return dragging_; }
  bool autoScrolling() const { return autoScroll_.connected(); }
  // The list the dragged row stood in, while the drag lasts.
  GtkWidget* heldDuringDrag() const { return heldDuringDrag_; }

 private:
  widgets::ModalContext modal();
  void renderDetail();
  // The item a wide window selects by itself: none in the jobs view or after the user closed the pane.
  std::optional<ActionResponse> firstItem() const;
  void scheduleRender();
  void render();
  Gtk::Widget* header();
  Gtk::Widget* selectionBar();
  Gtk::Widget* body();
  Gtk::Widget* timeline();
  Gtk::Widget* categories();
  Gtk::Widget* jobs();
  Gtk::Widget* searchResults();
  Gtk::Widget* listState(const std::exception_ptr& error, bool empty, bool loading, bool loadedOnce);
  Gtk::Widget* emptyGuide();
  void groupedCards(Gtk::Box& into, const std::vector<TimelineEntry>& entries, bool showCategory,
                    std::optional<std::string> headerActor, bool showContact = true);
  Gtk::Widget* tile(const ActionResponse& item, bool showCategory, bool showContact);
  Gtk::Widget* seriesTile(const RecurringEventGroup& group, bool showContact);
  Gtk::Widget* callHeader(const ActionResponse& item);
  Gtk::Widget* foldedSection(const std::string& title, bool expanded, std::size_t count,
                             std::function<void()> toggle, Gtk::Widget* children, const std::string& id);
  Gtk::Widget* categoryHeader(const std::string& category);
  // The pointer over `widget` at (x, y) during a drag, as a height in the window.
  void dragMotion(Gtk::Widget& widget, int x, int y);
  void forgetDragContext();
  void releaseHeldList();
  void startAutoScroll();
  void stopAutoScroll();
  bool autoScrollTick();

  void loadMoreNearEnd();
  void showFilter();
  void onMenu(const std::string& id);
  void exitSelectMode();
  engine::Task<void> bulkDelete();
  engine::Task<void> pickCategoryAndMove(std::vector<std::string> ids);
  engine::Task<void> moveTo(std::vector<std::string> ids, std::string category);
  engine::Task<void> openItem(ActionResponse item);
  engine::Task<void> deleteItem(ActionResponse item, bool fromHeader);
  engine::Task<void> confirmAndDelete(ActionResponse item);
  engine::Task<void> toggleStatus(ActionResponse item);
  void finishCompletion(const std::string& id);
  void reportFailure(const std::exception_ptr& failure, const std::string& prefix);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  std::optional<std::array<VelmoraCapability, 3>> guideOrder_;  // the first-use guide's, once known
  engine::Ref ref_;
  ActionsViewMode mode_ = ActionsViewMode::chronological;
  bool selectMode_ = false;
  bool dragging_ = false;
  // The category list shows its drop targets (only they scroll by themselves during a drag).
  bool dropTargetsShown_ = false;
  double autoScrollSpeed_ = 0;
  sigc::connection autoScroll_;
  // The context of the drag under way and the screen's handlers on it.
  Glib::RefPtr<Gdk::DragContext> dragContext_;
  std::vector<gulong> dragHandlers_;
  // The list that held the dragged row, kept (unparented) from the drag's start to its end.
  GtkWidget* heldDuringDrag_ = nullptr;
  std::vector<std::string> selected_;
  std::optional<std::string> jobsStatus_;
  // Actions shown done in their open place while their completion runs, and its timers.
  std::map<std::string, sigc::connection> completing_;
  std::exception_ptr shownFeedError_, shownListsError_, shownSearchError_;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroll_;
  // Keeps the row under the reader in place while the shown list changes (not the search results).
  ActivityListAnchor listAnchor_{scroll_};
  // Wide windows: the selected item beside the list; closed by the user, nothing is selected for them until
  // they tap an item.
  adaptive::MasterDetailLayout* split_ = nullptr;
  std::string detailKey_;
  bool detailDismissed_ = false;
  engine::CoalescedIdle pendingRender_{[this] { render(); }};
  // Tiles kept from one render to the next, by item id: a tile whose item and look are what the next render
  // asks for moves into the new list instead of being built again, so a page that arrives builds only its
  // own tiles. Each holds a reference of ours; tiles that a render does not use again are destroyed after it.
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
  std::map<std::string, KeptTile> keptTiles_;
  // Counts the changes of the contacts cache: tiles show contact names.
  std::uint64_t contactsGeneration_ = 0;
  // Takes the kept tiles out of the list about to be destroyed; they wait, unparented, for the next render.
  void unparentKeptTiles();
  // Destroys the kept tiles that the render just done did not use.
  void dropUnusedTiles();
  void dropKeptTiles();
  Gtk::Widget* keptTile(const std::string& id, const TileLook& look);
  Gtk::Widget& keepTile(const std::string& id, TileLook look, Gtk::Widget& tile);
  engine::Subscription lateEdits_;
  engine::AliveToken alive_;
};

}  // namespace velmora::actions
