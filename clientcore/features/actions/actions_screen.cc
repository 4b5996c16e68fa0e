#include "clientcore/features/actions/actions_screen.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <set>

#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/outcome_format.h"
#include "clientcore/core/models/velmora_capability_visuals.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/item_detail_pane.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/recurrence_scope_dialogs.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/actions/state/action_item_operations.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/drag_rules.h"
#include "clientcore/features/actions/state/empty_guide_order.h"
#include "clientcore/features/actions/state/expansion_state_notifier.h"
#include "clientcore/features/actions/state/selected_action.h"
#include "clientcore/features/actions/state/workflow_starters.h"
#include "clientcore/features/actions/widgets/action_item_sheet.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/actions_sheets.h"
#include "clientcore/features/actions/widgets/job_tile.h"
#include "clientcore/features/actions/widgets/outcome_contact_meta.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

constexpr std::string_view kLog = "ActionsScreen";
constexpr int kCompletionMs = 5000;

ActionsViewMode nextMode(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return ActionsViewMode::categorized;
    case ActionsViewMode::categorized:
      return ActionsViewMode::jobs;
    case ActionsViewMode::jobs:
      return ActionsViewMode::chronological;
  }
  return ActionsViewMode::chronological;
}

std::string modeLabel(const AppLocalizations& t, ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return t.actionsViewModeChronological();
    case ActionsViewMode::categorized:
      return t.actionsViewModeCategorized();
    case ActionsViewMode::jobs:
      return t.conversationTypeJobCalls();
  }
  return "";
}

Glyph modeGlyph(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return Glyph::listBullets;
    case ActionsViewMode::categorized:
      return Glyph::squaresFour;
    case ActionsViewMode::jobs:
      return Glyph::phoneOutgoing;
  }
  return Glyph::listBullets;
}

const char* modeId(ActionsViewMode mode) {
  switch (mode) {
    case ActionsViewMode::chronological:
      return "chronological";
    case ActionsViewMode::categorized:
      return "categorized";
    case ActionsViewMode::jobs:
      return "jobs";
  }
  return "chronological";
}

std::string categoryOf(const ActionResponse& item) {
  return item.category.empty() ? std::string(kUncategorized) : item.category;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

Gtk::Widget* gap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

Gtk::Label* sectionTitle(const std::string& text) {
  Gtk::Label* label =
      widgets::makeDomainLabel(text, TextRole::titleSmall, css::kTextPrimary, {.maxLines = 1});
  widgets::markHeading(*label);
  label->set_margin_top(24);
  label->set_margin_bottom(8);
  return label;
}

}  // namespace

ActionsScreen::ActionsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(context),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "actions.screen");
  pack_start(headerSlot_, Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  split_ = Gtk::make_managed<adaptive::MasterDetailLayout>(
      scroll_, texts_->masterDetailLayoutSelectAnItemToViewDetails(), texts_->commonClose());
  pack_start(*split_, Gtk::PACK_EXPAND_WIDGET);
  // The first item is selected after the frame that found the pane empty, when nothing was chosen meanwhile.
  split_->setOnDetailMissing([this] {
    if (ref_.read(selectedActionProvider)) return;
    if (std::optional<ActionResponse> first = firstItem())
      container_.read(selectedActionProvider.notifier()).set(std::move(first));
  });
  // A dragged row reports the pointer wherever it is over the screen, not only over a drop target; only the
  // headers take the drop. Drags of anything else pass on to whatever takes them further out.
  drag_dest_set({Gtk::TargetEntry(kActionItemDragTarget, Gtk::TARGET_SAME_APP)}, Gtk::DestDefaults(0),
                Gdk::ACTION_MOVE);
  signal_drag_motion().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>& drag, int x, int y, guint time) {
        if (drag_dest_find_target(drag).empty()) return false;
        dragMotion(*this, x, y);
        drag->drag_status(Gdk::DragAction(0), time);
        return true;
      },
      false);
  signal_drag_drop().connect([](const Glib::RefPtr<Gdk::DragContext>&, int, int, guint) { return false; },
                             false);
  // The next page is asked for when less than 200 px of the list remain below the view.
  scroll_.get_vadjustment()->signal_value_changed().connect([this] { loadMoreNearEnd(); });
  GtkWidget* self = GTK_WIDGET(gobj());
  engine::watchWidget(ref_, actionsFeedProvider, self, [this](const ActionsFeedState&) { scheduleRender(); });
  engine::watchWidget(ref_, categorizedActionsProvider, self,
                      [this](const CategorizedActionsState&) { scheduleRender(); });
  engine::watchWidget(ref_, actionsSearchProvider, self,
                      [this](const ActionsSearchState&) { scheduleRender(); });
  engine::watchWidget(ref_, selectedActionProvider, self, [this](const std::optional<ActionResponse>&) {
    renderDetail();
    scheduleRender();
  });
  // Names of saved contacts appear once the contacts cache has them.
  engine::watchWidget(ref_, contactsCacheProvider, self, [this](const ContactsCacheState&) {
    ++contactsGeneration_;
    scheduleRender();
  });
  // The first-use guide waits for the profile's preferences to order its rows.
  engine::watchWidget(ref_, profileProvider, self, [this](const engine::AsyncValue<BasicProfile>&) {
    if (!guideOrder_) scheduleRender();
  });
  engine::watchWidget(ref_, expansionStateProvider, self,
                      [this](const ExpansionState&) { scheduleRender(); });
  engine::watchWidget(ref_, actionsFilterProvider, self, [this](const ActionsFilter& filter) {
    ActionsFeedNotifier& feed = container_.read(actionsFeedProvider.notifier());
    if (!(feed.filter() == filter)) engine::spawn(feed.setFilter(filter), alive_, "ActionsFeed.setFilter");
    CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
    if (!(lists.filter() == filter))
      engine::spawn(lists.setFilter(filter), alive_, "CategorizedActions.setFilter");
    scheduleRender();
  });
  // A sheet closed before its save was refused leaves the refusal to be told here, beneath it.
  lateEdits_ = container_.listen(actionsFeedProvider, [this](const std::optional<ActionsFeedState>& before,
                                                             const ActionsFeedState& now) {
    if (!before || now.lateEditFailures <= before->lateEditFailures) return;
    widgets::showApiErrorNotification(*this, *texts_, now.lateEditFailure,
                                      {.prefix = texts_->actionItemSaveFailed()});
  });
  // The names and contacts of the filters load again whenever the screen is opened.
  container_.invalidate(categoriesProvider);
  container_.invalidate(actionsEventsActorsProvider);
  render();
  show_all();
}

ActionsScreen::~ActionsScreen() {
  dropKeptTiles();
  stopAutoScroll();
  forgetDragContext();
  releaseHeldList();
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
    detailDismissed_ = true;
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
  });
}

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

void ActionsScreen::scheduleRender() { pendingRender_.request(); }

