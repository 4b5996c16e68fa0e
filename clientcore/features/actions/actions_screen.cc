/*
 * Shows action items, events and jobs in one of three views and runs what the user does with them:
 * open, complete, delete, move, filter and select. Changes of the watched providers and of the
 * screen's own state lead to render(), many of them through scheduleRender(), and render() has the
 * list built from the snapshot that look() takes. Rows and lists call back through the hooks of
 * listHooks(), which start the longer operations as coroutines spawned with alive_. Those
 * operations send item changes to the notifier of actionItemsProvider, settle the request and tell
 * a failure as a notification. The selection, the drag and the completion timers are the screen's
 * own state.
 */
#include "clientcore/features/actions/actions_screen.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/viewport.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <set>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/item_detail_pane.h"
#include "clientcore/core/views/recurrence_scope_dialogs.h"
#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/actions/actions_hooks.h"
#include "clientcore/features/actions/state/action_items_notifier.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/drag_rules.h"
#include "clientcore/features/actions/state/expansion_state_notifier.h"
#include "clientcore/features/actions/state/selected_action.h"
#include "clientcore/features/actions/state/workflow_starters.h"
#include "clientcore/features/actions/widgets/action_item_sheet.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/actions_header.h"
#include "clientcore/features/actions/widgets/actions_sheets.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::actions {

namespace {

constexpr std::string_view kLog = "ActionsScreen";
// How long a completed action keeps its open place before finishCompletion() runs, in
// milliseconds.
constexpr int kCompletionMs = 5000;

}  // namespace

// Builds the fixed frame once: the header slot above, the scrolled list inside the split below.
// render() later changes only what stands in the slot and in the scroll, so split_ and its detail
// pane outlive every list.
ActionsScreen::ActionsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(context),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "actions.screen");
  // The order matters: rows_ and lists_ are both given hooks_, and lists_ also takes *rows_, so
  // each has to exist before the next is made.
  hooks_ = listHooks();
  rows_ = std::make_unique<ActionRows>(texts_, container_, ref_, listAnchor_,
                                       context_.router().rootNavigator(), hooks_);
  lists_ = std::make_unique<ActionsListViews>(texts_, container_, ref_, *rows_, hooks_);
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  widgets::setAutomationId(scroll_, "actions.list");
  // A managed widget belongs to the box it is packed into, so split_ stays a plain pointer and is
  // not deleted here.
  split_ = Gtk::make_managed<adaptive::MasterDetailLayout>(
      scroll_, texts_->masterDetailLayoutSelectAnItemToViewDetails(), texts_->commonClose());
  pack_start(*split_, Gtk::PACK_EXPAND_WIDGET);
  // The first item is selected after the frame that found the pane empty, when nothing was chosen meanwhile.
  split_->setOnDetailMissing([this] {
    if (ref_.read(selectedActionProvider)) return;
    if (std::optional<ActionResponse> first = firstItem())
      container_.read(selectedActionProvider.notifier()).set(std::move(first));
  });
  followDragsOverScreen();
  // The next page is asked for when less than 200 px of the list remain below the view.
  scroll_.get_vadjustment()->signal_value_changed().connect([this] { loadMoreNearEnd(); });
  watchLists();
  // A sheet closed before its save was refused leaves the refusal to be told here, beneath it.
  lateEdits_ = container_.listen(actionsFeedProvider, [this](const std::optional<ActionsFeedState>& before,
                                                             const ActionsFeedState& now) {
    // Only a rise of the counter is told: 2 to 3 shows a notification, while 3 to 3 or a first
    // value without a `before` shows none.
    if (!before || now.lateEditFailures <= before->lateEditFailures) return;
    widgets::showApiErrorNotification(*this, *texts_, now.lateEditFailure,
                                      {.prefix = texts_->actionItemSaveFailed()});
  });
  // The names and contacts of the filters load again whenever the screen is opened.
  container_.invalidate(categoriesProvider);
  container_.invalidate(actionsEventsActorsProvider);
  // The first render runs directly, so the screen has its header and list before it is shown; it
  // also cancels a render that the watches above may have asked for.
  render();
  show_all();
}

