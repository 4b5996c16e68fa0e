#pragma once

// BottomBar: the navigation of compact windows, a floating glass island at the bottom of the window. Its
// lower part holds the primary tabs in one or more rows (as the island layout decides) over a sliding
// selection pill; above them lies the tools tray, where the actions that the current tab's screen publishes
// through the scaffold's TrayController appear as round tool buttons and menu panels.
//
// The tray is closed at first. Dragging or flinging anywhere on the bar pulls it open, a tap on the handle
// at the bar's top edge (or Enter on it) toggles it, Escape closes it; it settles on a critically damped
// spring. Pulling past the tray's full height stretches the bar like a rubber band, and the stretch springs
// back on release. While some of the tab's filters are on, the handle becomes a chip that counts them. With
// the desktop's animations off every change shows its end state at once.
//
// After a tab change with the tray open the previous tab's tools stay on screen, inert, while the tray
// closes. Every tab, the handle, each tool and each menu row is a TapTarget: focusable, Enter and Space, one
// accessibility node with its dotted id ("nav.build", "bottomBar.tools", "activity.filter",
// "activity.more.sort").
//
// BottomBarTools builds the tray's tool buttons and menu panels; BottomBarGeometry holds the bar's
// measurements, which the scaffold also uses to keep its content clear of the bar; NavBarFootprintScope
// carries the height the bottom navigation covers to the views below it.

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/chrome/bottom_bar_geometry.h"
#include "clientcore/app/chrome/bottom_bar_tools.h"
#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/core/widgets/spring_motion.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

class BottomBar : public Gtk::EventBox {
 public:
  BottomBar(const AppLocalizations& texts, std::vector<GlassTabItem> items, int currentIndex,
            std::function<void(int index)> onTap, std::shared_ptr<TrayController> controller,
            BottomBarGeometry geometry, std::function<void(double open)> toolsOpen = nullptr);
  ~BottomBar() override;

  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }
  // New measurements (the window changed width or height).
  void setGeometry(const BottomBarGeometry& geometry, double windowHeight);
  const BottomBarGeometry& geometry() const { return geometry_; }

  TapTarget& tab(int index) { return *tabs_.at(static_cast<std::size_t>(index)); }
  int count() const { return static_cast<int>(tabs_.size()); }
  TapTarget& handle() { return *handle_; }
  Gtk::Widget& indicator() { return *indicator_; }
  // The tool button or menu row with this automation id, if shown.
  TapTarget* tool(const std::string& id) { return tools_.tool(id); }

  double openFraction() const { return open_.value(); }
  double stretch() const { return stretch_.value(); }
  double trayHeight() const { return trayHeight_; }
  bool hasTools() const { return !currentActions().empty(); }
  // Whether the tray shows the previous tab's tools while it closes.
  bool showsHeldTools() const { return held_.has_value(); }
  int activeFilterCount() const { return bottom_bar_tray::activeFilters(currentActions()); }
  bool filterChipShown() const;
  // The bar's full height: the tray's visible part, the stretch and the tab rows.
  double barHeight() const;

  // The drag handlers (the bar's own gesture calls them; upward travel is a negative dy).
  void dragStart();
  void dragUpdate(double dy);
  void dragEnd(double downwardVelocity);
  void dragCancel();
  void toggle();
  void close();

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  const TrayActionList& currentActions() const;
  const TrayActionList& shownActions() const;
  void settle(double target, double velocity = 0);
  bool isOpen() const;
  void onOpen(double value);
  void onStretch(double value);
  void applyGeometry();
  void layoutTabs();
  void moveIndicator(bool animate);
  void placeIndicator(double t);
  void rebuildTools();
  void applyOpen();
  // The handle's texts (the chip's count and the accessible name and description) follow the actions; on
  // every frame of the tray's spring only its look and, when open crosses 0, its name change.
  void refreshHandleTexts();
  void updateHandle();
  void updatePresence(bool animate);
  void measureTray();
  void wireGesture();

  const AppLocalizations& texts_;
  std::vector<GlassTabItem> items_;
  std::function<void(int)> onTap_;
  std::shared_ptr<TrayController> controller_;
  BottomBarGeometry geometry_;
  std::function<void(double)> toolsOpen_;
  int current_;
  double windowHeight_ = 0;

  Gtk::Overlay overlay_;
  GlassPanel panel_{30.5, 30.5};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow trayClip_;
  Gtk::Box trayBox_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow trayScroll_;
  BottomBarTools tools_{texts_, [this] { close(); }};
  Gtk::Box stretchBand_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Fixed rows_;
  Gtk::Box* indicator_ = nullptr;
  std::vector<TapTarget*> tabs_;
  TapTarget* handle_ = nullptr;
  Gtk::Stack handleStack_;
  Gtk::Box grabber_;
  Gtk::Box chip_{Gtk::ORIENTATION_HORIZONTAL, 3};
  Gtk::Label chipLabel_;
  // Built once from the catalog; the chip's text when the count of filters changes.
  std::string showToolsText_;
  std::string hideToolsText_;
  std::string filtersText_;
  int shownFilters_ = -1;
  // What the handle shows now: its expanded state and name, and whether it is offered to the user at all.
  std::optional<bool> handleExpanded_;
  std::optional<bool> handleOffered_;

  SpringMotion open_;
  SpringMotion stretch_;
  Motion indicatorMotion_;
  Motion presence_;
  struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
  };
  Rect indicatorFrom_;
  Rect indicatorTo_;
  double trayHeight_ = 0;
  double dragExtent_ = 0;
  std::optional<double> target_;
  std::optional<TrayActionList> held_;
  bool hadTools_ = false;
  bool dragging_ = false;
  double lastDragY_ = 0;
  gint64 lastDragTime_ = 0;
  double dragVelocity_ = 0;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  engine::Subscription controllerChanges_;
};

}  // namespace velmora::widgets
