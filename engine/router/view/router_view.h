#pragma once

// RouterView: the widget that shows a Router: the screen of the page on top of the stack, inside the frames
// of the shells around it, and the root navigator's dialogs as modal windows over the window that holds the
// view.
//
// One screen widget is built per page and kept while the page is on the stack, so popping back shows the very
// widget that was left, with its state. One frame widget is built per shell and kept while any page of the
// stack is inside it, so changing between pages of a shell (the tabs) never rebuilds the frame. Screens and
// frames are managed widgets owned by the view; the router must outlive the view. The pages of the branches
// of a shell with branches that are not on screen keep their widgets too (hidden in the shell's frame), so a
// switch back to a branch shows its pages as they were left, scroll positions and all.
//
// Dialogs are modal windows, or layers above the pages inside the view for GtkDialogs presented as layers
// (DialogLayers).
//
// Widgets of pages that left the stack are removed from an idle callback, never inside the router call that
// removed the page: that call usually runs in a handler of the leaving screen's own button. While a
// transition moves a leaving widget away it stays until the transition ends.
//
// Changes of the page on top are animated with GtkStack transitions: forward (a new page) with the new page's
// transition, back (a pop) with the reverse of the leaving page's; none at all when the desktop turns
// animations off (gtk-enable-animations), or on the first page.

#include <gtkmm/bin.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/router/view/dialog_layers.h"

namespace velmora::engine {

class RouterView : public Gtk::Bin {
 public:
  explicit RouterView(Router& router);
  RouterView(const RouterView&) = delete;
  RouterView& operator=(const RouterView&) = delete;
  ~RouterView() override;

  // kAdaptive pages fade in when the view is at least this wide, and slide in otherwise.
  void setAdaptiveFadeMinWidth(int width) { adaptiveFadeMinWidth_ = width; }
  void setDefaultTransitionDuration(std::chrono::milliseconds duration) { defaultDuration_ = duration; }

  // Builds every frame and the screen on top again from the stack as it stands, for a change that every
  // widget must show (the language and its writing direction); the pages of other branches are built again
  // when they come back. Open dialogs stay.
  void rebuild();

  // The router the view shows, for a widget inside that opens a dialog of its own accord.
  Router& router() const { return router_; }

  // The widgets the view holds, for the shell and for tests; null when not built.
  Gtk::Widget* screenFor(std::string_view pageKey) const;
  Gtk::Widget* frameFor(const ShellRoute* shell) const;
  // The screen of the page on top.
  Gtk::Widget* currentScreen() const;
  // The window of an open dialog.
  Gtk::Window* dialogWindow(std::uint64_t id) const;
  // The content of an open dialog presented as a layer.
  Gtk::Widget* dialogLayer(std::uint64_t id) const { return layers_.layer(id); }
  // The stack that last changed its visible page (for checking the transition it used).
  const Gtk::Stack* lastChangedStack() const { return lastChanged_; }

 private:
  struct Screen {
    Gtk::Widget* widget = nullptr;
    Gtk::Stack* container = nullptr;
  };
  struct Frame {
    Gtk::Widget* widget = nullptr;
    std::unique_ptr<Gtk::Stack> slot;
    Gtk::Stack* container = nullptr;
    std::size_t depth = 0;
  };

  void sync();
  // Opens and closes dialog windows to match the root navigator. A dialog's builder may itself open or close
  // dialogs: such a change is taken up by another pass once the current one ends, never in the middle of it.
  void syncDialogs();
  void syncDialogsOnce();
  Frame& ensureFrame(const ShellRoute* shell, std::size_t depth, Gtk::Stack& container,
                     const RouterState& state);
  Screen& ensureScreen(const StackEntry& entry, Gtk::Stack& container);
  Gtk::Widget* buildScreen(const StackEntry& entry);
  Gtk::Widget* buildErrorScreen(const RouterState& state);
  void reveal(Gtk::Stack& container, Gtk::Widget& widget, Gtk::StackTransitionType type,
              std::chrono::milliseconds duration);
  struct Retiree {
    Gtk::Stack* container = nullptr;
    Gtk::Widget* widget = nullptr;
    std::unique_ptr<Gtk::Stack> slot;  // set for a frame
    std::size_t depth = 0;
  };

  void dropUnused();
  void watchTransitions(Gtk::Stack& stack);
  void scheduleFlush();
  void flushRetiring();
  Gtk::StackTransitionType transitionType(PageTransition transition, bool backward);

  Router& router_;
  DialogLayers layers_;
  Gtk::Stack root_;
  std::map<std::string, Screen, std::less<>> screens_;
  std::map<const ShellRoute*, Frame> frames_;
  std::map<std::uint64_t, std::unique_ptr<Gtk::Window>> dialogs_;
  // Screens and frames whose pages left the stack, waiting for the idle callback or their transition's end.
  std::vector<Retiree> retiring_;
  std::map<Gtk::Stack*, sigc::connection> transitionWatches_;
  sigc::connection flushIdle_;
  bool syncingDialogs_ = false;
  bool dialogsChangedWhileSyncing_ = false;
  std::vector<std::string> previousKeys_;
  PageTransition previousTransition_ = PageTransition::kNone;
  std::chrono::milliseconds previousDuration_{0};
  const Gtk::Stack* lastChanged_ = nullptr;
  int adaptiveFadeMinWidth_ = 840;
  std::chrono::milliseconds defaultDuration_{220};
  Subscription stackChanges_;
  Subscription dialogChanges_;
};

}  // namespace velmora::engine