// A dragged row reports the pointer wherever it is over the screen, not only over a drop target; only the
// headers take the drop. Drags of anything else pass on to whatever takes them further out.
void ActionsScreen::followDragsOverScreen() {
  // With no default behaviours GTK neither highlights this widget nor answers a motion or a drop
  // for it: the two handlers below decide both.
  drag_dest_set({Gtk::TargetEntry(kActionItemDragTarget, Gtk::TARGET_SAME_APP)}, Gtk::DestDefaults(0),
                Gdk::ACTION_MOVE);
  signal_drag_motion().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& drag, int x, int y, guint time) {
        if (drag_dest_find_target(drag).empty()) return false;
        dragMotion(*this, x, y);
        // Action 0 tells the source that nothing can be dropped here, while returning true still
        // claims the motion for this widget.
        drag->drag_status(Gdk::DragAction(0), time);
        return true;
      },
      false);
  signal_drag_drop().connect([](const Glib::RefPtr<Gdk::DragContext>&, int, int, guint) { return false; },
                             false);
}

// Every list the screen shows, and what its rows show, renders it again.
void ActionsScreen::watchLists() {
  GtkWidget* self = GTK_WIDGET(gobj());
  engine::watchWidget(ref_, actionsFeedProvider, self, [this](const ActionsFeedState& feed) {
    FeedShown shown{.items = feed.items,
                    .hasMore = feed.hasMore,
                    .error = feed.error,
                    .loadedOnce = feed.loadedOnce,
                    .loadingEmpty = feed.isLoading && feed.items.empty()};
    // feedShown_ is empty until the first state arrives, so that one differs from it and renders.
    // Later, asking for another page over existing rows leaves loadingEmpty false and the other
    // members equal, so nothing is built again.
    if (feedShown_ == shown) return;
    feedShown_ = std::move(shown);
    scheduleRender();
  });
  engine::watchWidget(ref_, categorizedActionsProvider, self,
                      [this](const CategorizedActionsState&) { scheduleRender(); });
  engine::watchWidget(ref_, actionsSearchProvider, self,
                      [this](const ActionsSearchState&) { scheduleRender(); });
  engine::watchWidget(ref_, selectedActionProvider, self, [this](const std::optional<ActionResponse>&) {
    // The pane follows the selection at once; the list can wait for the pending render.
    renderDetail();
    scheduleRender();
  });
  // Names of saved contacts appear once the contacts cache has them.
  engine::watchWidget(ref_, contactsCacheProvider, self, [this](const ContactsCacheState&) {
    // The items themselves do not change when a contact name arrives. The raised number travels
    // through look() and tells the list views that names may differ.
    ++contactsGeneration_;
    scheduleRender();
  });
  // The first-use guide waits for the profile's preferences to order its rows.
  engine::watchWidget(ref_, profileProvider, self, [this](const engine::AsyncValue<BasicProfile>&) {
    if (!lists_->knowsGuideOrder()) scheduleRender();
  });
  engine::watchWidget(ref_, expansionStateProvider, self,
                      [this](const ExpansionState&) { scheduleRender(); });
  engine::watchWidget(ref_, actionsFilterProvider, self, [this](const ActionsFilter& filter) {
    ActionsFeedNotifier& feed = container_.read(actionsFeedProvider.notifier());
    // Each notifier keeps a filter of its own. Comparing first means that one which already has
    // this filter is not asked to apply it again.
    if (!(feed.filter() == filter)) engine::spawn(feed.setFilter(filter), alive_, "ActionsFeed.setFilter");
    CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
    if (!(lists.filter() == filter))
      engine::spawn(lists.setFilter(filter), alive_, "CategorizedActions.setFilter");
    scheduleRender();
  });
}

// The timers' slots hold `this`, so they are disconnected before the screen goes, and the
// clearCompleting() calls they would have made are made here. finishCompletion() cannot stand in
// for that: it erases from completing_, which this loop is walking, and asks for a render.
ActionsScreen::~ActionsScreen() {
  rows_->dropKeptTiles();
  drag_.close();
  for (auto& [id, timer] : completing_) {
    timer.disconnect();
    container_.read(actionsFeedProvider.notifier()).clearCompleting(id);
    container_.read(categorizedActionsProvider.notifier()).clearCompleting(id);
  }
}

widgets::ModalContext ActionsScreen::modal() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

