/*
 * Turns the feed, category and search states into the widget tree of the actions list. build picks
 * one view: search results when the search has filters, otherwise the view of the current mode;
 * each view first settles its loading, error or empty state and then sorts items into open and
 * folded groups whose rows come from `rows_`. Most views are built afresh, but the timeline's
 * column is held across builds by an extra reference and updated in place. Taps on folds change
 * the expansion state through its notifier, and the new state shows at the next build.
 */
#include "clientcore/features/actions/widgets/actions_list_views.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/progressbar.h>

#include <algorithm>
#include <map>
#include <set>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/empty_guide_order.h"
#include "clientcore/features/actions/state/expansion_state_notifier.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/actions_empty_guide.h"
#include "clientcore/features/actions/widgets/actions_list_parts.h"

namespace velmora::actions {

namespace {

// Between the timeline's rows (its headers and sections) and between a section's cards.
constexpr int kTimelineSpacing = 4;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for bytes above 127. The text is changed byte by byte, so the result is
// meant for comparing and not for display.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Wraps each item as a single entry, without gathering recurring ones into series.
std::vector<TimelineEntry> entriesOf(const std::vector<ActionResponse>& items) {
  return std::vector<TimelineEntry>(items.begin(), items.end());
}

// Puts `children` into `column` in this order. A child it holds already stays where it stands, neither taken
// out nor mapped again (which a screen reader hears as the row gone and back); new ones are shown.
void setChildren(Gtk::Box& column, const std::vector<Gtk::Widget*>& children) {
  // With a column of [a, b, c] and children [a, x, c], b is removed first, which leaves [a, c]. a
  // matches at 0; x is packed at the end and moved to 1; c then matches at 2 and has not been
  // touched.
  const std::set<Gtk::Widget*> wanted(children.begin(), children.end());
  // Unwanted children go first: the loop below looks only at the first children.size() places and
  // would leave them at the end. get_children returns a separate vector, so removing while walking
  // it is allowed.
  for (Gtk::Widget* child : column.get_children())
    if (!wanted.contains(child)) column.remove(*child);
  std::vector<Gtk::Widget*> current = column.get_children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    Gtk::Widget* child = children[i];
    if (i < current.size() && current[i] == child) continue;
    // A GTK widget can have only one parent, so a child still held by another container has to
    // leave it before it is packed here.
    if (child->get_parent() != &column) {
      if (Gtk::Container* parent = child->get_parent()) parent->remove(*child);
      column.pack_start(*child, Gtk::PACK_SHRINK);
      child->show_all();
    }
    column.reorder_child(*child, static_cast<int>(i));
    // Packing and moving shift the places after i, so the comparison needs the new order.
    current = column.get_children();
  }
}

// A search hit as the item its row shows.
ActionResponse itemOf(const ActionEventSearchResult& hit) {
  ActionResponse item;
  // A hit that is not an action is shown as an event, whatever else it may be.
  item.type = hit.isAction() ? "action" : "event";
  item.id = hit.id;
  item.title = hit.title;
  item.status = hit.status;
  item.actor = hit.actor;
  item.category = hit.category.value_or("");
  // eventTime counts whole seconds since the epoch. A hit without a start leaves it unset rather
  // than 0, which would read as a date in 1970.
  if (hit.startTime)
    item.eventTime =
        std::chrono::duration_cast<std::chrono::seconds>(hit.startTime->time_since_epoch()).count();
  item.createdAt = hit.createdAt;
  return item;
}

}  // namespace

// An item without a category is filed under kUncategorized, so it gets a block like the others
// instead of one with an empty name.
std::string categoryOf(const ActionResponse& item) {
  return item.category.empty() ? std::string(kUncategorized) : item.category;
}

ActionsListViews::ActionsListViews(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, engine::Ref& ref, ActionRows& rows,
                                   const ActionsListHooks& hooks)
    : texts_(std::move(texts)), container_(container), ref_(ref), rows_(rows), hooks_(hooks) {}

// The children are not detached first: if the column is outside any list they are destroyed with
// it, otherwise they stay in that list.
ActionsListViews::~ActionsListViews() { dropTimelineColumn(false); }