void ActionsScreen::render() {
  pendingRender_.cancel();
  dropTargetsShown_ = false;
  const double offset = scroll_.get_vadjustment()->get_value();
  widgets::clear(headerSlot_);
  headerSlot_.pack_start(*(selectMode_ ? selectionBar() : header()), Gtk::PACK_SHRINK);
  headerSlot_.show_all();
  if (mode_ != ActionsViewMode::jobs && !ref_.read(actionsSearchProvider).hasFilters()) listAnchor_.hold();
  if (dragging_) {
    // The dragged row must stay in the list that is held until the drag ends: nothing moves during a drag.
    dropKeptTiles();
  } else {
    unparentKeptTiles();
  }
  if (Gtk::Widget* old = scroll_.get_child()) {
    if (dragging_ && !heldDuringDrag_) {
      // The list that holds the dragged row stays alive, out of sight, until the drag ends: the drop asks
      // that row for its data, and the row tells the drag's end.
      heldDuringDrag_ = GTK_WIDGET(g_object_ref(old->gobj()));
      scroll_.remove();
    } else {
      gtk_widget_destroy(old->gobj());
    }
  }
  auto* padded = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  padded->set_margin_start(16);
  padded->set_margin_end(16);
  // The quick-actions button floats over this tab: the last row stays clear of it and of a compact bar.
  widgets::keepClearOfBottomBar(*padded, 96, true);
  padded->pack_start(*body(), Gtk::PACK_SHRINK);
  scroll_.add(*padded);
  scroll_.show_all();
  scroll_.get_vadjustment()->set_value(offset);
  dropUnusedTiles();

  // A failure while rows are shown is told once; the list itself shows a failure without rows.
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  if (feed.error && feed.error != shownFeedError_ && !feed.items.empty())
    widgets::showApiErrorNotification(*this, *texts_, feed.error);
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
  const AppLocalizations& t = *texts_;
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  const bool searching = search.isExpanded || search.hasFilters();
  const ActionsViewMode next = nextMode(mode_);
  widgets::ActivityHeaderOptions options{
      .view = 1,
      .onSearch =
          [this] {
            const ActionsSearchState& now = ref_.read(actionsSearchProvider);
            if (!now.isExpanded && !now.hasFilters()) {
              container_.read(actionsSearchProvider.notifier()).setExpanded(true);
            } else {
              container_.read(actionsSearchProvider.notifier()).clearSearch();
            }
          },
      .onShortcut = [this, next] { selectView(next); },
      .shortcutIcon = modeGlyph(mode_),
      .shortcutLabel = t.activityShortcutSwitchTo(modeLabel(t, next)),
      .shortcutActive = mode_ != ActionsViewMode::chronological,
      .onFilter = [this] { showFilter(); },
      .menuItems = {{modeId(ActionsViewMode::chronological), t.actionsViewModeChronological()},
                    {modeId(ActionsViewMode::categorized), t.actionsViewModeCategorized()},
                    {modeId(ActionsViewMode::jobs), t.conversationTypeJobCalls()},
                    {"select", t.dashboardActionsscreenBulkEdit()},
                    {"categories", t.dashboardActionsscreenEditCategories()}},
      .onMenuSelected = [this](const std::string& id) { onMenu(id); },
      .filterCount =
          mode_ == ActionsViewMode::jobs ? (jobsStatus_ ? 1 : 0) : ref_.read(actionsFilterProvider).count(),
      .searchActive = searching,
  };
  if (search.isExpanded) {
    options.searchField = Gtk::make_managed<widgets::SearchBarWidget>(
        texts_, widgets::SearchType::actions,
        widgets::bindSearchBar(
            ref_, actionsSearchProvider,
            [](const ActionsSearchState& s) {
              return widgets::SearchBarState{s.fullTextQuery, s.filters.size(), s.isExpanded};
            }),
        [this] { container_.read(actionsSearchProvider.notifier()).clearSearch(); });
  }
  return Gtk::make_managed<widgets::ActivityHeader>(t, std::move(options));
}

Gtk::Widget* ActionsScreen::selectionBar() {
  const AppLocalizations& t = *texts_;
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar->set_size_request(-1, 52);
  bar->set_margin_start(16);
  bar->set_margin_end(16);
  widgets::setAutomationId(*bar, "actions.selection_bar");
  Gtk::Label* title = widgets::makeDomainLabel(
      selected_.empty() ? t.dashboardActionsScreenSelectItems()
                        : t.actionsSelectedCount(static_cast<std::int64_t>(selected_.size())),
      TextRole::titleMedium, css::kTextPrimary, {.maxLines = 1});
  widgets::markHeading(*title);
  widgets::markLiveRegion(*title);
  bar->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  if (!selected_.empty()) {
    auto* move = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*move, css::kIconButton);
    move->set_image(*widgets::makeGlyph(Glyph::tag, 20));
    move->set_tooltip_text(t.actionsMoveToCategoryTooltip());
    widgets::setAccessibleName(*move, t.actionsMoveToCategoryTooltip());
    widgets::setAutomationId(*move, "actions.selection.move");
    move->signal_clicked().connect(
        [this] { engine::spawn(pickCategoryAndMove(selected_), alive_, "move picker"); });
    bar->pack_start(*move, Gtk::PACK_SHRINK);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*remove, css::kIconButton);
    Gtk::Image* trash = widgets::makeGlyph(Glyph::trash, 20);
    theme::setCssClass(*trash, css::kDangerText);
    remove->set_image(*trash);
    remove->set_tooltip_text(t.actionsDeleteSelectedTooltip());
    widgets::setAccessibleName(*remove, t.actionsDeleteSelectedTooltip());
    widgets::setAutomationId(*remove, "actions.selection.delete");
    remove->signal_clicked().connect([this] { engine::spawn(bulkDelete(), alive_, "bulk delete"); });
    bar->pack_start(*remove, Gtk::PACK_SHRINK);
  }
  auto* done = Gtk::make_managed<Gtk::Button>(t.commonDone());
  theme::setCssClass(*done, css::kTextButton);
  widgets::setAutomationId(*done, "actions.selection.done");
  done->signal_clicked().connect([this] { exitSelectMode(); });
  bar->pack_start(*done, Gtk::PACK_SHRINK);
  return bar;
}

Gtk::Widget* ActionsScreen::body() {
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  if (search.hasFilters()) return searchResults();
  switch (mode_) {
    case ActionsViewMode::jobs:
      return jobs();
    case ActionsViewMode::categorized:
      return categories();
    case ActionsViewMode::chronological:
      return timeline();
  }
  return timeline();
}