void ActionsScreen::renderDetail() {
  widgets::showItemDetail(*split_, detailKey_, modal(), container_, selectedActionProvider, [this] {
    // Set before the selection is cleared: firstItem() then answers nothing, and the pane the user
    // has just closed is not filled again with the first item.
    detailDismissed_ = true;
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
  });
}

// Looks in the list of the view being shown and passes over jobs, which have no place in the pane:
// of a job, an event and an action, in that order, the event is returned. An empty list, or one of
// jobs alone, gives nothing.
std::optional<ActionResponse> ActionsScreen::firstItem() const {
  if (mode_ == ActionsViewMode::jobs || detailDismissed_) return std::nullopt;
  const std::vector<ActionResponse>& items =
      mode_ == ActionsViewMode::categorized
          ? container_.read(categorizedActionsProvider.notifier()).state().allItems
          : container_.read(actionsFeedProvider.notifier()).state().items;
  for (const ActionResponse& item : items) {
    if (!item.isJob()) return item;
  }
  return std::nullopt;
}

// Row callbacks such as toggleSelected() and dragStarted() use this rather than render(), which
// may destroy the list that the calling row stands in.
void ActionsScreen::scheduleRender() { pendingRender_.request(); }

void ActionsScreen::render() {
  // This render covers whatever a pending one was asked for, so the pending one is dropped instead
  // of building the list a second time.
  pendingRender_.cancel();
  // Remembered because exchanging the list can move the adjustment. Setting it again further down
  // clamps it to the new range, so a shorter list ends up at its own end.
  const double offset = scroll_.get_vadjustment()->get_value();
  widgets::clear(headerSlot_);
  headerSlot_.pack_start(*header(), Gtk::PACK_SHRINK);
  headerSlot_.show_all();
  // Called while the old list still stands in the scroll. The jobs view and search results are
  // left out.
  if (mode_ != ActionsViewMode::jobs && !ref_.read(actionsSearchProvider).hasFilters()) listAnchor_.hold();
  const ActionsListLook shown = look();
  // Every beginBuild() here is matched by an endBuild(), on the early return as well as at the
  // end; a new way out of this method needs one too.
  rows_->beginBuild(dragging_, lists_->keptColumn(shown));
  // GTK puts a Viewport around a child that cannot scroll by itself, so the old list is normally
  // the viewport's child. On the first render the scroll is empty, and both `viewport` and `old`
  // are null.
  auto* viewport = dynamic_cast<Gtk::Viewport*>(scroll_.get_child());
  Gtk::Widget* old = viewport ? viewport->get_child() : scroll_.get_child();
  Gtk::Widget* list = lists_->build(shown);
  // The timeline's column, added to where it stands: the rows shown stay as they are.
  if (old && list->get_parent()) {
    // A list that already has a parent stands inside the old content. Destroying `old`, as below,
    // would destroy this list with it, so this path packs and destroys nothing.
    scroll_.get_vadjustment()->set_value(offset);
    rows_->endBuild();
    tellFailures();
    return;
  }
  // The new list goes into the viewport the old one leaves, so that the scroll position stands while the new
  // list is laid out: its rows are built where the reader is. The list that holds the dragged row stays
  // alive, out of sight and with its viewport, until the drag ends.
  if (old) {
    // When the drag session holds the old list, that list keeps its viewport. `viewport` is
    // cleared so that scroll_.add() below gets a new one.
    if (dragging_ && drag_.hold()) {
      viewport = nullptr;
    } else {
      // A viewport takes one child, so the old content has to leave it before the new box is
      // added.
      gtk_widget_destroy(old->gobj());
    }
  }
  auto* padded = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  padded->set_margin_start(16);
  padded->set_margin_end(16);
  // The quick-actions button floats over this tab: the last row stays clear of it and of a compact bar.
  widgets::keepClearOfBottomBar(*padded, 96, true);
  padded->pack_start(*list, Gtk::PACK_SHRINK);
  if (viewport) {
    viewport->add(*padded);
  } else {
    scroll_.add(*padded);
  }
  scroll_.show_all();
  scroll_.get_vadjustment()->set_value(offset);
  rows_->endBuild();
  tellFailures();
}