// Returns the timeline's column if this look may reuse it, or null during a drag, in another mode,
// while the search has filters, or when none has been built yet. build uses the answer to decide
// whether to let go of the column, and timeline whether to fill the existing one.
Gtk::Container* ActionsListViews::keptColumn(const ActionsListLook& look) const {
  if (look.dragging || look.mode != ActionsViewMode::chronological ||
      ref_.read(actionsSearchProvider).hasFilters())
    return nullptr;
  return timelineColumn_;
}

// Gives up the column and the reference taken in timeline. With `empty` the children are taken out
// first, so that destroying the column does not destroy them too.
void ActionsListViews::dropTimelineColumn(bool empty) {
  if (!timelineColumn_) return;
  if (empty)
    for (Gtk::Widget* child : timelineColumn_->get_children()) timelineColumn_->remove(*child);
  // The C pointer is taken before the members are cleared, and they are cleared before the column
  // can be destroyed, so code run by the destruction finds no stale pointer in them.
  GtkWidget* column = GTK_WIDGET(timelineColumn_->gobj());
  timelineColumn_ = nullptr;
  timelineTop_ = nullptr;
  // A column still in a list goes with that list; one outside any goes now.
  if (!gtk_widget_get_parent(column)) gtk_widget_destroy(column);
  // Pairs with the g_object_ref in timeline and comes last, since `column` may be freed by it.
  g_object_unref(column);
}

Gtk::Widget* ActionsListViews::build(const ActionsListLook& look) {
  // Reset on each build; categories sets it again when it shows the drop targets.
  dropTargetsShown_ = false;
  // Only the timeline keeps its column; during a drag it stays in the list held for the dragged row.
  if (!keptColumn(look)) dropTimelineColumn(false);
  // A search with filters takes precedence over the mode. An open search field without filters
  // leaves the normal list in place.
  if (ref_.read(actionsSearchProvider).hasFilters()) return searchResults(look);
  switch (look.mode) {
    case ActionsViewMode::jobs:
      return jobs(look);
    case ActionsViewMode::categorized:
      return categories(look);
    case ActionsViewMode::chronological:
      return timeline(look);
  }
  return timeline(look);
}

// Returns the widget that replaces an empty list, or null when there are items and the caller
// should build its view. Items win over an error, so a failed reload does not hide what is already
// loaded. Among the empty cases the first load comes first, then the error, then the guide or the
// filter message.
Gtk::Widget* ActionsListViews::listState(const ActionsListLook& look, const std::exception_ptr& error,
                                         bool empty, bool loading, bool loadedOnce) {
  const AppLocalizations& t = *texts_;
  if (!empty) return nullptr;
  const bool timelineLayout = look.mode != ActionsViewMode::categorized;
  // The skeleton is for the first load only: when an empty list is loaded again, the error or
  // empty state stays instead of giving way to a skeleton.
  if (loading && !loadedOnce)
    return Gtk::make_managed<widgets::ActionsScreenSkeleton>(
        timelineLayout ? widgets::ActionsSkeletonLayout::timeline : widgets::ActionsSkeletonLayout::sections);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(*listGap(24), Gtk::PACK_SHRINK);
  if (error) {
    auto* failure = Gtk::make_managed<widgets::RecoveryErrorView>(
        error, hooks_.retryLists, t, widgets::RecoveryErrorOptions{.errorTitle = t.actionsLoadFailedTitle()});
    widgets::setAutomationId(*failure, "actions.error");
    box->pack_start(*failure, Gtk::PACK_SHRINK);
    return box;
  }
  // With no filter set, the emptiness is not a filter's doing, so the guide is shown; otherwise
  // the user is offered to clear the filter.
  if (ref_.read(actionsFilterProvider).empty()) {
    box->pack_start(*emptyGuide(), Gtk::PACK_SHRINK);
    return box;
  }
  // A local reference lets the handler capture the container and not `this`, so the tap does not
  // go through this object.
  engine::ProviderContainer& container = container_;
  auto* state = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
      .title = t.actionsFilteredEmptyTitle(),
      .actionLabel = t.actionsClearFilter(),
      .onAction = [&container] { container.read(actionsFilterProvider.notifier()).set(ActionsFilter{}); }});
  widgets::setAutomationId(*state, "actions.empty");
  box->pack_start(*state, Gtk::PACK_SHRINK);
  return box;
}