Gtk::Widget* ActionsScreen::listState(const std::exception_ptr& error, bool empty, bool loading,
                                      bool loadedOnce) {
  const AppLocalizations& t = *texts_;
  if (!empty) return nullptr;
  const bool timelineLayout = mode_ != ActionsViewMode::categorized;
  if (loading && !loadedOnce)
    return Gtk::make_managed<widgets::ActionsScreenSkeleton>(
        timelineLayout ? widgets::ActionsSkeletonLayout::timeline : widgets::ActionsSkeletonLayout::sections);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(*gap(24), Gtk::PACK_SHRINK);
  if (error) {
    auto* failure = Gtk::make_managed<widgets::RecoveryErrorView>(
        error,
        [this] {
          ActionsFeedNotifier& feed = container_.read(actionsFeedProvider.notifier());
          engine::spawn(feed.refresh(), alive_, "ActionsFeed.refresh");
          CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
          engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
        },
        t, widgets::RecoveryErrorOptions{.errorTitle = t.actionsLoadFailedTitle()});
    widgets::setAutomationId(*failure, "actions.error");
    box->pack_start(*failure, Gtk::PACK_SHRINK);
    return box;
  }
  widgets::EmptyStateOptions empty_;
  if (!ref_.read(actionsFilterProvider).empty()) {
    empty_ = {.title = t.actionsFilteredEmptyTitle(),
              .actionLabel = t.actionsClearFilter(),
              .onAction = [this] { container_.read(actionsFilterProvider.notifier()).set(ActionsFilter{}); }};
  } else {
    box->pack_start(*emptyGuide(), Gtk::PACK_SHRINK);
    return box;
  }
  auto* state = Gtk::make_managed<widgets::EmptyState>(std::move(empty_));
  widgets::setAutomationId(*state, "actions.empty");
  box->pack_start(*state, Gtk::PACK_SHRINK);
  return box;
}