void ActionsScreen::tellFailures() {
  // A failure while rows are shown is told once; the list itself shows a failure without rows.
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  // Errors are compared as exception pointers, that is, by the exception object. The same failure
  // is told once however often the screen renders, while a new failure with the same text is told
  // again.
  if (feed.error && feed.error != shownFeedError_ && !feed.items.empty())
    widgets::showApiErrorNotification(*this, *texts_, feed.error);
  // Noted even when nothing was told: a failure first met without rows is not told later when rows
  // appear. A state without an error resets it to null.
  shownFeedError_ = feed.error;
  const CategorizedActionsState& lists = ref_.read(categorizedActionsProvider);
  if (lists.error && lists.error != shownListsError_ && !lists.isEmpty())
    widgets::showApiErrorNotification(*this, *texts_, lists.error);
  shownListsError_ = lists.error;
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  if (search.error && search.error != shownSearchError_ && !search.results.empty())
    widgets::showApiErrorNotification(*this, *texts_, search.error);
  shownSearchError_ = search.error;
}

Gtk::Widget* ActionsScreen::header() {
  if (selectMode_)
    return makeSelectionBar(
        *texts_, selected_.size(),
        SelectionBarHooks{
            .onMove = [this] { engine::spawn(pickCategoryAndMove(selected_), alive_, "move picker"); },
            .onDelete = [this] { engine::spawn(bulkDelete(), alive_, "bulk delete"); },
            .onDone = [this] { exitSelectMode(); }});
  // Jobs are filtered by a status of their own, which counts as 1 when set and 0 otherwise; the
  // other views take the count of the shared filter.
  const int filterCount =
      mode_ == ActionsViewMode::jobs ? (jobsStatus_ ? 1 : 0) : ref_.read(actionsFilterProvider).count();
  return makeActionsHeader(
      texts_, container_, ref_, mode_, filterCount,
      ActionsHeaderHooks{.onShortcut = [this](ActionsViewMode next) { selectView(next); },
                         .onFilter = [this] { showFilter(); },
                         .onMenuSelected = [this](const std::string& id) { onMenu(id); }});
}

// Copies everything the list views need to know of the screen's state, so that one build works
// from one consistent picture.
ActionsListLook ActionsScreen::look() const {
  ActionsListLook look{.mode = mode_,
                       .selectMode = selectMode_,
                       .selected = selected_,
                       .dragging = dragging_,
                       .jobsStatus = jobsStatus_,
                       .wide = adaptive::isExpandedOrLarger(*this),
                       .contactsGeneration = contactsGeneration_};
  // Only the ids are handed on; the timers stay with the screen.
  for (const auto& [id, timer] : completing_) look.completing.insert(id);
  return look;
}

// The hooks receive items by reference, but the coroutines take them by value. An item therefore
// lasts through every wait, even when a render destroys the row that handed it in.
ActionsListHooks ActionsScreen::listHooks() {
  return ActionsListHooks{
      .open = [this](const ActionResponse& item) { engine::spawn(openItem(item), alive_, "open item"); },
      .remove = [this](
                    const ActionResponse& item,
                    bool fromHeader) { engine::spawn(deleteItem(item, fromHeader), alive_, "delete item"); },
      .confirmAndDelete =
          [this](const ActionResponse& item) {
            engine::spawn(confirmAndDelete(item), alive_, "delete item");
          },
      .toggleStatus =
          [this](const ActionResponse& item) { engine::spawn(toggleStatus(item), alive_, "status toggle"); },
      .toggleSelected = [this](const std::string& id) { toggleSelected(id); },
      .moveToCategory =
          [this](const std::string& id) {
            // A row outside the selection moves together with it: with a and b selected, c gives
            // a, b and c, while a gives just a and b.
            std::vector<std::string> ids = selected_;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            engine::spawn(pickCategoryAndMove(ids), alive_, "move picker");
          },
      .dragStarted = [this](const Glib::RefPtr<Gdk::DragContext>& drag) { dragStarted(drag); },
      .dragEnded = [this] { dragEnded(); },
      .dragMotion = [this](Gtk::Widget& widget, int x, int y) { dragMotion(widget, x, y); },
      // The drop's own handler returns first.
      .dropOnCategory =
          [this](const std::string& id, const std::string& category) {
            // The slot copies both strings, since the references end with the drop handler, and
            // track_obj() empties it if the screen is destroyed before the idle runs.
            Glib::signal_idle().connect_once(
                sigc::track_obj([this, id, category] { dropOnCategory(id, category); }, *this));
          },
      .openConversation =
          [this](const std::string& callSid) {
            // An id that isToolItemId() refuses opens nothing; openItem() treats the ids of jobs
            // the same way.
            if (isToolItemId(callSid)) context_.router().push(routes::conversation(callSid));
          },
      .startWorkflow = [this](VelmoraCapability capability) { startWorkflow(capability); },
      .retryLists = [this] { refreshLists(); },
      .retrySearch =
          [this] {
            ActionsSearchNotifier& search = container_.read(actionsSearchProvider.notifier());
            engine::spawn(search.search(), alive_, "ActionsSearch.search");
          },
  };
}