// The guide's rows follow the user's onboarding preferences once the profile has answered; the order is then
// kept for the screen.
Gtk::Widget* ActionsListViews::emptyGuide() {
  // While the profile has neither a value nor an error the order stays unset: the guide appears
  // without rows and the next build asks again. A failed profile settles on the order for no
  // preferences, so the rows do not wait for good. Once set, the order is not worked out again,
  // even if the profile changes.
  if (!guideOrder_) {
    const engine::AsyncValue<BasicProfile>& profile = ref_.read(profileProvider);
    if (profile.hasValue()) {
      guideOrder_ = emptyGuideOrder(profile.value().preferredCapabilities);
    } else if (profile.hasError()) {
      guideOrder_ = emptyGuideOrder({});
    }
  }
  return makeActionsEmptyGuide(*texts_, guideOrder_, hooks_.startWorkflow);
}

// Packs a folded section straight into a column that is built afresh. timeline calls foldedSection
// itself instead, because its children have to go through setChildren.
void ActionsListViews::foldedRows(Gtk::Box& column, const ActionsListLook& look,
                                  const std::vector<ActionResponse>& items, const std::string& title,
                                  bool expanded, std::function<void()> toggle, const std::string& id,
                                  bool showCategory, bool showContact, bool gapBefore) {
  if (gapBefore) column.pack_start(*listGap(16), Gtk::PACK_SHRINK);
  column.pack_start(
      *foldedSection(look, items, title, expanded, std::move(toggle), id, showCategory, showContact),
      Gtk::PACK_SHRINK);
}

Gtk::Widget* ActionsListViews::foldedSection(const ActionsListLook& look,
                                             const std::vector<ActionResponse>& items,
                                             const std::string& title, bool expanded,
                                             std::function<void()> toggle, const std::string& id,
                                             bool showCategory, bool showContact) {
  // Folded away, the rows are not built at all.
  Gtk::Box* rows = nullptr;
  // The same `expanded` goes to makeFoldedSection, which uses `rows` only when it is true, so the
  // null never gets used.
  if (expanded) {
    rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    rows_.groupedCards(*rows, "folded." + id, look, entriesOf(items), showCategory, std::nullopt,
                       showContact);
  }
  return makeFoldedSection(title, expanded, items.size(), std::move(toggle), rows, id);
}

Gtk::Widget* ActionsListViews::timeline(const ActionsListLook& look) {
  const AppLocalizations& t = *texts_;
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  // Checked before the column is touched. If a state is shown instead, the column kept from
  // earlier builds is emptied and released, and the next filled timeline starts a new one.
  if (Gtk::Widget* state = listState(look, feed.error, feed.items.empty(), feed.isLoading, feed.loadedOnce)) {
    dropTimelineColumn(true);
    return state;
  }
  const ExpansionState& expansion = ref_.read(expansionStateProvider);
  const std::int64_t now = epochSeconds(std::chrono::system_clock::now());
  std::vector<ActionResponse> past, completed, open;
  for (const ActionResponse& item : feed.items) {
    // An event is past once its time is before now; a recurring one must also have an end that has
    // passed, and an end of 0 or none means that it goes on. With now at 5000 and a start at 1000,
    // a recurring event with end 4000 is past, while one with end 6000 or 0 stays open. A missing
    // event time counts as 0.
    if (item.isEvent() && item.eventTime.value_or(0) < now &&
        (!item.isRecurring || (item.recurrenceEnd.value_or(0) != 0 && *item.recurrenceEnd < now))) {
      past.push_back(item);
    } else if (item.isAction() && item.isCompleted() && !look.isCompleting(item.id)) {
      // An action that is still being completed is not moved here but stays among the open ones,
      // so its row keeps its place until `look` no longer reports it.
      completed.push_back(item);
    } else {
      open.push_back(item);
    }
  }
  // The column stays while the timeline is shown, so that a page that arrives only adds to it; the column
  // built during a drag is not kept (the one before stays in the list held for the dragged row).
  Gtk::Box* column = keptColumn(look) ? timelineColumn_ : nullptr;
  // The top gap is kept along with the column, so that setChildren finds the same widget in first
  // place and leaves it alone.
  Gtk::Widget* top = timelineTop_;
  if (!column) {
    column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kTimelineSpacing);
    top = listGap(8);
    column->pack_start(*top, Gtk::PACK_SHRINK);
    if (!look.dragging) {
      timelineColumn_ = column;
      timelineTop_ = top;
      // The extra reference keeps the column alive when the list around it is taken down between
      // builds; dropTimelineColumn gives it back.
      g_object_ref(column->gobj());
    }
  }
  std::vector<Gtk::Widget*> children{top};
  callRuns(children, look, open);
  // Past and completed items are held back until the last page is in, because their counts would
  // otherwise cover only the pages loaded so far.
  if (!feed.hasMore) {
    engine::ProviderContainer& container = container_;
    if (!past.empty()) {
      // The gaps and folded sections are new widgets on each build, so setChildren swaps them.
      children.push_back(listGap(16));
      children.push_back(foldedSection(
          look, past, t.collapsibleSectionPastEvents(), expansion.pastEventsExpanded,
          [&container] { container.read(expansionStateProvider.notifier()).togglePastEvents(); }, "past",
          true, true));
    }
    if (!completed.empty()) {
      children.push_back(listGap(16));
      children.push_back(foldedSection(
          look, completed, t.searchFilterStatusCompleted(), expansion.completedActionsExpanded,
          [&container] { container.read(expansionStateProvider.notifier()).toggleCompletedActions(); },
          "completed", true, true));
    }
  }
  setChildren(*column, children);
  return column;
}

