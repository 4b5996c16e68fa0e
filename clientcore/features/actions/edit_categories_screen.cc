/*
 * Shows the category names as a list of tiles and runs the dialogs that change them. The list is
 * always rebuilt whole from two sources, the categories provider and the set of names hidden
 * during a delete, so a change to either has to end in a render. Each change follows one path: a
 * dialog asks, the action items notifier does the work, and the settled outcome becomes a
 * notification. The screen never edits the provider's list itself; it only invalidates the
 * provider to retry or refresh.
 */
#include "clientcore/features/actions/edit_categories_screen.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>

#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/actions/state/action_items_notifier.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::actions {

namespace css = theme::css;
using widgets::Glyph;

// Builds the fixed frame once, header above a scrolling list; only the contents of list_ are
// replaced later.
EditCategoriesScreen::EditCategoriesScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(context),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  widgets::setAutomationId(*this, "actions.categories");
  auto* title = Gtk::make_managed<Gtk::Label>(t.dashboardEditcategoriesscreenEditCategories());
  title->set_xalign(0);
  // Lets a long translated title shrink with an ellipsis instead of forcing the header wider.
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  auto* add = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*add, css::kIconButton);
  add->set_image(*widgets::makeGlyph(Glyph::plus, 20));
  add->set_tooltip_text(t.dashboardEditcategoriesscreenNewCategory());
  widgets::setAccessibleName(*add, t.dashboardEditcategoriesscreenNewCategory());
  widgets::setAutomationId(*add, "actions.categories.add");
  // The coroutine uses this screen after its waits, so alive_ goes along to tie it to the screen's
  // life. alive_ is the last member declared and is therefore destroyed first, before the widgets
  // the coroutine would touch.
  add->signal_clicked().connect([this] { engine::spawn(addCategory(), alive_, "add category"); });
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 t, widgets::AppPageHeaderOptions{.title = title, .actions = {add}, .localBack = true}),
             Gtk::PACK_SHRINK);
  list_.set_margin_start(16);
  list_.set_margin_end(16);
  list_.set_margin_top(12);
  list_.set_margin_bottom(96);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // A Gtk::Box cannot scroll by itself; GTK puts a viewport around it here.
  scroll_.add(list_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  // The value passed in is ignored because render() reads the provider again and combines it with
  // hidden_.
  engine::watchWidget(ref_, categoriesProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<std::string>>&) { render(); });
  widgets::refreshOnF5(*this, [this] { container_.invalidate(categoriesProvider); });
  // The first render is called directly, so the screen has content, at least the skeleton, without
  // waiting for the provider to change.
  render();
  show_all();
}

// Made afresh for every dialog. It takes the root navigator from the route context and this screen
// as the widget the dialog belongs to.
widgets::ModalContext EditCategoriesScreen::modal() {
  return widgets::ModalContext{context_.router().rootNavigator(), texts_, *this};
}

// Replaces the whole content of list_. It can be called at any time and any number of times, since
// it keeps no state of its own between calls.
void EditCategoriesScreen::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(list_);
  // Kept in a local for the whole method, because names below points into it.
  const engine::AsyncValue<std::vector<std::string>> value = ref_.read(categoriesProvider);
  // Builds a new error view on each call. Its retry handler runs long after render() has returned,
  // so it captures only this and none of the locals the outer lambda refers to.
  const auto failure = [&] {
    return Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.invalidate(categoriesProvider); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.actionsCategoriesLoadFailed()});
  };
  // The value is tested before the error, as both can be present. Value and error give the error
  // view above the rows; an error alone gives just the error view; neither gives five skeleton
  // rows.
  if (const std::vector<std::string>* names = value.valueOrNull()) {
    // A failed reload keeps the categories it had below the failure.
    if (value.hasError()) list_.pack_start(*failure(), Gtk::PACK_SHRINK);
    std::vector<Gtk::Widget*> rows;
    for (const std::string& name : *names) {
      // With the names Home and Work and Work in hidden_, one row is built. If both were hidden,
      // the empty state would show although the provider still holds two names.
      if (!hidden_.contains(name)) rows.push_back(row(name));
    }
    if (rows.empty()) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .icon = widgets::Glyph::tag,
          .title = t.dashboardEditcategoriesscreenNoCategoriesYet(),
          .message = t.editCategoriesEmptyBody(),
          .actionLabel = t.dashboardEditcategoriesscreenNewCategory(),
          .onAction = [this] { engine::spawn(addCategory(), alive_, "add category"); },
          .actionIcon = Glyph::plus});
      widgets::setAutomationId(*empty, "actions.categories.empty");
      list_.pack_start(*empty, Gtk::PACK_SHRINK);
    } else {
      list_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    }
  } else if (value.hasError()) {
    list_.pack_start(*failure(), Gtk::PACK_SHRINK);
  } else {
    list_.pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(5, false), Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start out hidden, and the constructor's show_all() reaches only the children
  // present then, so each rebuild has to show its own.
  list_.show_all();
}