// The assistant and the recorder are started by functions from a provider, and any other
// capability opens the page of templates.
void ActionsScreen::startWorkflow(VelmoraCapability capability) {
  if (capability == VelmoraCapability::aiAssistant) {
    const WorkflowStarters starters = container_.read(workflowStartersProvider);
    // The starter may be unset, and calling an empty std::function would throw, so a warning is
    // logged and nothing starts. The recorder below is handled alike.
    if (!starters.callInternalAI) return devWarn("Actions: no AI call to start", "ActionsScreen");
    engine::spawn(starters.callInternalAI(), alive_, "guide AI call");
  } else if (capability == VelmoraCapability::meetingRecorder) {
    const WorkflowStarters starters = container_.read(workflowStartersProvider);
    if (!starters.startMeetingRecorder)
      return devWarn("Actions: no meeting recorder to start", "ActionsScreen");
    engine::spawn(starters.startMeetingRecorder(context_.router(), *this), alive_, "guide recorder");
  } else {
    context_.router().push(routes::inboundAgentTemplates.str());
  }
}

// Both lists are loaded whichever view is shown, since an item can appear in the timeline as well
// as under its category. Neither load waits for the other.
void ActionsScreen::refreshLists() {
  ActionsFeedNotifier& feed = container_.read(actionsFeedProvider.notifier());
  engine::spawn(feed.refresh(), alive_, "ActionsFeed.refresh");
  CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
  engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
}

void ActionsScreen::loadMoreNearEnd() {
  const Glib::RefPtr<Gtk::Adjustment> view = scroll_.get_vadjustment();
  // Measures what is left below the view: with an upper of 3000 and a page of 700, a value of 2100
  // leaves 200 and asks for nothing, while 2101 leaves 199 and asks for the next page.
  if (view->get_upper() - (view->get_value() + view->get_page_size()) >= 200) return;
  // Search comes first because its results replace whichever view is on. The last branch serves
  // both the timeline and the jobs, which page through the feed.
  if (ref_.read(actionsSearchProvider).hasFilters()) {
    ActionsSearchNotifier& search = container_.read(actionsSearchProvider.notifier());
    engine::spawn(search.loadMore(), alive_, "ActionsSearch.loadMore");
  } else if (mode_ == ActionsViewMode::categorized) {
    CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
    engine::spawn(lists.loadMore(), alive_, "CategorizedActions.loadMore");
  } else {
    container_.read(actionsFeedProvider.notifier()).loadMore();
  }
}

void ActionsScreen::selectView(ActionsViewMode mode) {
  // Without this the search results would go on covering the view just chosen.
  container_.read(actionsSearchProvider.notifier()).clearSearch();
  mode_ = mode;
  if (mode == ActionsViewMode::categorized) {
    // The categories load again at each switch to them; the other views show what the feed already
    // holds.
    CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
    engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
  }
  render();
}

void ActionsScreen::enterSelectMode() {
  selectMode_ = true;
  // Selecting works on the category list, whose headers are the drop targets, so the view changes
  // whatever was shown before. The category names are loaded again for the picker as well.
  mode_ = ActionsViewMode::categorized;
  container_.invalidate(categoriesProvider);
  CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
  engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
  render();
}

void ActionsScreen::onMenu(const std::string& id) {
  if (id == "select") return enterSelectMode();
  if (id == "categories") {
    context_.router().push(routes::actionsEditCategories);
    return;
  }
  // What remains are the ids of the views; an id that matches none of them does nothing.
  for (ActionsViewMode mode :
       {ActionsViewMode::chronological, ActionsViewMode::categorized, ActionsViewMode::jobs}) {
    if (id == modeId(mode)) return selectView(mode);
  }
}