// Runs of adjacent items of one call, each under its call header.
void ActionsListViews::callRuns(std::vector<Gtk::Widget*>& column, const ActionsListLook& look,
                                const std::vector<ActionResponse>& open) {
  // Series are collapsed before the runs are cut, so a whole series counts as one entry and falls
  // under the call of its first instance.
  const std::vector<TimelineEntry> collapsed = RecurringGrouper::collapseRecurringPreserveOrder(open);
  // Entries without a call get a fixed key, one for series and another for single items, so the
  // two kinds form separate runs.
  const auto keyOf = [](const TimelineEntry& entry) {
    if (const auto* group = std::get_if<RecurringEventGroup>(&entry))
      return group->firstInstance.callSid.empty() ? std::string("Recurring") : group->firstInstance.callSid;
    const ActionResponse& item = std::get<ActionResponse>(entry);
    return item.callSid.empty() ? std::string("General") : item.callSid;
  };
  // Only neighbours are joined. Keys A, A, General, A give the runs 0 to 1, 2 and 3, so one call
  // can head two runs when other items stand between.
  for (std::size_t start = 0; start < collapsed.size();) {
    // Starting one past `start` gives each run at least one entry: run.front() is valid and the
    // loop moves on.
    std::size_t end = start + 1;
    while (end < collapsed.size() && keyOf(collapsed[end]) == keyOf(collapsed[start])) ++end;
    const std::vector<TimelineEntry> run(collapsed.begin() + static_cast<std::ptrdiff_t>(start),
                                         collapsed.begin() + static_cast<std::ptrdiff_t>(end));
    // This refers into `run`, so it may be used only within this pass of the loop.
    const ActionResponse& first = std::holds_alternative<RecurringEventGroup>(run.front())
                                      ? std::get<RecurringEventGroup>(run.front()).firstInstance
                                      : std::get<ActionResponse>(run.front());
    // The first item's id is added below to tell apart two runs of one call, which share this key.
    const std::string key = "run:" + keyOf(run.front()) + ":";
    // A header is kept by its run, named as its section is: by its call and its first item.
    column.push_back(rows_.callHeader(key + first.id, first));
    column.push_back(rows_.section(key, look, run, true, first.actor, kTimelineSpacing));
    start = end;
  }
}

