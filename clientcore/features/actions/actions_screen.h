#pragma once

// ActionsScreen: the Activity tab's second view ("/actions"): the user's action items and events from calls,
// with a third view for calling jobs. Three views: the timeline (the feed grouped by call, with past events
// and completed actions folded away), the categories (a block per category, or four sections while a
// category or contact filter is on) and the jobs; a search replaces whichever is shown while it has a query.
// The header carries the view shortcut, the search, the filter (with its count) and the menu (the views,
// Select, Manage categories); in selection mode it turns into the selection bar (Move, Delete, Done).
//
// The lists are the shared notifiers (core/providers/actions_providers.h); every change goes through
// ActionItemsNotifier, which changes both lists at once and puts an item back exactly when its request
// fails. Items open in their sheet; completing an action leaves it in its open place, shown done, for 5 s.
// In selection mode rows are dragged onto a category header (GTK's drag and drop) to move them there, under
// an image of the row that tells how many items go; the list of headers scrolls by itself while the pointer
// is near the window's top or bottom. The row's context menu (right click, Menu, Shift+F10) and the bar's
// Move button do the same by keyboard.

#include <gdkmm/dragcontext.h>
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/actions/state/actions_view_mode.h"
#include "clientcore/features/actions/widgets/action_rows.h"
#include "clientcore/features/actions/widgets/actions_list_views.h"
#include "clientcore/features/actions/widgets/activity_list_anchor.h"
#include "clientcore/features/actions/widgets/row_drag_session.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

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
  bool autoScrolling() const { return drag_.scrolling(); }
  // The list the dragged row stood in, while the drag lasts.
  GtkWidget* heldDuringDrag() const { return drag_.held(); }

 private:
  void followDragsOverScreen();
  void watchLists();
  widgets::ModalContext modal();
  void renderDetail();
  // The item a wide window selects by itself: none in the jobs view or after the user closed the pane.
  std::optional<ActionResponse> firstItem() const;
  void scheduleRender();
  void render();
  void tellFailures();
  Gtk::Widget* header();
  ActionsListLook look() const;
  ActionsListHooks listHooks();
  void startWorkflow(VelmoraCapability capability);
  void refreshLists();
  // The pointer over `widget` at (x, y) during a drag, as a height in the window.
  void dragMotion(Gtk::Widget& widget, int x, int y);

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
  engine::Ref ref_;
  // What the rows and lists hand back; made before them and kept until they are gone.
  ActionsListHooks hooks_;
  ActionsViewMode mode_ = ActionsViewMode::chronological;
  bool selectMode_ = false;
  bool dragging_ = false;
  std::vector<std::string> selected_;
  std::optional<std::string> jobsStatus_;
  // Actions shown done in their open place while their completion runs, and its timers.
  std::map<std::string, sigc::connection> completing_;
  std::exception_ptr shownFeedError_, shownListsError_, shownSearchError_;
  // What the timeline shows of the feed: a state that changes none of it (a page being asked for over the
  // rows shown) renders nothing, where a render would build the whole list again.
  struct FeedShown {
    std::vector<ActionResponse> items;
    bool hasMore = true;
    std::exception_ptr error;
    bool loadedOnce = false;
    bool loadingEmpty = false;
    bool operator==(const FeedShown&) const = default;
  };
  std::optional<FeedShown> feedShown_;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroll_;
  // Keeps the row under the reader in place while the shown list changes (not the search results).
  ActivityListAnchor listAnchor_{scroll_};
  // Only the drop targets scroll by themselves during a drag.
  RowDragSession drag_{*this, scroll_, [this] { dragEnded(); },
                       [this] { return dragging_ && lists_->dropTargetsShown(); }};
  // Wide windows: the selected item beside the list; closed by the user, nothing is selected for them until
  // they tap an item.
  adaptive::MasterDetailLayout* split_ = nullptr;
  std::string detailKey_;
  bool detailDismissed_ = false;
  engine::CoalescedIdle pendingRender_{[this] { render(); }};
  // Counts the changes of the contacts cache: tiles show contact names.
  std::uint64_t contactsGeneration_ = 0;
  std::unique_ptr<ActionRows> rows_;
  std::unique_ptr<ActionsListViews> lists_;
  engine::Subscription lateEdits_;
  engine::AliveToken alive_;
};

}  // namespace velmora::actions