// The first-use guide: what fills this list, and the three workflows that do, in the order the user's
// onboarding preferences give (once the profile has answered; the order is then kept for the screen).
Gtk::Widget* ActionsScreen::emptyGuide() {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  widgets::setAutomationId(*column, "actions.empty");
  column->set_margin_start(16);
  column->set_margin_end(16);
  Gtk::Label* title = widgets::makeDomainLabel(t.actionsEmptyGuideTitle(), theme::TextRole::titleMedium,
                                               theme::css::kTextPrimary, {.maxWidthChars = 0});
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  column->pack_start(*widgets::makeDomainLabel(t.actionsEmptyGuideBody(), theme::TextRole::bodyMedium,
                                               theme::css::kTextSecondary, {.maxWidthChars = 0}),
                     Gtk::PACK_SHRINK);
  if (!guideOrder_) {
    const engine::AsyncValue<BasicProfile>& profile = ref_.read(profileProvider);
    if (profile.hasValue()) {
      guideOrder_ = emptyGuideOrder(profile.value().preferredCapabilities);
    } else if (profile.hasError()) {
      guideOrder_ = emptyGuideOrder({});
    }
  }
  if (!guideOrder_) return column;
  std::vector<Gtk::Widget*> rows;
  for (const VelmoraCapability capability : *guideOrder_) {
    std::string label;
    AppIconTone tone = AppIconTone::blue;
    std::function<void()> tap;
    if (capability == VelmoraCapability::aiAssistant) {
      label = t.actionsEmptyGuideCallAi();
      tone = AppIconTone::violet;
      tap = [this] {
        const WorkflowStarters starters = container_.read(workflowStartersProvider);
        if (!starters.callInternalAI) return devWarn("Actions: no AI call to start", "ActionsScreen");
        engine::spawn(starters.callInternalAI(), alive_, "guide AI call");
      };
    } else if (capability == VelmoraCapability::meetingRecorder) {
      label = t.workflowRecord();
      tone = AppIconTone::rose;
      tap = [this] {
        const WorkflowStarters starters = container_.read(workflowStartersProvider);
        if (!starters.startMeetingRecorder)
          return devWarn("Actions: no meeting recorder to start", "ActionsScreen");
        engine::spawn(starters.startMeetingRecorder(context_.router(), *this), alive_, "guide recorder");
      };
    } else {
      label = t.actionsEmptyGuideReceptionist();
      tap = [this] { context_.router().push(routes::inboundAgentTemplates.str()); };
    }
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{.icon = static_cast<widgets::Glyph>(capabilityIcon(capability).codePoint),
                                    .iconColor = widgets::ThemeColor::tone(tone),
                                    .title = label,
                                    .chevron = true,
                                    .onTap = tap,
                                    .padding = widgets::Insets::symmetric(16, 12)});
    widgets::setAutomationId(row->target(), "actions.empty." + std::string(capability.id()));
    rows.push_back(row);
  }
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentWithIcons);
  card->set_margin_top(12);
  column->pack_start(*card, Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* ActionsScreen::tile(const ActionResponse& item, bool showCategory, bool showContact) {
  const std::string id = item.id;
  const bool selected = std::find(selected_.begin(), selected_.end(), id) != selected_.end();
  const auto contactName = [this](std::string_view number) {
    return container_.read(contactsCacheProvider.notifier()).lookupByPhone(std::string(number));
  };
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  TileLook look{.item = item,
                .selectMode = selectMode_,
                .selected = selected,
                .dragging = dragging_,
                .selectedCount = selected_.size(),
                .showCategory = showCategory,
                .showContact = showContact,
                .showCompleted = completing_.contains(id),
                .isActive = shown && shown->id == id && adaptive::isExpandedOrLarger(*this),
                .contactsGeneration = contactsGeneration_};
  if (Gtk::Widget* kept = keptTile(id, look)) return kept;
  if (item.isJob() && !selectMode_) {
    // A call task has its own card; it asks before it deletes.
    auto* job = Gtk::make_managed<JobTile>(
        texts_, item,
        JobTileOptions{
            .onTap = [this, item] { engine::spawn(openItem(item), alive_, "open item"); },
            .onDelete = [this, item] { engine::spawn(deleteItem(item, false), alive_, "delete job item"); },
            .navigator = &context_.router().rootNavigator(),
            .contactName = contactName});
    return &keepTile(id, std::move(look), listAnchor_.wrap(*job, "item-" + id));
  }
  ActionItemTileOptions options{
      .isSelectMode = selectMode_,
      .isSelected = selected,
      .isDragging = dragging_,
      .selectedCount = static_cast<int>(selected_.size()),
      .showCategory = showCategory,
      .showContact = showContact,
      .contactName = contactName,
      .contactMeta = [this](const std::string& actor) -> Gtk::Widget* {
        return Gtk::make_managed<OutcomeContactMeta>(container_, actor);
      },
      .showCompleted = completing_.contains(id),
      .onTap = [this, item] { engine::spawn(openItem(item), alive_, "open item"); },
      .onSelectToggle = [this, id] { toggleSelected(id); },
      .onStatusToggle = [this, item] { engine::spawn(toggleStatus(item), alive_, "status toggle"); },
      .onDelete = [this, item] { engine::spawn(confirmAndDelete(item), alive_, "delete item"); },
      .onMoveToCategory =
          [this, id] {
            std::vector<std::string> ids = selected_;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            engine::spawn(pickCategoryAndMove(ids), alive_, "move picker");
          },
      .onDragStarted = [this](const Glib::RefPtr<Gdk::DragContext>& drag) { dragStarted(drag); },
      .onDragEnded = [this] { dragEnded(); },
  };
  options.isActive = look.isActive;
  return &keepTile(
      id, std::move(look),
      listAnchor_.wrap(*Gtk::make_managed<ActionItemTile>(texts_, item, std::move(options)), "item-" + id));
}

Gtk::Widget* ActionsScreen::keptTile(const std::string& id, const TileLook& look) {
  const auto found = keptTiles_.find(id);
  if (found == keptTiles_.end() || found->second.used || gtk_widget_get_parent(found->second.widget) ||
      !(found->second.look == look))
    return nullptr;
  found->second.used = true;
  Gtk::Widget* tile = Glib::wrap(found->second.widget);
  // Wrapped when it was built; the key may have been taken by a tile gone since.
  listAnchor_.rewrap(*tile, "item-" + id);
  return tile;
}

Gtk::Widget& ActionsScreen::keepTile(const std::string& id, TileLook look, Gtk::Widget& tile) {
  KeptTile& kept = keptTiles_[id];
  // An item shown twice in one render keeps its first tile; the second lives with its list only.
  if (kept.used) return tile;
  if (kept.widget) {
    if (!gtk_widget_get_parent(kept.widget)) gtk_widget_destroy(kept.widget);
    g_object_unref(kept.widget);
  }
  kept = KeptTile{std::move(look), GTK_WIDGET(g_object_ref(tile.gobj())), true};
  return tile;
}

void ActionsScreen::unparentKeptTiles() {
  for (auto& [id, kept] : keptTiles_) {
    kept.used = false;
    if (GtkWidget* parent = gtk_widget_get_parent(kept.widget))
      gtk_container_remove(GTK_CONTAINER(parent), kept.widget);
  }
}

void ActionsScreen::dropUnusedTiles() {
  for (auto it = keptTiles_.begin(); it != keptTiles_.end();) {
    if (it->second.used) {
      ++it;
      continue;
    }
    if (!gtk_widget_get_parent(it->second.widget)) gtk_widget_destroy(it->second.widget);
    g_object_unref(it->second.widget);
    it = keptTiles_.erase(it);
  }
}

void ActionsScreen::dropKeptTiles() {
  for (auto& [id, kept] : keptTiles_) {
    // A tile still in a list goes with that list; one waiting unparented goes now.
    if (!gtk_widget_get_parent(kept.widget)) gtk_widget_destroy(kept.widget);
    g_object_unref(kept.widget);
  }
  keptTiles_.clear();
}

Gtk::Widget* ActionsScreen::seriesTile(const RecurringEventGroup& group, bool showContact) {
  const AppLocalizations& t = *texts_;
  const bool expanded = ref_.read(expansionStateProvider).isSeriesExpanded(group.seriesId);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* head = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*head, css::kRoundedTapTarget);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_start(4);
  row->set_margin_end(16);
  row->set_size_request(-1, 56);
  auto* iconBox = Gtk::make_managed<Gtk::Box>();
  iconBox->set_size_request(48, 48);
  Gtk::Image* icon = widgets::makeGlyph(Glyph::calendarBlank, 24);
  theme::setCssClass(*icon, css::kTextSecondary);
  iconBox->set_center_widget(*icon);
  row->pack_start(*iconBox, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(*widgets::makeDomainLabel(outsideDisplayText(group.title), TextRole::titleSmall,
                                             css::kTextPrimary, {.maxLines = 2}),
                   Gtk::PACK_SHRINK);
  std::string details = group.recurrenceDisplay.value_or(t.dashboardActionItemTileRepeats());
  if (group.firstInstance.eventDateTime())
    details =
        formatOutcomeWhen(widgets::formatScopeOf(t), *group.firstInstance.eventDateTime()) + " · " + details;
  if (showContact && !isPersonalActor(group.firstInstance.actor))
    details +=
        " · " + PhoneNumberService::formatForDisplayLtr(outsideDisplayText(*group.firstInstance.actor));
  text->pack_start(
      *widgets::makeDomainLabel(details, TextRole::bodySmall, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  if (group.hasMultipleInstances()) {
    row->pack_start(*widgets::makeDomainLabel(
                        t.recurringSeriesTileInstanceCount(static_cast<std::int64_t>(group.instanceCount())),
                        TextRole::bodySmall, css::kTextTertiary),
                    Gtk::PACK_SHRINK);
    Gtk::Image* caret = widgets::makeGlyph(expanded ? Glyph::caretUp : Glyph::caretDown, 20);
    theme::setCssClass(*caret, css::kTextTertiary);
    row->pack_start(*caret, Gtk::PACK_SHRINK);
    head->setExpanded(expanded);
  }
  head->add(*row);
  head->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*head, group.title);
  widgets::setAutomationId(*head, "actions.series." + group.seriesId);
  const RecurringEventGroup kept = group;
  head->setOnTap([this, kept] {
    if (!kept.hasMultipleInstances()) {
      engine::spawn(openItem(kept.firstInstance), alive_, "open item");
    } else {
      container_.read(expansionStateProvider.notifier()).toggleRecurringSeries(kept.seriesId);
    }
  });
  head->signal_key_press_event().connect(
      [this, kept](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete) return false;
        engine::spawn(deleteItem(kept.firstInstance, true), alive_, "delete series");
        return true;
      },
      false);
  column->pack_start(*head, Gtk::PACK_SHRINK);
  if (expanded && group.hasMultipleInstances()) {
    for (const ActionResponse& instance : group.instances) {
      auto* line = Gtk::make_managed<widgets::TapTarget>();
      theme::setCssClass(*line, css::kRoundedTapTarget);
      const std::string when = instance.eventDateTime()
                                   ? formatOutcomeWhen(widgets::formatScopeOf(t), *instance.eventDateTime())
                                   : instance.title;
      Gtk::Label* label =
          widgets::makeDomainLabel(when, TextRole::bodyMedium, css::kTextPrimary, {.maxLines = 1});
      label->set_margin_start(60);
      label->set_margin_top(8);
      label->set_margin_bottom(8);
      line->add(*label);
      line->setRole(widgets::TapTarget::Role::button);
      widgets::setAccessibleName(*line, when);
      widgets::setAutomationId(*line, "actions.series.instance." + instance.id);
      line->setOnTap([this, instance] { engine::spawn(openItem(instance), alive_, "open item"); });
      line->signal_key_press_event().connect(
          [this, instance](GdkEventKey* event) {
            if (event->keyval != GDK_KEY_Delete) return false;
            engine::spawn(deleteItem(instance, false), alive_, "delete occurrence");
            return true;
          },
          false);
      column->pack_start(*line, Gtk::PACK_SHRINK);
    }
  }
  return column;
}

void ActionsScreen::groupedCards(Gtk::Box& into, const std::vector<TimelineEntry>& entries, bool showCategory,
                                 std::optional<std::string> headerActor, bool showContact) {
  std::vector<Gtk::Widget*> pending;
  const auto flush = [&] {
    if (pending.empty()) return;
    auto* card = Gtk::make_managed<widgets::AppGroupedCard>(pending, 60);
    into.pack_start(*card, Gtk::PACK_SHRINK);
    pending.clear();
  };
  const auto contactShown = [&](const std::optional<std::string>& actor) {
    if (!showContact) return false;
    if (!headerActor || isPersonalActor(headerActor)) return true;
    return actor != headerActor;
  };
  for (const TimelineEntry& entry : entries) {
    if (const auto* group = std::get_if<RecurringEventGroup>(&entry)) {
      pending.push_back(seriesTile(*group, contactShown(group->firstInstance.actor)));
    } else {
      const ActionResponse& item = std::get<ActionResponse>(entry);
      pending.push_back(tile(item, showCategory, contactShown(item.actor)));
      if (item.isJob()) flush();
    }
  }
  flush();
}

Gtk::Widget* ActionsScreen::callHeader(const ActionResponse& item) {
  const AppLocalizations& t = *texts_;
  const bool hasCall = !item.callSid.empty();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_size_request(-1, 48);
  Gtk::Image* phone = widgets::makeGlyph(Glyph::phone, 16);
  theme::setCssClass(*phone, css::kTextTertiary);
  if (!hasCall) phone->set_opacity(0);
  row->pack_start(*phone, Gtk::PACK_SHRINK);
  if (!isPersonalActor(item.actor)) {
    const std::string actor = outsideDisplayText(*item.actor);
    const bool number = looksLikePhoneNumber(actor);
    Gtk::Label* who =
        widgets::makeDomainLabel(number ? PhoneNumberService::formatForDisplayLtr(actor) : actor,
                                 TextRole::labelLarge, css::kTextPrimary, {.maxLines = 1});
    // A number is shown whole; the time beside it gives way first.
    if (number) who->set_ellipsize(Pango::ELLIPSIZE_NONE);
    row->pack_start(*who, Gtk::PACK_SHRINK);
  }
  const std::string when =
      formatOutcomeWhen(widgets::formatScopeOf(t),
                        std::chrono::time_point_cast<std::chrono::system_clock::duration>(item.createdAt));
  row->pack_start(
      *widgets::makeDomainLabel(when, TextRole::labelMedium, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_EXPAND_WIDGET);
  if (!hasCall) return row;
  Gtk::Image* chevron = widgets::makeGlyph(Glyph::caretRight, 16);
  theme::setCssClass(*chevron, css::kTextTertiary);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  auto* target = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*target, css::kRoundedTapTarget);
  target->add(*row);
  target->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*target, t.actionsOpenConversationLabel(when));
  const std::string callSid = item.callSid;
  target->setOnTap([this, callSid] {
    if (isToolItemId(callSid)) context_.router().push(routes::conversation(callSid));
  });
  return target;
}