// The raw category goes into the automation id and the drop hook, the display name only into the
// title; a changed translation therefore does not affect where a dropped item is filed.
Gtk::Widget* ActionsListViews::categoryHeader(const ActionsListLook& look, const std::string& category) {
  const std::string label = categoryDisplayName(category, *texts_);
  auto* box = Gtk::make_managed<Gtk::EventBox>();
  Gtk::Label* title =
      sectionTitle(looksLikePhoneNumber(category) ? PhoneNumberService::formatForDisplayLtr(label) : label);
  box->add(*title);
  widgets::setAutomationId(*box, "actions.category." + category);
  // Outside selection mode the header is a plain title and accepts no drops.
  if (!look.selectMode) return box;
  const ActionsListHooks& hooks = hooks_;
  // TARGET_SAME_APP turns away drags that come from other applications.
  std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry(kActionItemDragTarget, Gtk::TARGET_SAME_APP)};
  box->drag_dest_set(targets, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
  box->signal_drag_data_received().connect([&hooks, category](const Glib::RefPtr<Gdk::DragContext>& drag, int,
                                                              int, const Gtk::SelectionData& data, guint,
                                                              guint time) {
    // The dragged data is the item's id. An empty one ends the drag as failed and the drop hook is
    // not called.
    const std::string id = data.get_data_as_string();
    drag->drag_finish(!id.empty(), false, time);
    if (!id.empty()) hooks.dropOnCategory(id, category);
  });
  // The coordinates are relative to this header, so the header is handed over with them.
  box->signal_drag_motion().connect(
      [&hooks, box](const Glib::RefPtr<Gdk::DragContext>&, int x, int y, guint) {
        widgets::setWidgetCss(*box, "border: 2px solid alpha(currentColor, 0.4); border-radius: 12px;");
        hooks.dragMotion(*box, x, y);
        return false;
      });
  // GTK also sends drag-leave just before a drop, so the border is cleared in both cases.
  box->signal_drag_leave().connect(
      [box](const Glib::RefPtr<Gdk::DragContext>&, guint) { widgets::setWidgetCss(*box, ""); });
  return box;
}

// While a category or contact filter is on: upcoming, to do, and the past and completed folded away.
Gtk::Widget* ActionsListViews::filteredSections(const ActionsListLook& look) {
  const AppLocalizations& t = *texts_;
  const CategorizedActionsState& lists = ref_.read(categorizedActionsProvider);
  const ActionsFilter& filter = ref_.read(actionsFilterProvider);
  const ExpansionState& expansion = ref_.read(expansionStateProvider);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // Starts as a copy of the pending actions; completed ones that are still being completed join at
  // its end, the rest go to `done`.
  std::vector<ActionResponse> todo = lists.pendingActions, done;
  for (const ActionResponse& item : lists.completedActions)
    (look.isCompleting(item.id) ? todo : done).push_back(item);
  // A category or contact fixed by the filter would be the same on each row, so it is not repeated
  // there.
  const bool showCategory = !filter.category, showContact = !filter.actor;
  if (!lists.futureEvents.empty()) {
    column->pack_start(*sectionTitle(t.dashboardActionsscreenUpcomingSection()), Gtk::PACK_SHRINK);
    rows_.groupedCards(*column, "upcoming", look, RecurringGrouper::createMixedTimeline(lists.futureEvents),
                       showCategory, std::nullopt, showContact);
  }
  if (!todo.empty()) {
    column->pack_start(*sectionTitle(t.dashboardActionsscreenToDo()), Gtk::PACK_SHRINK);
    rows_.groupedCards(*column, "todo", look, entriesOf(todo), showCategory, std::nullopt, showContact);
  }
  engine::ProviderContainer& container = container_;
  if (!lists.pastEvents.empty())
    foldedRows(
        *column, look, lists.pastEvents, t.collapsibleSectionPastEvents(), expansion.pastEventsExpanded,
        [&container] { container.read(expansionStateProvider.notifier()).togglePastEvents(); }, "past",
        showCategory, showContact, true);
  if (!done.empty())
    foldedRows(
        *column, look, done, t.searchFilterStatusCompleted(), expansion.completedActionsExpanded,
        [&container] { container.read(expansionStateProvider.notifier()).toggleCompletedActions(); },
        "completed", showCategory, showContact, true);
  return column;
}

