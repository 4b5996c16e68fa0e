#pragma once

// The frame of the sign-in screens. In a wide window (840 px and more) the sign-in routes are split: the
// marketing panel AuthHeroPanel at the start, the form at the end (5 : 4); AuthShell is the shell route's
// frame that does the split, and AuthSplitLayout the frame each sign-in screen puts its form in: in a wide
// window only the form's side (its header, then the form at most 440 px wide in a card, scrolling), in a
// narrower one a whole page (the header as its app bar, then the form at most 440 px wide on the page
// background). Both follow the window across 840 px, keeping the same form (and the same shell child).
//
//   ShellRoute{.frame = gtkFrame([](Router&, const RouterState&, Gtk::Widget& child) {
//                return Gtk::make_managed<AuthShell>(child, texts); }), .routes = signInRoutes};
//   auto* page = Gtk::make_managed<AuthSplitLayout>(*form, [](AuthHeaderPlacement placement) {
//     return buildHeader(placement);     // the screen's page header; in the wide form not primary, not
//   }, [this] { router_.popOrGo("/login"); });   // floating, with a back button that does onBack
//
// AuthHeroPanel fades its content in once, the first time it is shown (at once with animations off).

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::auth {

class AuthHeroPanel : public Gtk::ScrolledWindow {
 public:
  explicit AuthHeroPanel(const AppLocalizations& texts);

  Gtk::Box& content() { return content_; }
  // 0 before the fade, 1 once it is done.
  double shown() const { return fade_.value(); }
  bool started() const { return started_; }

 private:
  void start();

  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  widgets::Motion fade_;
  bool started_ = false;
};

// One feature of the hero panel: the icon in its tone, the title and a line under it.
Gtk::Widget* authHeroFeatureRow(widgets::Glyph icon, AppIconTone tone, const std::string& title,
                                const std::string& subtitle);

// Whether a window of this class shows the sign-in routes split (expanded or larger).
inline bool isAuthSplit(adaptive::WindowSizeClass sizeClass) {
  return sizeClass >= adaptive::WindowSizeClass::expanded;
}

class AuthShell : public Gtk::EventBox {
 public:
  AuthShell(Gtk::Widget& child, std::shared_ptr<const AppLocalizations> texts);
  ~AuthShell() override;

  bool split() const { return split_; }
  // The hero panel while the window is wide, else null.
  AuthHeroPanel* heroPanel() const { return hero_; }
  Gtk::Widget& child() { return child_; }

 private:
  void arrange(bool split);

  Gtk::Widget& child_;
  std::shared_ptr<const AppLocalizations> texts_;
  bool split_ = false;
  Gtk::Widget* frame_ = nullptr;      // what the shell shows: the page of the split, or the child itself
  Gtk::Container* holder_ = nullptr;  // the container that holds the child now
  AuthHeroPanel* hero_ = nullptr;
  std::unique_ptr<adaptive::SizeClassWatcher> watcher_;
};

// Where a sign-in screen's header goes: beside the hero panel in a wide window (not primary and not
// floating, with a back button doing onBack when the screen gives one and the header has no leading view
// of its own), or as the page's app bar in a narrower one.
struct AuthHeaderPlacement {
  bool wide = false;
  std::function<void()> onBack;
};
using AuthHeaderBuilder = std::function<Gtk::Widget*(const AuthHeaderPlacement& placement)>;

class AuthSplitLayout : public Gtk::EventBox {
 public:
  static constexpr int kFormWidth = 440;

  AuthSplitLayout(Gtk::Widget& form, AuthHeaderBuilder header = nullptr,
                  std::function<void()> onBack = nullptr);
  ~AuthSplitLayout() override;

  bool wide() const { return wide_; }
  Gtk::Widget& form() { return form_; }
  // The header built for the current form of the layout, or null.
  Gtk::Widget* header() const { return header_; }
  // The card around the form in the wide form, else null.
  Gtk::Widget* card() const { return card_; }
  Gtk::ScrolledWindow* scroller() const { return scroller_; }

 private:
  void arrange(bool wide);

  Gtk::Widget& form_;
  AuthHeaderBuilder buildHeader_;
  std::function<void()> onBack_;
  bool wide_ = false;
  Gtk::Widget* frame_ = nullptr;
  Gtk::Container* holder_ = nullptr;
  Gtk::Widget* header_ = nullptr;
  Gtk::Widget* card_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  std::unique_ptr<adaptive::SizeClassWatcher> watcher_;
};

}  // namespace velmora::auth