Gtk::Widget* ActionsScreen::foldedSection(const std::string& title, bool expanded, std::size_t count,
                                          std::function<void()> toggle, Gtk::Widget* children,
                                          const std::string& id) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* head = Gtk::make_managed<widgets::TapTarget>();
  theme::setCssClass(*head, css::kRoundedTapTarget);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(8);
  row->set_margin_end(8);
  row->set_size_request(-1, 48);
  Gtk::Image* icon = widgets::makeGlyph(
      id.find("past") != std::string::npos ? Glyph::clockCounterClockwise : Glyph::checkCircle, 20);
  theme::setCssClass(*icon, css::kTextTertiary);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(
      *widgets::makeDomainLabel(title, TextRole::titleSmall, css::kTextSecondary, {.maxLines = 1}),
      Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*widgets::makeDomainLabel(std::to_string(count), TextRole::bodyMedium, css::kTextTertiary),
                  Gtk::PACK_SHRINK);
  Gtk::Image* caret = widgets::makeGlyph(expanded ? Glyph::caretUp : Glyph::caretDown, 20);
  theme::setCssClass(*caret, css::kTextTertiary);
  row->pack_start(*caret, Gtk::PACK_SHRINK);
  head->add(*row);
  head->setRole(widgets::TapTarget::Role::button);
  head->setExpanded(expanded);
  widgets::setAccessibleName(*head, title);
  widgets::setAutomationId(*head, "actions.section." + id);
  head->setOnTap(std::move(toggle));
  column->pack_start(*head, Gtk::PACK_SHRINK);
  if (expanded) column->pack_start(*children, Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* ActionsScreen::timeline() {
  const AppLocalizations& t = *texts_;
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  if (Gtk::Widget* state = listState(feed.error, feed.items.empty(), feed.isLoading, feed.loadedOnce))
    return state;
  const ExpansionState& expansion = ref_.read(expansionStateProvider);
  const std::int64_t now = epochSeconds(std::chrono::system_clock::now());
  std::vector<ActionResponse> past, completed, open;
  for (const ActionResponse& item : feed.items) {
    if (item.isEvent() && item.eventTime.value_or(0) < now &&
        (!item.isRecurring || (item.recurrenceEnd.value_or(0) != 0 && *item.recurrenceEnd < now))) {
      past.push_back(item);
    } else if (item.isAction() && item.isCompleted() && !completing_.contains(item.id)) {
      completed.push_back(item);
    } else {
      open.push_back(item);
    }
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->pack_start(*gap(8), Gtk::PACK_SHRINK);
  // Runs of adjacent items of one call, each under its call header.
  const std::vector<TimelineEntry> collapsed = RecurringGrouper::collapseRecurringPreserveOrder(open);
  const auto keyOf = [](const TimelineEntry& entry) {
    if (const auto* group = std::get_if<RecurringEventGroup>(&entry))
      return group->firstInstance.callSid.empty() ? std::string("Recurring") : group->firstInstance.callSid;
    const ActionResponse& item = std::get<ActionResponse>(entry);
    return item.callSid.empty() ? std::string("General") : item.callSid;
  };
  for (std::size_t start = 0; start < collapsed.size();) {
    std::size_t end = start + 1;
    while (end < collapsed.size() && keyOf(collapsed[end]) == keyOf(collapsed[start])) ++end;
    const std::vector<TimelineEntry> run(collapsed.begin() + static_cast<std::ptrdiff_t>(start),
                                         collapsed.begin() + static_cast<std::ptrdiff_t>(end));
    const ActionResponse& first = std::holds_alternative<RecurringEventGroup>(run.front())
                                      ? std::get<RecurringEventGroup>(run.front()).firstInstance
                                      : std::get<ActionResponse>(run.front());
    column->pack_start(*callHeader(first), Gtk::PACK_SHRINK);
    groupedCards(*column, run, true, first.actor);
    start = end;
  }
  if (!feed.hasMore) {
    if (!past.empty()) {
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      std::vector<TimelineEntry> entries(past.begin(), past.end());
      groupedCards(*rows, entries, true, std::nullopt);
      column->pack_start(*gap(16), Gtk::PACK_SHRINK);
      column->pack_start(
          *foldedSection(
              t.collapsibleSectionPastEvents(), expansion.pastEventsExpanded, past.size(),
              [this] { container_.read(expansionStateProvider.notifier()).togglePastEvents(); }, rows,
              "past"),
          Gtk::PACK_SHRINK);
    }
    if (!completed.empty()) {
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      std::vector<TimelineEntry> entries(completed.begin(), completed.end());
      groupedCards(*rows, entries, true, std::nullopt);
      column->pack_start(*gap(16), Gtk::PACK_SHRINK);
      column->pack_start(
          *foldedSection(
              t.searchFilterStatusCompleted(), expansion.completedActionsExpanded, completed.size(),
              [this] { container_.read(expansionStateProvider.notifier()).toggleCompletedActions(); }, rows,
              "completed"),
          Gtk::PACK_SHRINK);
    }
  }
  return column;
}

Gtk::Widget* ActionsScreen::categoryHeader(const std::string& category) {
  const AppLocalizations& t = *texts_;
  const std::string label = categoryDisplayName(category, t);
  auto* box = Gtk::make_managed<Gtk::EventBox>();
  Gtk::Label* title =
      sectionTitle(looksLikePhoneNumber(category) ? PhoneNumberService::formatForDisplayLtr(label) : label);
  box->add(*title);
  widgets::setAutomationId(*box, "actions.category." + category);
  if (selectMode_) {
    std::vector<Gtk::TargetEntry> targets{Gtk::TargetEntry(kActionItemDragTarget, Gtk::TARGET_SAME_APP)};
    box->drag_dest_set(targets, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
    box->signal_drag_data_received().connect([this, category](const Glib::RefPtr<Gdk::DragContext>& drag, int,
                                                              int, const Gtk::SelectionData& data, guint,
                                                              guint time) {
      const std::string id = data.get_data_as_string();
      drag->drag_finish(!id.empty(), false, time);
      if (!id.empty())
        Glib::signal_idle().connect_once(
            sigc::track_obj([this, id, category] { dropOnCategory(id, category); }, *this));
    });
    box->signal_drag_motion().connect(
        [this, box](const Glib::RefPtr<Gdk::DragContext>&, int x, int y, guint) {
          widgets::setWidgetCss(*box, "border: 2px solid alpha(currentColor, 0.4); border-radius: 12px;");
          dragMotion(*box, x, y);
          return false;
        });
    box->signal_drag_leave().connect(
        [box](const Glib::RefPtr<Gdk::DragContext>&, guint) { widgets::setWidgetCss(*box, ""); });
  }
  return box;
}

Gtk::Widget* ActionsScreen::categories() {
  const AppLocalizations& t = *texts_;
  const CategorizedActionsState& lists = ref_.read(categorizedActionsProvider);
  const ActionsFilter& filter = ref_.read(actionsFilterProvider);
  const ExpansionState& expansion = ref_.read(expansionStateProvider);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  const std::int64_t now = epochSeconds(std::chrono::system_clock::now());
  const bool structured = filter.structured() && lists.singleCategoryCount() > 0;
  if (structured) {
    std::vector<ActionResponse> todo = lists.pendingActions, done;
    for (const ActionResponse& item : lists.completedActions)
      (completing_.contains(item.id) ? todo : done).push_back(item);
    const bool showCategory = !filter.category, showContact = !filter.actor;
    if (!lists.futureEvents.empty()) {
      column->pack_start(*sectionTitle(t.dashboardActionsscreenUpcomingSection()), Gtk::PACK_SHRINK);
      groupedCards(*column, RecurringGrouper::createMixedTimeline(lists.futureEvents), showCategory,
                   std::nullopt, showContact);
    }
    if (!todo.empty()) {
      column->pack_start(*sectionTitle(t.dashboardActionsscreenToDo()), Gtk::PACK_SHRINK);
      groupedCards(*column, std::vector<TimelineEntry>(todo.begin(), todo.end()), showCategory, std::nullopt,
                   showContact);
    }
    if (!lists.pastEvents.empty()) {
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      groupedCards(*rows, std::vector<TimelineEntry>(lists.pastEvents.begin(), lists.pastEvents.end()),
                   showCategory, std::nullopt, showContact);
      column->pack_start(*gap(16), Gtk::PACK_SHRINK);
      column->pack_start(
          *foldedSection(
              t.collapsibleSectionPastEvents(), expansion.pastEventsExpanded, lists.pastEvents.size(),
              [this] { container_.read(expansionStateProvider.notifier()).togglePastEvents(); }, rows,
              "past"),
          Gtk::PACK_SHRINK);
    }
    if (!done.empty()) {
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      groupedCards(*rows, std::vector<TimelineEntry>(done.begin(), done.end()), showCategory, std::nullopt,
                   showContact);
      column->pack_start(*gap(16), Gtk::PACK_SHRINK);
      column->pack_start(
          *foldedSection(
              t.searchFilterStatusCompleted(), expansion.completedActionsExpanded, done.size(),
              [this] { container_.read(expansionStateProvider.notifier()).toggleCompletedActions(); }, rows,
              "completed"),
          Gtk::PACK_SHRINK);
    }
    return column;
  }
  if (Gtk::Widget* state = listState(lists.error, lists.allItems.empty(), lists.isLoading, lists.loadedOnce))
    return state;
  // One block per category, "work" and "Work" side by side.
  std::vector<std::string> names;
  std::map<std::string, std::vector<ActionResponse>> byCategory;
  for (const ActionResponse& item : lists.allItems) {
    const std::string category = categoryOf(item);
    if (!byCategory.contains(category)) names.push_back(category);
    byCategory[category].push_back(item);
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  if (dragging_) {
    dropTargetsShown_ = true;
    // While a row is dragged the list is only its drop targets: every known category.
    const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
    const std::vector<std::string> targets = known.valueOrNull() ? *known.valueOrNull() : names;
    for (const std::string& category : targets) {
      auto* card = Gtk::make_managed<widgets::AppCard>(
          *categoryHeader(category),
          widgets::AppCardOptions{.padding = widgets::Insets::symmetric(16, 0), .radius = 12});
      column->pack_start(*card, Gtk::PACK_SHRINK);
    }
    return column;
  }
  for (const std::string& category : names) {
    std::vector<ActionResponse> upcoming, past, open, done;
    for (const ActionResponse& item : byCategory[category]) {
      if (item.isEvent()) {
        (item.eventTime.value_or(0) >= now || item.isSeriesActive() ? upcoming : past).push_back(item);
      } else if (!item.isCompleted() || completing_.contains(item.id)) {
        open.push_back(item);
      } else {
        done.push_back(item);
      }
    }
    column->pack_start(*categoryHeader(category), Gtk::PACK_SHRINK);
    std::vector<TimelineEntry> openBlock = RecurringGrouper::createMixedTimeline(upcoming);
    openBlock.insert(openBlock.end(), open.begin(), open.end());
    if (!openBlock.empty()) groupedCards(*column, openBlock, false, std::nullopt);
    for (const auto& [kind, items] :
         {std::pair{std::string("past_"), past}, std::pair{std::string("completed_"), done}}) {
      if (items.empty()) continue;
      const std::string key = kind + category;
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      groupedCards(*rows, std::vector<TimelineEntry>(items.begin(), items.end()), false, std::nullopt);
      column->pack_start(
          *foldedSection(
              kind == "past_" ? t.collapsibleSectionPastEvents() : t.searchFilterStatusCompleted(),
              expansion.expandedCategorySections.contains(key), items.size(),
              [this, key] { container_.read(expansionStateProvider.notifier()).toggleCategorySection(key); },
              rows, key),
          Gtk::PACK_SHRINK);
    }
  }
  return column;
}

Gtk::Widget* ActionsScreen::jobs() {
  const ActionsFeedState& feed = ref_.read(actionsFeedProvider);
  std::vector<TimelineEntry> shown;
  for (const ActionResponse& item : feed.items) {
    if (item.isJob() && (!jobsStatus_ || item.status == *jobsStatus_)) shown.emplace_back(item);
  }
  if (Gtk::Widget* state = listState(feed.error, shown.empty(), feed.isLoading, feed.loadedOnce))
    return state;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*gap(8), Gtk::PACK_SHRINK);
  groupedCards(*column, shown, false, std::nullopt);
  return column;
}

Gtk::Widget* ActionsScreen::searchResults() {
  const AppLocalizations& t = *texts_;
  const ActionsSearchState& search = ref_.read(actionsSearchProvider);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  widgets::setAutomationId(*column, "actions.search_results");
  if (search.isLoading && !search.isLoadingMore && !search.results.empty()) {
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->pulse();
    column->pack_start(*bar, Gtk::PACK_SHRINK);
  }
  if (search.results.empty()) {
    if (search.isLoading) {
      column->pack_start(
          *Gtk::make_managed<widgets::ActionsScreenSkeleton>(widgets::ActionsSkeletonLayout::search),
          Gtk::PACK_SHRINK);
      return column;
    }
    if (search.error) {
      column->pack_start(
          *Gtk::make_managed<widgets::RecoveryErrorView>(
              search.error,
              [this] {
                ActionsSearchNotifier& s = container_.read(actionsSearchProvider.notifier());
                engine::spawn(s.search(), alive_, "ActionsSearch.search");
              },
              t, widgets::RecoveryErrorOptions{.errorTitle = t.dashboardActionsscreenSearchFailed()}),
          Gtk::PACK_SHRINK);
      return column;
    }
    const std::string query = widgets::trimmedText(search.fullTextQuery);
    widgets::EmptyStateOptions empty{.title = query.empty() ? t.dashboardActionsscreenNoResultsFound()
                                                            : t.activitySearchNoResults(query)};
    if (!query.empty() && !search.filters.empty())
      empty.message = t.dashboardActionsscreenTryAdjustingYourSearchOrFilt();
    column->pack_start(*gap(24), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<widgets::EmptyState>(std::move(empty)), Gtk::PACK_SHRINK);
    return column;
  }
  // Hits as rows, in runs of actions and of other items, one card each.
  std::vector<Gtk::Widget*> run;
  std::optional<bool> runIsAction;
  const auto flush = [&] {
    if (run.empty()) return;
    column->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(run, 60), Gtk::PACK_SHRINK);
    run.clear();
  };
  for (const ActionEventSearchResult& hit : search.results) {
    ActionResponse item;
    item.type = hit.isAction() ? "action" : "event";
    item.id = hit.id;
    item.title = hit.title;
    item.status = hit.status;
    item.actor = hit.actor;
    item.category = hit.category.value_or("");
    if (hit.startTime)
      item.eventTime =
          std::chrono::duration_cast<std::chrono::seconds>(hit.startTime->time_since_epoch()).count();
    item.createdAt = hit.createdAt;
    if (runIsAction && *runIsAction != hit.isAction()) flush();
    runIsAction = hit.isAction();
    const bool wasSelect = selectMode_;
    selectMode_ = false;
    run.push_back(tile(item, true, true));
    selectMode_ = wasSelect;
  }
  flush();
  return column;
}

void ActionsScreen::loadMoreNearEnd() {
  const Glib::RefPtr<Gtk::Adjustment> view = scroll_.get_vadjustment();
  if (view->get_upper() - (view->get_value() + view->get_page_size()) >= 200) return;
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
  container_.read(actionsSearchProvider.notifier()).clearSearch();
  mode_ = mode;
  if (mode == ActionsViewMode::categorized) {
    CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
    engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
  }
  render();
}

void ActionsScreen::enterSelectMode() {
  selectMode_ = true;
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
  for (ActionsViewMode mode :
       {ActionsViewMode::chronological, ActionsViewMode::categorized, ActionsViewMode::jobs}) {
    if (id == modeId(mode)) return selectView(mode);
  }
}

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
  dragging_ = false;
  selected_.clear();
  render();
}

void ActionsScreen::showFilter() {
  if (mode_ == ActionsViewMode::jobs) {
    engine::spawn(
        [](ActionsScreen* self) -> engine::Task<void> {
          engine::Task<std::optional<std::string>> sheet =
              showJobsFilterSheet(self->modal(), self->jobsStatus_);
          const std::optional<std::string> status = co_await std::move(sheet);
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
  const std::vector<std::string> ids = selected_;
  ActionItemOperations operations(container_);
  engine::Task<std::exception_ptr> request = operations.bulkDelete(ids);
  const std::exception_ptr failure = co_await std::move(request);
  if (failure) {
    reportFailure(failure, t.actionsBulkDeleteFailed(n));
    co_return;
  }
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  if (shown && std::find(ids.begin(), ids.end(), shown->id) != ids.end())
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
  selected_.clear();
  selectMode_ = false;
  render();
  widgets::AppNotificationOverlay::show(*this, t.dashboardActionsscreenDeletedItems(n), false, true);
}

engine::Task<void> ActionsScreen::pickCategoryAndMove(std::vector<std::string> ids) {
  const AppLocalizations& t = *texts_;
  if (ids.empty()) co_return;
  const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
  const std::vector<std::string> names =
      known.valueOrNull() ? *known.valueOrNull() : std::vector<std::string>{};
  if (names.empty()) {
    widgets::AppNotificationOverlay::show(*this, t.dashboardActionsscreenNoCategoriesAvailable());
    co_return;
  }
  std::set<std::string> current;
  const std::vector<ActionResponse> loaded = allLoadedItems(container_);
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
  ActionItemOperations operations(container_);
  engine::Task<std::exception_ptr> request = operations.moveToCategory(ids, category);
  const std::exception_ptr failure = co_await std::move(request);
  dragging_ = false;
  if (failure) {
    render();
    reportFailure(failure, t.actionsMoveFailed(n));
    co_return;
  }
  selected_.clear();
  render();
  widgets::AppNotificationOverlay::show(
      *this, t.dashboardActionsscreenMovedItemsToCategory(n, categoryDisplayName(category, t)), false, true);
}

void ActionsScreen::dragStarted(const Glib::RefPtr<Gdk::DragContext>& drag) {
  forgetDragContext();
  if (drag) {
    // The row that started the drag leaves with the list it stood in, and its own end of drag with it: the
    // drag's context tells when it is over. The screen lets go of it at the end, or when it goes first.
    dragContext_ = drag;
    dragHandlers_ = {
        g_signal_connect(drag->gobj(), "dnd-finished", G_CALLBACK(+[](GdkDragContext*, gpointer self) {
                           static_cast<ActionsScreen*>(self)->dragEnded();
                         }),
                         this),
        g_signal_connect(drag->gobj(), "cancel",
                         G_CALLBACK(+[](GdkDragContext*, GdkDragCancelReason, gpointer self) {
                           static_cast<ActionsScreen*>(self)->dragEnded();
                         }),
                         this)};
  }
  dragging_ = true;
  scheduleRender();
}

void ActionsScreen::forgetDragContext() {
  if (dragContext_) {
    for (const gulong handler : dragHandlers_) g_signal_handler_disconnect(dragContext_->gobj(), handler);
  }
  dragHandlers_.clear();
  dragContext_.reset();
}

void ActionsScreen::releaseHeldList() {
  if (!heldDuringDrag_) return;
  gtk_widget_destroy(heldDuringDrag_);
  g_object_unref(heldDuringDrag_);
  heldDuringDrag_ = nullptr;
}

void ActionsScreen::dragEnded() {
  forgetDragContext();
  stopAutoScroll();
  autoScrollSpeed_ = 0;
  // The end may come from the held row's own handler: it goes after that handler returns.
  if (heldDuringDrag_)
    Glib::signal_idle().connect_once(sigc::track_obj([this] { releaseHeldList(); }, *this));
  if (!dragging_) return;
  dragging_ = false;
  scheduleRender();
}

void ActionsScreen::dragMotion(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* window = widget.get_toplevel();
  if (!window || !window->get_is_toplevel()) return;
  int windowX = 0, windowY = 0;
  if (!widget.translate_coordinates(*window, x, y, windowX, windowY)) return;
  dragUpdate(windowY);
}

void ActionsScreen::dragUpdate(double windowY) {
  if (!dragging_) return;
  const Gtk::Widget* window = get_toplevel();
  if (!window || !window->get_is_toplevel()) return;
  autoScrollSpeed_ = autoScrollSpeed(windowY, window->get_allocated_height());
  if (autoScrollSpeed_ == 0) {
    stopAutoScroll();
  } else {
    startAutoScroll();
  }
}

void ActionsScreen::startAutoScroll() {
  if (autoScroll_.connected()) return;
  autoScroll_ = Glib::signal_timeout().connect(sigc::track_obj([this] { return autoScrollTick(); }, *this),
                                               kAutoScrollTickMs);
}

void ActionsScreen::stopAutoScroll() { autoScroll_.disconnect(); }

bool ActionsScreen::autoScrollTick() {
  // Only the drop targets scroll this way; anywhere else the ticker ends at its first tick.
  if (!dragging_ || !dropTargetsShown_ || autoScrollSpeed_ == 0) return false;
  const Glib::RefPtr<Gtk::Adjustment> view = scroll_.get_vadjustment();
  const std::optional<double> next =
      autoScrollStep(view->get_value(), view->get_upper() - view->get_page_size(), autoScrollSpeed_);
  // At an end it waits, in case the pointer turns back.
  if (next) view->set_value(*next);
  return true;
}

void ActionsScreen::dropOnCategory(const std::string& id, const std::string& category) {
  std::vector<std::string> ids = selected_;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  dragging_ = false;
  stopAutoScroll();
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
    // The event sheet is the calendar's, handed in with the tool item sheets.
    const widgets::ToolItemSheets sheets = ref_.read(widgets::toolItemSheetsProvider);
    if (!sheets.eventSheet) co_return;
    engine::Task<std::optional<nlohmann::json>> sheet = sheets.eventSheet(modal(), item.toJson());
    const std::optional<nlohmann::json> saved = co_await std::move(sheet);
    if (!saved) co_return;
  } else {
    engine::Task<bool> sheet = showActionItemDetailSheet(modal(), ref_, item, std::nullopt, std::nullopt);
    if (!co_await std::move(sheet)) co_return;
  }
  ActionsFeedNotifier& feed = container_.read(actionsFeedProvider.notifier());
  engine::spawn(feed.refresh(), alive_, "ActionsFeed.refresh");
  CategorizedActionsNotifier& lists = container_.read(categorizedActionsProvider.notifier());
  engine::spawn(lists.refresh(), alive_, "CategorizedActions.refresh");
}

engine::Task<void> ActionsScreen::confirmAndDelete(ActionResponse item) {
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
  std::optional<RecurrenceEditScope> scope;
  if (!item.isAction() && item.isRecurring) {
    engine::Task<std::optional<RecurrenceEditScope>> asking =
        widgets::showRecurrenceDeleteScope(modal(), RecurrenceDeleteContext::of(item, fromHeader));
    scope = co_await std::move(asking);
    if (!scope) co_return;
  }
  ActionItemOperations operations(container_);
  engine::Task<ActionItemOperations::Deleted> request = operations.deleteItem(item, scope);
  const ActionItemOperations::Deleted deleted = co_await std::move(request);
  if (deleted.failure) {
    reportFailure(deleted.failure,
                  item.isAction() ? t.actionsDeleteActionItemFailed() : t.actionsDeleteEventFailed());
    co_return;
  }
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  if (shown && std::find(deleted.ids.begin(), deleted.ids.end(), shown->id) != deleted.ids.end())
    container_.read(selectedActionProvider.notifier()).set(std::nullopt);
}

engine::Task<void> ActionsScreen::toggleStatus(ActionResponse item) {
  if (!item.isAction()) co_return;
  const std::string status = item.isCompleted() ? "open" : "completed";
  if (auto found = completing_.find(item.id); found != completing_.end()) {
    found->second.disconnect();
    completing_.erase(found);
  }
  const bool completing = status == "completed";
  if (completing) {
    // Shown done in its open place for a while, then among the completed items.
    const std::string id = item.id;
    completing_[id] = Glib::signal_timeout().connect(
        [this, id] {
          finishCompletion(id);
          return false;
        },
        kCompletionMs);
  }
  ActionItemOperations operations(container_);
  engine::Task<std::exception_ptr> request = operations.setStatus(item, status, completing);
  scheduleRender();
  const std::exception_ptr failure = co_await std::move(request);
  if (!failure) co_return;
  if (auto found = completing_.find(item.id); found != completing_.end()) {
    found->second.disconnect();
    completing_.erase(found);
  }
  scheduleRender();
  reportFailure(failure, texts_->actionItemUpdateFailed());
}

void ActionsScreen::finishCompletion(const std::string& id) {
  completing_.erase(id);
  container_.read(actionsFeedProvider.notifier()).clearCompleting(id);
  container_.read(categorizedActionsProvider.notifier()).clearCompleting(id);
  scheduleRender();
}

}  // namespace velmora::actions