Gtk::Widget* ActionsListViews::categories(const ActionsListLook& look) {
  // A structured filter that finds something gets the sections layout; one that finds nothing goes
  // on to the shared state check below.
  const CategorizedActionsState& lists = ref_.read(categorizedActionsProvider);
  if (ref_.read(actionsFilterProvider).structured() && lists.singleCategoryCount() > 0)
    return filteredSections(look);
  if (Gtk::Widget* state =
          listState(look, lists.error, lists.allItems.empty(), lists.isLoading, lists.loadedOnce))
    return state;
  // One block per category, "work" and "Work" side by side.
  std::vector<std::string> names;
  // The map groups by exact name, while `names` holds each name once in order of appearance for
  // the sort below.
  std::map<std::string, std::vector<ActionResponse>> byCategory;
  for (const ActionResponse& item : lists.allItems) {
    const std::string category = categoryOf(item);
    // Must come before the indexing on the next line, which would create the entry and leave the
    // name out of `names`.
    if (!byCategory.contains(category)) names.push_back(category);
    byCategory[category].push_back(item);
  }
  // Case is ignored for the order only. "Work" and "work" compare equal, and the stable sort
  // leaves them in the order in which they first appeared.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  if (look.dragging) {
    dropTargetsShown_ = true;
    // While a row is dragged the list is only its drop targets: every known category.
    const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
    // Until the known categories are loaded, the ones that have items serve as targets.
    return dropTargets(look, known.valueOrNull() ? *known.valueOrNull() : names);
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (const std::string& category : names) categoryBlock(*column, look, category, byCategory[category]);
  return column;
}

// Gives each category a card with just its header; the header itself takes the drops, and only in
// selection mode.
Gtk::Widget* ActionsListViews::dropTargets(const ActionsListLook& look,
                                           const std::vector<std::string>& names) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (const std::string& category : names) {
    auto* card = Gtk::make_managed<widgets::AppCard>(
        *categoryHeader(look, category),
        widgets::AppCardOptions{.padding = widgets::Insets::symmetric(16, 0), .radius = 12});
    column->pack_start(*card, Gtk::PACK_SHRINK);
  }
  return column;
}

// A category's header, its upcoming events and open actions, and its past events and completed actions
// folded away (each fold remembered by category).
void ActionsListViews::categoryBlock(Gtk::Box& column, const ActionsListLook& look,
                                     const std::string& category, const std::vector<ActionResponse>& items) {
  const AppLocalizations& t = *texts_;
  const ExpansionState& expansion = ref_.read(expansionStateProvider);
  const std::int64_t now = epochSeconds(std::chrono::system_clock::now());
  std::vector<ActionResponse> upcoming, past, open, done;
  for (const ActionResponse& item : items) {
    // Unlike the timeline, an event here is upcoming if its time is now or later or if
    // isSeriesActive says so; without a time it counts as 0 and is past unless the series is
    // active.
    if (item.isEvent()) {
      (item.eventTime.value_or(0) >= now || item.isSeriesActive() ? upcoming : past).push_back(item);
    } else if (!item.isCompleted() || look.isCompleting(item.id)) {
      open.push_back(item);
    } else {
      done.push_back(item);
    }
  }
  column.pack_start(*categoryHeader(look, category), Gtk::PACK_SHRINK);
  // Upcoming events are merged into a timeline of their own, and the open actions follow in the
  // order they came, all in one group of cards.
  std::vector<TimelineEntry> openBlock = RecurringGrouper::createMixedTimeline(upcoming);
  openBlock.insert(openBlock.end(), open.begin(), open.end());
  if (!openBlock.empty())
    rows_.groupedCards(column, "category." + category, look, openBlock, false, std::nullopt);
  engine::ProviderContainer& container = container_;
  // The prefix keeps a category's two folds apart: for "work" the keys are "past_work" and
  // "completed_work". The lookup and the toggle have to use the same key, or a tap would not open
  // its section.
  for (const auto& [kind, folded] :
       {std::pair{std::string("past_"), past}, std::pair{std::string("completed_"), done}}) {
    if (folded.empty()) continue;
    const std::string key = kind + category;
    foldedRows(
        column, look, folded,
        kind == "past_" ? t.collapsibleSectionPastEvents() : t.searchFilterStatusCompleted(),
        expansion.expandedCategorySections.contains(key),
        [&container, key] { container.read(expansionStateProvider.notifier()).toggleCategorySection(key); },
        key, false, true, false);
  }
}

