#pragma once

// AppPageHeader: the bar at the top of a page: a 56-px row of the leading view (by default the back button,
// left out under the desktop title bar), the title at the start, the actions, and an overflow menu ("More")
// of further actions; an optional view below it. A floating header is transparent over the content it
// scrolls above (the header host puts the scroll-edge wash behind it) and takes every click on its area.
//
// The header follows its window across the compact breakpoint: the default back button appears and leaves
// with the desktop title bar. A header with nothing left to show (no back button, title, actions or bottom
// view) takes no room. The overflow menu opens as a popover at its button; its items are 48-px rows
// of icon and label, disabled when their action has no callback, in the danger colour when destructive.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

struct AppHeaderAction {
  std::string label;
  Glyph icon;
  std::function<void()> onPressed;  // none: listed, disabled
  bool destructive = false;
  std::string automationId;  // of its button, when it has one (a page's header button)
};

// The end-side room that a status band above the page asks the header to keep free: the nearest value
// published above the widget, 0 without one. The navigation chrome publishes it (a negative value withdraws
// it).
double statusBandEndClearance(const Gtk::Widget& widget);
void publishStatusBandEndClearance(Gtk::Widget& holder, double clearance);

struct AppPageHeaderOptions {
  Gtk::Widget* title = nullptr;    // managed
  Gtk::Widget* leading = nullptr;  // managed; replaces the default back button
  std::vector<Gtk::Widget*> actions;
  Gtk::Widget* bottom = nullptr;  // shown under the bar
  bool showBack = true;
  bool localBack = false;
  bool primary = true;  // reserves the top system area (none on this desktop)
  int toolbarHeight = 56;
  std::vector<AppHeaderAction> overflowActions;
  bool floating = false;
  engine::Router* router = nullptr;  // for the default back button
  // The width of the page's column: with one, the bar and the bottom view keep to it as the column does (at
  // most this wide and centred, ConstrainedContent's rule), so that the title starts at the column's start
  // edge in a wide window; the header's surface still spans the page. 0: the whole width.
  int maxWidth = 0;
};

class AppPageHeader : public Gtk::EventBox {
 public:
  AppPageHeader(const AppLocalizations& texts, AppPageHeaderOptions options);

  // Whether a back button (or the given leading view) is shown: showBack, and either localBack or no desktop
  // title bar above the page.
  static bool showsLeading(const Gtk::Widget& widget, bool showBack, bool localBack);
  bool showsLeading() const { return showsLeading(*this, options_.showBack, options_.localBack); }
  // The start inset that lines content under a header up with its title: 16 without a back button, else 72.
  static int metadataStartInset(const Gtk::Widget& widget, bool localBack = false, bool showBack = true);
  // Height 56 plus the bottom view's.
  int preferredHeight() const;

  Gtk::Widget* leadingView() const { return leading_; }
  Gtk::Button* overflowButton() { return overflow_; }
  // Opens the overflow menu at its button (what the button does); the popover is made on first use.
  void openOverflowMenu();
  // The open (or once opened) menu, else null.
  Gtk::Popover* overflowMenu() { return menu_.get(); }
  // The list of the menu's items, and the items in the order of the overflow actions.
  Gtk::Box* overflowList() { return list_.get(); }
  const std::vector<Gtk::Button*>& overflowItems() const { return items_; }
  bool floating() const { return options_.floating; }
  // Shows a hairline under the header while `scroller`'s content is scrolled up under it, so that the edge
  // where the content is cut is marked; the line keeps its pixel while hidden, so the page never moves.
  void dividerWhenScrolled(Gtk::ScrolledWindow& scroller);
  // The hairline, or null before dividerWhenScrolled.
  Gtk::Widget* scrollDivider() const { return divider_; }
  const std::vector<AppHeaderAction>& overflowActions() const { return options_.overflowActions; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  void on_unrealize() override;

 private:
  void follow();
  void buildOverflow(const AppLocalizations& texts);
  void releaseOverflowMenu();

  AppPageHeaderOptions options_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box leadingSlot_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box clearance_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Widget* leading_ = nullptr;
  Gtk::Button* overflow_ = nullptr;
  Gtk::Widget* divider_ = nullptr;
  std::vector<Gtk::Button*> items_;
  std::unique_ptr<Gtk::Box> list_;
  // After the list it shows, so that it goes first.
  std::unique_ptr<Gtk::Popover> menu_;
  adaptive::SizeClassWatcher watcher_;
};

}  // namespace velmora::widgets