// Adds the id or takes it out, so selected_ holds no id twice and keeps the order in which the
// rows were picked.
void ActionsScreen::toggleSelected(const std::string& id) {
  const auto found = std::find(selected_.begin(), selected_.end(), id);
  if (found == selected_.end()) {
    selected_.push_back(id);
  } else {
    selected_.erase(found);
  }
  scheduleRender();
}

void ActionsScreen::exitSelectMode() {
  selectMode_ = false;
  // Ends the drop targets too; a dragEnded() that comes afterwards finds nothing left to render.
  dragging_ = false;
  selected_.clear();
  render();
}

void ActionsScreen::showFilter() {
  if (mode_ == ActionsViewMode::jobs) {
    // The lambda captures nothing and is given the screen as a parameter. Parameters are kept in
    // the coroutine's frame, whereas captures would sit in the temporary lambda, which is gone
    // once this statement ends, while the sheet is still open.
    engine::spawn(
        [](ActionsScreen* self) -> engine::Task<void> {
          engine::Task<std::optional<std::string>> sheet =
              showJobsFilterSheet(self->modal(), self->jobsStatus_);
          const std::optional<std::string> status = co_await std::move(sheet);
          // No value means that the sheet was closed without a choice, and the filter stays. An
          // empty string is a choice: it takes the filter away, and any other string becomes the
          // new status.
          if (!status) co_return;
          self->jobsStatus_ = status->empty() ? std::nullopt : status;
          self->render();
        }(this),
        alive_, "jobs filter");
    return;
  }
  engine::spawn(
      [](ActionsScreen* self) -> engine::Task<void> {
        engine::Task<std::optional<ActionsFilter>> sheet =
            showActionsFilterSheet(self->modal(), self->ref_, self->ref_.read(actionsFilterProvider));
        const std::optional<ActionsFilter> filter = co_await std::move(sheet);
        // Nothing renders here: the watch on actionsFilterProvider hands the filter to both lists
        // and schedules the render.
        if (filter) self->container_.read(actionsFilterProvider.notifier()).set(*filter);
      }(this),
      alive_, "filter sheet");
}

void ActionsScreen::reportFailure(const std::exception_ptr& failure, const std::string& prefix) {
  widgets::showApiErrorNotification(*this, *texts_, failure, {.prefix = prefix});
}

engine::Task<void> ActionsScreen::bulkDelete() {
  const AppLocalizations& t = *texts_;
  if (selected_.empty()) co_return;
  const std::int64_t n = static_cast<std::int64_t>(selected_.size());
  engine::Task<bool> asking =
      widgets::showAppConfirmDialog(modal(), {.title = t.actionsScreenBulkDeleteTitle(n),
                                              .message = t.actionsScreenBulkDeleteMessage(),
                                              .confirmLabel = t.actionsBulkDeleteConfirm(n),
                                              .destructive = true});
  if (!co_await std::move(asking)) co_return;
  // A copy, so that the request and the check of the pane below speak of the same items even if
  // selected_ changes while the request runs.
  const std::vector<std::string> ids = selected_;
  engine::Task<void> request = container_.read(actionItemsProvider.notifier()).bulkDelete(ids);
  const engine::JobOutcome<void> deleted = co_await engine::settle(std::move(request));
  // After a failure the selection and the selection mode stay as they were, so the user can try
  // again without picking the rows anew.
  if (deleted.failed()) {
    reportFailure(deleted.error(), t.actionsBulkDeleteFailed(n));
    co_return;
  }
  // The pane must not go on showing a deleted item. detailDismissed_ is left alone, as the user
  // did not close the pane, so the first remaining item may take its place.
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  if (shown && std::find(ids.begin(), ids.end(), shown->id) != ids.end())
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
  selected_.clear();
  selectMode_ = false;
  render();
  widgets::AppNotificationOverlay::show(*this, t.dashboardActionsscreenDeletedItems(n), false, true);
}

