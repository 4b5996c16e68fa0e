/*
 * Keeps one list of the live back buttons, so that code outside a page can find the button that
 * speaks for it. A button enters the list in its constructor and leaves it in its destructor,
 * which keeps the raw pointers valid; both searches go from the newest to the oldest. The
 * visibility that follow sets, at construction and from the size watcher, decides which of the two
 * searches can pick a button. A press runs onPressed when there is one, and otherwise goes to the
 * router.
 */
#include "clientcore/core/widgets/app_back_button.h"

#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_page_header.h"

namespace velmora::widgets {

bool desktopTitleBarShown(const Gtk::Widget& widget) { return !adaptive::isCompact(widget); }

std::string parentLocation(std::string_view location) {
  // "/settings/privacy/?tab=1" loses its query, then its trailing slash, and gives "/settings";
  // "/settings" and a text without any slash both give "/".
  std::string_view path = location.substr(0, location.find_first_of("?#"));
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

namespace {

// Every back button alive, oldest first.
std::vector<AppBackButton*>& liveButtons() {
  static std::vector<AppBackButton*> buttons;
  return buttons;
}

}  // namespace

bool runHiddenPageBackAction() {
  const std::vector<AppBackButton*>& buttons = liveButtons();
  // The newest page on screen is the one the title bar's back is for.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    if ((*it)->standsInForTitleBar()) {
      (*it)->clicked();
      // Returns at once: the action may close the page, and a button destroyed with it changes the
      // list under the iterator.
      return true;
    }
  }
  return false;
}

AppBackButton* shownPageBackButton() {
  const std::vector<AppBackButton*>& buttons = liveButtons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    AppBackButton* button = *it;
    if (button->get_mapped() && button->enabled() && button->is_sensitive()) return button;
  }
  return nullptr;
}

AppBackButton::AppBackButton(const AppLocalizations& texts, AppBackButtonOptions options)
    : options_(std::move(options)), watcher_(*this, [this](adaptive::WindowSizeClass) { follow(); }) {
  liveButtons().push_back(this);
  const std::string tooltip = options_.tooltip.value_or(texts.commonBack());
  set_image(*makeGlyph(options_.icon.value_or(Glyph::caretLeft), 24));
  set_always_show_image(true);
  set_relief(Gtk::RELIEF_NONE);
  set_tooltip_text(tooltip);
  setAccessibleName(*this, tooltip);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  theme::setCssClass(*this, theme::css::kIconButton);
  theme::setCssClass(*this, theme::css::kBackButton);
  set_sensitive(options_.enabled);
  // Keeps a parent's show_all from bringing back a button that follow has hidden.
  set_no_show_all(true);
  follow();
}

AppBackButton::~AppBackButton() { std::erase(liveButtons(), this); }

bool AppBackButton::standsInForTitleBar() const {
  if (!options_.hideUnderTitleBar || !options_.onPressed || !options_.enabled || get_visible()) return false;
  if (!desktopTitleBarShown(*this)) return false;
  // Hidden itself, and in a page header perhaps its slot and the whole bar too: the page is on screen when
  // its header is mapped; outside a header, when the nearest ancestor that is not hidden is.
  for (const Gtk::Widget* ancestor = get_parent(); ancestor; ancestor = ancestor->get_parent()) {
    if (dynamic_cast<const AppPageHeader*>(ancestor)) return ancestor->get_mapped();
  }
  const Gtk::Widget* ancestor = get_parent();
  while (ancestor && !ancestor->get_visible()) ancestor = ancestor->get_parent();
  return ancestor && ancestor->get_mapped();
}

void AppBackButton::follow() { set_visible(!(options_.hideUnderTitleBar && desktopTitleBarShown(*this))); }

void AppBackButton::on_clicked() {
  if (!options_.enabled) return;
  if (options_.onPressed) {
    // The handler may destroy this button and options_ with it, so a copy on the stack runs, and
    // no member is touched afterwards.
    auto pressed = options_.onPressed;
    pressed();
    return;
  }
  if (!options_.router) return;
  engine::Router& router = *options_.router;
  router.popOrGo(options_.fallbackLocation.value_or(parentLocation(router.location())), options_.result);
}

}  // namespace velmora::widgets
