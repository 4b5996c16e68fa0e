#pragma once

// EditCategoriesScreen ("/actions/edit-categories"): the user adds, renames and deletes the categories that
// group action items and events. Each change goes to the service; then the category list reloads and the
// items the two action lists hold take the new category at once (before their reloads land). A row's menu
// button, a click (rename), the Delete key (delete) and its accessible actions reach every change without a
// pointer. A deleted row stays hidden while its request runs and comes back when it fails.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <set>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::actions {

class EditCategoriesScreen : public Gtk::Box {
 public:
  EditCategoriesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

  engine::Task<void> addCategory();
  engine::Task<void> renameCategory(std::string name);
  engine::Task<void> confirmAndDelete(std::string name);

 private:
  widgets::ModalContext modal();
  void render();
  Gtk::Widget* row(const std::string& name);
  engine::Task<void> deleteCategory(std::string name);
  // The held items of category `from` take category `to`, then both lists reload.

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::set<std::string> hidden_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::ScrolledWindow scroll_;
  engine::AliveToken alive_;
};

}  // namespace velmora::actions