// `ids` is taken by value because the selection can change while the picker is open.
engine::Task<void> ActionsScreen::pickCategoryAndMove(std::vector<std::string> ids) {
  const AppLocalizations& t = *texts_;
  if (ids.empty()) co_return;
  const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
  // Categories that are still loading or failed to load count as none, and the user is told that
  // none are available.
  const std::vector<std::string> names =
      known.valueOrNull() ? *known.valueOrNull() : std::vector<std::string>{};
  if (names.empty()) {
    widgets::AppNotificationOverlay::show(*this, t.dashboardActionsscreenNoCategoriesAvailable());
    co_return;
  }
  // The picker is given a current category only when the items found share one: two items in A
  // give A, one in A and one in B give nothing. Ids that are not among the loaded items do not
  // count.
  std::set<std::string> current;
  const std::vector<ActionResponse> loaded = container_.read(actionItemsProvider.notifier()).loadedItems();
  for (const std::string& id : ids) {
    const auto found =
        std::find_if(loaded.begin(), loaded.end(), [&](const ActionResponse& i) { return i.id == id; });
    if (found != loaded.end()) current.insert(categoryOf(*found));
  }
  engine::Task<std::optional<std::string>> picking = showCategoryPicker(
      modal(), t.dashboardActionsscreenMoveItemsToTitle(static_cast<std::int64_t>(ids.size())), names,
      current.size() == 1 ? std::optional<std::string>(*current.begin()) : std::nullopt);
  const std::optional<std::string> category = co_await std::move(picking);
  if (!category) co_return;
  engine::Task<void> moving = moveTo(ids, *category);
  co_await std::move(moving);
}

engine::Task<void> ActionsScreen::moveTo(std::vector<std::string> ids, std::string category) {
  const AppLocalizations& t = *texts_;
  const std::int64_t n = static_cast<std::int64_t>(ids.size());
  engine::Task<void> request = container_.read(actionItemsProvider.notifier()).moveToCategory(ids, category);
  const engine::JobOutcome<void> moved = co_await engine::settle(std::move(request));
  dragging_ = false;
  if (moved.failed()) {
    render();
    reportFailure(moved.error(), t.actionsMoveFailed(n));
    co_return;
  }
  // Only the selection is emptied. Selection mode stays on, so more rows can be picked and moved;
  // after a failure the selection is kept as well.
  selected_.clear();
  render();
  widgets::AppNotificationOverlay::show(
      *this, t.dashboardActionsscreenMovedItemsToCategory(n, categoryDisplayName(category, t)), false, true);
}

void ActionsScreen::dragStarted(const Glib::RefPtr<Gdk::DragContext>& drag) {
  drag_.follow(drag);
  dragging_ = true;
  // The list turns into drop targets only after the drag's start handler has returned, because
  // that handler belongs to a row of the list being replaced.
  scheduleRender();
}

void ActionsScreen::dragEnded() {
  drag_.end();
  // One drag can end here twice, through the row's hook and through the drag session's callback.
  // The second call finds dragging_ false and asks for no further render.
  if (!dragging_) return;
  dragging_ = false;
  scheduleRender();
}

void ActionsScreen::dragMotion(Gtk::Widget& widget, int x, int y) {
  // Headers and screen report positions relative to themselves; turned into a height in the
  // window, they drive the same scroll. A position that has no such height is ignored.
  if (const std::optional<double> windowY = RowDragSession::windowY(widget, x, y)) dragUpdate(*windowY);
}

void ActionsScreen::dragUpdate(double windowY) {
  if (dragging_) drag_.pointerAt(windowY);
}

void ActionsScreen::dropOnCategory(const std::string& id, const std::string& category) {
  // The same rule as the row's move command: a dragged row that is not selected goes along with
  // the selected ones.
  std::vector<std::string> ids = selected_;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  dragging_ = false;
  // The scroll stops with the drop itself and does not wait for the move request or the end of the
  // drag.
  drag_.stopScroll();
  engine::spawn(moveTo(ids, category), alive_, "drop on category");
}

engine::Task<void> ActionsScreen::openItem(ActionResponse item) {
  if (item.isJob()) {
    if (isToolItemId(item.id)) context_.router().push(routes::job(item.id));
    co_return;
  }
  if (adaptive::isExpandedOrLarger(*this)) {
    // Wide: the item goes into the detail pane instead of a sheet.
    detailDismissed_ = false;
    container_.read(selectedActionProvider.notifier()).set(std::move(item));
    // The keyboard follows the opened item into its form.
    split_->focusDetail();
    co_return;
  }
  if (item.isEvent()) {
    // The event sheet is the calendar's.
    engine::Task<bool> sheet = showEventSheet(ref_, modal(), item);
    if (!co_await std::move(sheet)) co_return;
  } else {
    engine::Task<bool> sheet = showActionItemDetailSheet(modal(), ref_, item, std::nullopt, std::nullopt);
    if (!co_await std::move(sheet)) co_return;
  }
  // Reached only when a sheet answered true; one closed without a change loads nothing again.
  refreshLists();
}

