#pragma once

// DesktopTitleBar: the application's own title bar, 42 px across the top of every window that is not
// compact (600 px wide or more). The whole bar moves the window when dragged (from the drag threshold on) and
// maximises or restores it on a double click. At the start edge: the sidebar toggle, the back button and,
// when the build is enrolled with the updater, the update check; at the end edge the three caption buttons
// (minimise or restore, maximise or restore down, close), drawn in the palette of the theme. All window
// operations go through the window manager; the middle caption button follows its maximise and unmaximise
// events and re-reads the state after a restore, so maximising by other means (a shortcut, the system menu)
// switches it too.
//
// The window is decorated client-side and has a title bar of the toolkit's besides (the launcher gives it
// one): while this bar is shown, it has the window manager hide that one, and shows it again when it is
// hidden, so that the window always has exactly one title bar, and compact windows keep the desktop's.
//
// The bar knows no router or provider: the app hands it its actions. Every button is reachable from the
// keyboard and named for assistive technology (the title bar buttons have no pop-up tooltip).

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/platform/window_manager.h"

namespace velmora::widgets {

struct TitleBarActions {
  std::function<void()> toggleSidebar;
  std::function<void()> goBack;
  // Empty when the build is not enrolled with the updater: the bar then shows no update button.
  std::function<void()> checkForUpdates;
};

// One button at the bar's start: a 36 × 36 target with a 30 × 30 face (radius 8) whose hover fill fades in
// and out, and a 22-px icon in the secondary text colour.
class TitleBarButton : public Gtk::Box {
 public:
  static constexpr int kTarget = 36;
  static constexpr int kFace = 30;
  static constexpr int kIconSize = 22;

  TitleBarButton(Glyph icon, const std::string& label, std::function<void()> onPressed);
  ~TitleBarButton() override;

  void setLabel(const std::string& label);
  const std::string& label() const { return label_; }
  bool hovered() const { return hovered_; }
  TapTarget& target() { return *target_; }

 private:
  class Face;
  std::string label_;
  TapTarget* target_ = nullptr;
  Face* face_ = nullptr;
  bool hovered_ = false;
  std::unique_ptr<Motion> hover_;
};

// A caption button: the full height of the bar, its glyph drawn in the palette's text colour; the close
// button turns to the danger colour while hovered.
class CaptionButton : public Gtk::Box {
 public:
  enum class Kind { minimize, maximize, restoreDown, close };
  static constexpr int kWidth = 46;

  CaptionButton(Kind kind, std::function<void()> onPressed);
  ~CaptionButton() override;

  void setKind(Kind kind);
  Kind kind() const { return kind_; }
  TapTarget& target() { return *target_; }

 private:
  class Drawing;
  void updateName();
  Kind kind_;
  TapTarget* target_ = nullptr;
  Drawing* drawing_ = nullptr;
  bool hovered_ = false;
};

class DesktopTitleBar : public Gtk::EventBox {
 public:
  static constexpr int kHeight = 42;

  // Whether the bar is shown for a window `width` logical pixels wide: from 600 px on.
  static bool shouldShowForWidth(double width);
  // Whether the bar is shown in the window of `widget` (a widget outside a window counts as compact; a window
  // not shown yet by the size it opens at).
  static bool shouldShow(const Gtk::Widget& widget);

  DesktopTitleBar(std::shared_ptr<const AppLocalizations> texts,
                  std::shared_ptr<engine::platform::WindowManager> windowManager, TitleBarActions actions);
  ~DesktopTitleBar() override;

  // The toggle's label follows the sidebar state: "Expand sidebar" while collapsed.
  void setSidebarCollapsed(bool collapsed);
  // The labels in another language.
  void setTexts(std::shared_ptr<const AppLocalizations> texts);
  bool isMaximized() const { return maximized_; }

  TitleBarButton& sidebarToggle() { return *toggle_; }
  TitleBarButton& backButton() { return *back_; }
  TitleBarButton* updateButton() { return update_; }
  CaptionButton& minimizeButton() { return *minimize_; }
  CaptionButton& maximizeButton() { return *maximize_; }
  CaptionButton& closeButton() { return *close_; }

  // What a double click on the bar does: restore a maximised window, maximise any other.
  void toggleMaximized();

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_show() override;
  void on_hide() override;

 private:
  Gtk::Box* leadingButtons();
  Gtk::Box* captionButtons();
  void followWindowEvents();
  void followSystemTitleBar();
  void syncMaximizedState();
  void setMaximized(bool maximized);
  void minimizeOrRestore();
  // Runs a window-manager operation; a window that is gone is logged and otherwise ignored.
  void withWindow(const char* what, const std::function<void(engine::platform::WindowManager&)>& operation);

  void relabel();

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<engine::platform::WindowManager> windowManager_;
  TitleBarActions actions_;
  bool maximized_ = false;
  bool sidebarCollapsed_ = false;
  // Where the primary button went down on the bar, until the pointer moves far enough to move the window.
  std::optional<std::pair<double, double>> dragFrom_;
  TitleBarButton* toggle_ = nullptr;
  TitleBarButton* back_ = nullptr;
  TitleBarButton* update_ = nullptr;
  CaptionButton* minimize_ = nullptr;
  CaptionButton* maximize_ = nullptr;
  CaptionButton* close_ = nullptr;
  engine::Subscription events_;
};

}  // namespace velmora::widgets