Gtk::Widget* ActionsListViews::jobs(const ActionsListLook& look) {
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  std::vector<TimelineEntry> shown;
  for (const ActionResponse& item : feed.items) {
    // Without a status chosen, jobs of any status are shown.
    if (item.isJob() && (!look.jobsStatus || item.status == *look.jobsStatus)) shown.emplace_back(item);
  }
  // Emptiness is judged on the filtered jobs and not on the feed, so a feed without a matching job
  // also leads to a state view.
  if (Gtk::Widget* state = listState(look, feed.error, shown.empty(), feed.isLoading, feed.loadedOnce))
    return state;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*listGap(8), Gtk::PACK_SHRINK);
  rows_.groupedCards(*column, "jobs", look, shown, false, std::nullopt);
  return column;
}

// Hits come first, even if a later request is loading or has failed; without hits it is the
// skeleton, then the error, then the empty message.
Gtk::Widget* ActionsListViews::searchResults(const ActionsListLook& look) {
  const AppLocalizations& t = *texts_;
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  widgets::setAutomationId(*column, "actions.search_results");
  // The bar marks a new search running over the old hits. Loading a further page does not show it.
  if (search.isLoading && !search.isLoadingMore && !search.results.empty()) {
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->pulse();
    column->pack_start(*bar, Gtk::PACK_SHRINK);
  }
  if (!search.results.empty()) {
    searchHits(*column, look);
    return column;
  }
  if (search.isLoading) {
    column->pack_start(
        *Gtk::make_managed<widgets::ActionsScreenSkeleton>(widgets::ActionsSkeletonLayout::search),
        Gtk::PACK_SHRINK);
    return column;
  }
  if (search.error) {
    column->pack_start(
        *Gtk::make_managed<widgets::RecoveryErrorView>(
            search.error, hooks_.retrySearch, t,
            widgets::RecoveryErrorOptions{.errorTitle = t.dashboardActionsscreenSearchFailed()}),
        Gtk::PACK_SHRINK);
    return column;
  }
  column->pack_start(*listGap(24), Gtk::PACK_SHRINK);
  column->pack_start(*emptySearch(), Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* ActionsListViews::emptySearch() {
  const AppLocalizations& t = *texts_;
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  // A query of blanks alone counts as none, so the title does not quote an empty search.
  const std::string query = widgets::trimmedText(search.fullTextQuery);
  widgets::EmptyStateOptions empty{.title = query.empty() ? t.dashboardActionsscreenNoResultsFound()
                                                          : t.activitySearchNoResults(query)};
  // The hint to adjust the search is given only when a text and filters were combined.
  if (!query.empty() && !search.filters.empty())
    empty.message = t.dashboardActionsscreenTryAdjustingYourSearchOrFilt();
  return Gtk::make_managed<widgets::EmptyState>(std::move(empty));
}

// Hits as rows, outside selection mode, in runs of actions and of other items, one card each.
void ActionsListViews::searchHits(Gtk::Box& column, const ActionsListLook& look) {
  // A copy, because `look` is const and the other views still need its selection mode.
  ActionsListLook plain = look;
  plain.selectMode = false;
  std::vector<Gtk::Widget*> run;
  // Unset until the first hit, so the first comparison does not cause a flush.
  std::optional<bool> runIsAction;
  const auto flush = [&] {
    if (run.empty()) return;
    column.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(run, 60), Gtk::PACK_SHRINK);
    run.clear();
  };
  for (const ActionEventSearchResult& hit : ref_.read(actionsSearchProvider).results) {
    // The hits keep their order: action, action, event, action become cards of 2, 1 and 1 rows.
    if (runIsAction && *runIsAction != hit.isAction()) flush();
    runIsAction = hit.isAction();
    run.push_back(rows_.tile(plain, itemOf(hit), true, true));
  }
  // The loop flushes only when the kind changes, so the last run is still waiting here; with no
  // hits this does nothing.
  flush();
}

}  // namespace velmora::actions