engine::Task<void> ActionsScreen::confirmAndDelete(ActionResponse item) {
  // For a recurring event deleteItem() asks which occurrences to delete, and that question serves
  // as the confirmation; asking here too would make two dialogs.
  if (!item.isAction() && item.isRecurring) {
    engine::Task<void> deleting = deleteItem(item, false);
    co_await std::move(deleting);
    co_return;
  }
  engine::Task<bool> asking = widgets::confirmItemDelete(modal(), item);
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> deleting = deleteItem(item, false);
  co_await std::move(deleting);
}

engine::Task<void> ActionsScreen::deleteItem(ActionResponse item, bool fromHeader) {
  const AppLocalizations& t = *texts_;
  // Stays empty for actions and for single events. For a recurring event the user has to choose a
  // scope, and closing the dialog without one deletes nothing.
  std::optional<RecurrenceEditScope> scope;
  if (!item.isAction() && item.isRecurring) {
    engine::Task<std::optional<RecurrenceEditScope>> asking =
        widgets::showRecurrenceDeleteScope(modal(), RecurrenceDeleteContext::of(item, fromHeader));
    scope = co_await std::move(asking);
    if (!scope) co_return;
  }
  engine::Task<std::vector<std::string>> request =
      container_.read(actionItemsProvider.notifier()).deleteItem(item, scope);
  const engine::JobOutcome<std::vector<std::string>> deleted = co_await engine::settle(std::move(request));
  if (deleted.failed()) {
    reportFailure(deleted.error(),
                  item.isAction() ? t.actionsDeleteActionItemFailed() : t.actionsDeleteEventFailed());
    co_return;
  }
  // One deletion can remove several items of a series, so the item in the pane is looked for among
  // all the returned ids, not just compared with `item`.
  const std::vector<std::string>& ids = deleted.value();
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  if (shown && std::find(ids.begin(), ids.end(), shown->id) != ids.end())
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
}

engine::Task<void> ActionsScreen::toggleStatus(ActionResponse item) {
  if (!item.isAction()) co_return;
  const std::string status = item.isCompleted() ? "open" : "completed";
  // A timer from an earlier toggle must not cut short a new one. An action completed at 0 s,
  // reopened at 2 s and completed again at 3 s keeps its place until 8 s, not 5 s.
  if (auto found = completing_.find(item.id); found != completing_.end()) {
    found->second.disconnect();
    completing_.erase(found);
  }
  const bool completing = status == "completed";
  if (completing) {
    // Shown done in its open place for a while, then among the completed items.
    const std::string id = item.id;
    // The slot has its own copy of the id, since it can fire after this coroutine has ended.
    // Returning false makes the timeout run once.
    completing_[id] = Glib::signal_timeout().connect(
        [this, id] {
          finishCompletion(id);
          return false;
        },
        kCompletionMs);
  }
  engine::Task<void> request =
      container_.read(actionItemsProvider.notifier()).setStatus(item, status, completing);
  // Asked for before the answer arrives, so the row shows its new state while the request is under
  // way.
  scheduleRender();
  const engine::JobOutcome<void> set = co_await engine::settle(std::move(request));
  if (!set.failed()) co_return;
  // Looked up anew after the wait: the timer may have fired meanwhile, and finishCompletion() has
  // then already erased the entry.
  if (auto found = completing_.find(item.id); found != completing_.end()) {
    found->second.disconnect();
    completing_.erase(found);
  }
  scheduleRender();
  reportFailure(set.error(), texts_->actionItemUpdateFailed());
}

// Ends the stay in the open place in both lists. `id` must not refer to a key of completing_, as
// it is still used after the erase; the timer passes the copy held in its slot.
void ActionsScreen::finishCompletion(const std::string& id) {
  completing_.erase(id);
  container_.read(actionsFeedProvider.notifier()).clearCompleting(id);
  container_.read(categorizedActionsProvider.notifier()).clearCompleting(id);
  scheduleRender();
}

}  // namespace velmora::actions