// Builds one tile. Every handler copies the name, because the string passed in belongs to a list
// that is gone once render() returns, while the handlers live as long as the tile.
Gtk::Widget* EditCategoriesScreen::row(const std::string& name) {
  const AppLocalizations& t = *texts_;
  auto* more = Gtk::make_managed<Gtk::MenuButton>();
  theme::setCssClass(*more, css::kIconButton);
  more->set_image(*widgets::makeGlyph(Glyph::dotsThree, 20));
  more->set_tooltip_text(t.commonMore());
  widgets::setAccessibleName(*more, t.commonMore());
  // Automation ids use the stored name and the tile's title the display name, so the ids stay the
  // same in every language.
  widgets::setAutomationId(*more, "actions.categories.more." + name);
  auto* menu = Gtk::make_managed<Gtk::Menu>();
  auto* rename = Gtk::make_managed<Gtk::MenuItem>(t.commonRename());
  rename->signal_activate().connect(
      [this, name] { engine::spawn(renameCategory(name), alive_, "rename category"); });
  auto* remove = Gtk::make_managed<Gtk::MenuItem>(t.commonDelete());
  remove->get_style_context()->add_class(std::string(css::kDangerText));
  remove->signal_activate().connect(
      [this, name] { engine::spawn(confirmAndDelete(name), alive_, "delete category"); });
  menu->append(*rename);
  menu->append(*remove);
  // The menu is a popup and not a child of the tile, so the list's show_all() does not reach its
  // items.
  menu->show_all();
  more->set_popup(*menu);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{
          .icon = Glyph::tag, .title = categoryDisplayName(name, t), .trailing = more, .onTap = [this, name] {
            engine::spawn(renameCategory(name), alive_, "rename category");
          }});
  widgets::setAutomationId(*tile, "actions.categories.row." + name);
  // The final false connects this ahead of the widget's default key handler. Returning true for
  // Delete ends the handling there; other keys pass on as usual.
  tile->signal_key_press_event().connect(
      [this, name](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Delete) return false;
        engine::spawn(confirmAndDelete(name), alive_, "delete category");
        return true;
      },
      false);
  return tile;
}

// Asks for a name and adds it. A cancelled dialog or a name of blanks only ends quietly, without
// request or notification; " Garden " is added as "Garden".
engine::Task<void> EditCategoriesScreen::addCategory() {
  const AppLocalizations& t = *texts_;
  engine::Task<std::optional<std::string>> asking =
      widgets::showAppTextInputDialog(modal(), {.title = t.dashboardEditcategoriesscreenNewCategory(),
                                                .label = t.dashboardEditcategoriesscreenCategoryName(),
                                                .submitLabel = t.editCategoriesAddConfirm()});
  const std::optional<std::string> entered = co_await std::move(asking);
  if (!entered || widgets::trimmedText(*entered).empty()) co_return;
  // The change is the lists' own work: this screen only says how it went, when it is still here to.
  engine::Task<void> adding =
      container_.read(actionItemsProvider.notifier()).addCategory(widgets::trimmedText(*entered));
  // settle() hands a failure back as a value, so it can be shown here instead of being thrown out
  // of the coroutine.
  if (const engine::JobOutcome<void> added = co_await engine::settle(std::move(adding)); added.failed()) {
    widgets::showApiErrorNotification(*this, t, added.error(), {.prefix = t.editCategoriesAddFailed()});
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.editCategoriesScreenCategoryAdded(), false, true);
}

// The name is taken by value because the list may be rebuilt, and the row that started this
// destroyed, while the dialog is open.
engine::Task<void> EditCategoriesScreen::renameCategory(std::string name) {
  const AppLocalizations& t = *texts_;
  engine::Task<std::optional<std::string>> asking =
      widgets::showAppTextInputDialog(modal(), {.title = t.dashboardEditcategoriesscreenRenameCategory(),
                                                .label = t.dashboardEditcategoriesscreenCategoryName(),
                                                .submitLabel = t.commonRename(),
                                                .initialValue = name});
  const std::optional<std::string> entered = co_await std::move(asking);
  if (!entered) co_return;
  const std::string next = widgets::trimmedText(*entered);
  // Compared after trimming: entering "Work " for "Work" counts as unchanged and sends nothing.
  // The dialog starts from the stored name, not the display name, so both sides are of the same
  // kind.
  if (next.empty() || next == name) co_return;
  engine::Task<void> renaming = container_.read(actionItemsProvider.notifier()).renameCategory(name, next);
  if (const engine::JobOutcome<void> renamed = co_await engine::settle(std::move(renaming));
      renamed.failed()) {
    widgets::showApiErrorNotification(*this, t, renamed.error(), {.prefix = t.editCategoriesRenameFailed()});
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.editCategoriesScreenCategoryRenamed(), false, true);
}

// The step that both the menu item and the Delete key go through; deleteCategory() does not ask
// again, so it must be reached from here.
engine::Task<void> EditCategoriesScreen::confirmAndDelete(std::string name) {
  const AppLocalizations& t = *texts_;
  engine::Task<bool> asking = widgets::showAppConfirmDialog(
      modal(), {.title = t.editCategoriesDeleteTitle(categoryDisplayName(name, t)),
                .message = t.editCategoriesDeleteMessage(),
                .confirmLabel = t.editCategoriesDeleteConfirm(),
                .destructive = true});
  if (!co_await std::move(asking)) co_return;
  engine::Task<void> deleting = deleteCategory(name);
  co_await std::move(deleting);
}

engine::Task<void> EditCategoriesScreen::deleteCategory(std::string name) {
  const AppLocalizations& t = *texts_;
  // Hidden before the request starts, so the row disappears at once. hidden_ is a plain set that
  // nothing watches, hence the explicit render() after each change to it.
  hidden_.insert(name);
  render();
  engine::Task<void> deleting = container_.read(actionItemsProvider.notifier()).deleteCategory(name);
  if (const engine::JobOutcome<void> deleted = co_await engine::settle(std::move(deleting));
      deleted.failed()) {
    // The name has to leave hidden_ before render(), or the row would stay away. The row is back
    // by the time the notification explains why.
    hidden_.erase(name);
    render();
    widgets::showApiErrorNotification(*this, t, deleted.error(), {.prefix = t.editCategoriesDeleteFailed()});
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.editCategoriesScreenCategoryDeleted(), false, true);
}

}  // namespace velmora::actions
