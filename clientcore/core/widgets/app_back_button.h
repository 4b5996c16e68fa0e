#pragma once

// AppBackButton: the back button of a page: a 48-px icon button that pops the page (with a result, when the
// page was pushed for one) or, when nothing lies below it, goes to a fallback location. Pages in windows that
// are not compact leave it out when they ask to (`hideUnderTitleBar`): the desktop title bar above them
// carries the back button there. A disabled back button is shown but does nothing.
//
// It follows the window across the compact breakpoint and shows or hides itself accordingly.

#include <gtkmm/button.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"

namespace velmora::widgets {

// Whether the desktop title bar, with its own back button, is shown above the pages: in every window that is
// not compact.
bool desktopTitleBarShown(const Gtk::Widget& widget);

// Where a back action goes when nothing can be popped and no fallback is given: the location one segment up
// ("/settings/privacy" gives "/settings"), "/" at the top.
std::string parentLocation(std::string_view location);

// Runs the action of a back button that a page on screen hides under the desktop title bar while having an
// action of its own (a page that steps back through its stages, or asks before it is left), and says whether
// there was one: the title bar's back does this before it pops, so that it goes back as the page would.
bool runHiddenPageBackAction();

class AppBackButton;
// The back button that the page on screen shows and that can be pressed (the newest such button that is
// mapped, visible and enabled), or nullptr: the keyboard's back presses it, since it knows what leaving its
// page means.
AppBackButton* shownPageBackButton();

struct AppBackButtonOptions {
  engine::Router* router = nullptr;  // the default action pops this router
  std::any result;
  std::optional<std::string> fallbackLocation;
  std::function<void()> onPressed;  // replaces the default action
  bool hideUnderTitleBar = false;
  bool enabled = true;
  std::optional<Glyph> icon;           // default: the back arrow
  std::optional<std::string> tooltip;  // default: "Back"
};

class AppBackButton : public Gtk::Button {
 public:
  AppBackButton(const AppLocalizations& texts, AppBackButtonOptions options);
  ~AppBackButton() override;

  // Whether it takes part in the layout now (false while hidden under the title bar).
  bool present() const { return get_visible(); }
  bool enabled() const { return options_.enabled; }
  // Whether it stands hidden under the title bar of a page that is on screen, with an action of its own.
  bool standsInForTitleBar() const;

 protected:
  void on_clicked() override;

 private:
  void follow();

  AppBackButtonOptions options_;
  adaptive::SizeClassWatcher watcher_;
};

}  // namespace velmora::widgets
