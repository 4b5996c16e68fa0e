#include "engine/router/view/router_view.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "engine/router/view/gtk_dialog.h"
#include "engine/router/view/gtk_frame.h"
#include "engine/router/view/gtk_screen.h"

namespace velmora::engine {
namespace {

// With VELMORA_REPORT_FRAMES set (the start-up benchmark sets it), the view writes to standard error, in
// every build type, the first frame in which each page it builds is drawn whole: "velmora: page drawn:
// <location>", once no page transition around it runs any more.
bool reportsDrawnPages() {
  static const bool reports = g_getenv("VELMORA_REPORT_FRAMES") != nullptr;
  return reports;
}

bool outsideAnyTransition(const Gtk::Widget& widget) {
  for (const Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent()) {
    if (const auto* stack = dynamic_cast<const Gtk::Stack*>(w); stack && stack->get_transition_running()) {
      return false;
    }
  }
  return true;
}

void reportWhenDrawnWhole(Gtk::Widget& widget, const std::string& location) {
  auto connection = std::make_shared<sigc::connection>();
  *connection = widget.signal_draw().connect(
      [&widget, location, connection](const Cairo::RefPtr<Cairo::Context>&) {
        if (outsideAnyTransition(widget)) {
          g_printerr("velmora: page drawn: %s\n", location.c_str());
          connection->disconnect();
        }
        return false;
      },
      true);
}

Gtk::StackTransitionType slide(bool towardsStart) {
  return towardsStart ? Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT : Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT;
}

}  // namespace

RouterView::RouterView(Router& router)
    : router_(router), layers_([this](std::uint64_t id) { router_.rootNavigator().dismiss(id); }) {
  root_.set_hexpand(true);
  root_.set_vexpand(true);
  watchTransitions(root_);
  layers_.add(root_);
  add(layers_);
  root_.show();
  layers_.show();
  stackChanges_ = router_.stackChanges().listen([this] { sync(); });
  dialogChanges_ = router_.rootNavigator().changes().listen([this] { syncDialogs(); });
  sync();
  syncDialogs();
}

RouterView::~RouterView() {
  stackChanges_.reset();
  dialogChanges_.reset();
  flushIdle_.disconnect();
  dialogs_.clear();
  for (auto& [stack, connection] : transitionWatches_) connection.disconnect();
  transitionWatches_.clear();
  // Slots belong to the records, not to the frames that show them, and a frame may hold on to its slot (the
  // child it was given) to its very end: so each frame goes before its slot, the innermost first, and the
  // slot then takes the screens still inside it. The root stack takes the rest.
  struct Framed {
    Gtk::Widget* widget;
    std::unique_ptr<Gtk::Stack>* slot;
    std::size_t depth;
  };
  std::vector<Framed> framed;
  for (Retiree& retiree : retiring_) {
    if (retiree.slot) framed.push_back({retiree.widget, &retiree.slot, retiree.depth});
  }
  for (auto& [shell, frame] : frames_) framed.push_back({frame.widget, &frame.slot, frame.depth});
  std::stable_sort(framed.begin(), framed.end(),
                   [](const Framed& a, const Framed& b) { return a.depth > b.depth; });
  for (const Framed& frame : framed) {
    if (frame.widget) gtk_widget_destroy(frame.widget->gobj());
    frame.slot->reset();
  }
  retiring_.clear();
  frames_.clear();
  screens_.clear();
}

void RouterView::watchTransitions(Gtk::Stack& stack) {
  Gtk::Stack* target = &stack;
  transitionWatches_[target] = stack.property_transition_running().signal_changed().connect([this, target] {
    if (!target->get_transition_running()) scheduleFlush();
  });
}

void RouterView::scheduleFlush() {
  if (flushIdle_.connected()) return;
  flushIdle_ = Glib::signal_idle().connect([this] {
    flushRetiring();
    return false;
  });
}

void RouterView::flushRetiring() {
  std::vector<Retiree> pending = std::move(retiring_);
  retiring_.clear();
  // Screens first, then frames from the innermost out, so that nothing is removed from a container that is
  // already gone.
  std::stable_sort(pending.begin(), pending.end(), [](const Retiree& a, const Retiree& b) {
    if (static_cast<bool>(a.slot) != static_cast<bool>(b.slot)) return !a.slot;
    return a.depth > b.depth;
  });
  std::set<Gtk::Stack*> destroyedSlots;
  for (Retiree& retiree : pending) {
    if (destroyedSlots.contains(retiree.container)) continue;  // went with its frame
    if (retiree.container->get_transition_running()) {
      retiring_.push_back(std::move(retiree));
      continue;
    }
    if (retiree.slot) {
      destroyedSlots.insert(retiree.slot.get());
      if (auto watch = transitionWatches_.find(retiree.slot.get()); watch != transitionWatches_.end()) {
        watch->second.disconnect();
        transitionWatches_.erase(watch);
      }
    }
    // gtkmm keeps a managed widget alive when it is only removed from its container; destroying it in place
    // removes it and deletes it. A frame goes before its slot: it may hold on to the child it was given until
    // its very end.
    gtk_widget_destroy(retiree.widget->gobj());
    retiree.slot.reset();  // destroys the screens still inside it
  }
  std::erase_if(retiring_, [&](const Retiree& r) { return destroyedSlots.contains(r.container); });
}

Gtk::Widget* RouterView::screenFor(std::string_view pageKey) const {
  const auto found = screens_.find(pageKey);
  return found == screens_.end() ? nullptr : found->second.widget;
}

Gtk::Widget* RouterView::frameFor(const ShellRoute* shell) const {
  const auto found = frames_.find(shell);
  return found == frames_.end() ? nullptr : found->second.widget;
}

Gtk::Widget* RouterView::currentScreen() const { return screenFor(router_.stack().back().pageKey()); }

Gtk::Window* RouterView::dialogWindow(std::uint64_t id) const {
  const auto found = dialogs_.find(id);
  return found == dialogs_.end() ? nullptr : found->second.get();
}

Gtk::StackTransitionType RouterView::transitionType(PageTransition transition, bool backward) {
  auto settings = get_settings();
  if (settings && !settings->property_gtk_enable_animations().get_value())
    return Gtk::STACK_TRANSITION_TYPE_NONE;
  if (transition == PageTransition::kAdaptive) {
    transition =
        get_allocated_width() >= adaptiveFadeMinWidth_ ? PageTransition::kFade : PageTransition::kSlide;
  }
  // A new page comes in from the trailing side: from the right in left-to-right text, from the left
  // otherwise.
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  switch (transition) {
    case PageTransition::kNone:
      return Gtk::STACK_TRANSITION_TYPE_NONE;
    case PageTransition::kFade:
      return Gtk::STACK_TRANSITION_TYPE_CROSSFADE;
    case PageTransition::kDefault:
    case PageTransition::kSlide:
    case PageTransition::kAdaptive:
      break;
  }
  return slide(backward == rtl);
}

void RouterView::sync() {
  // Copies: a builder called below may navigate, which changes the router's stack under this sync (the router
  // then announces the newer stack once this round is over).
  const std::vector<StackEntry> stack = router_.stack();
  const StackEntry& top = stack.back();

  // Back when the new top was already below the old one; forward for a new page, a replacement or a new
  // chain.
  const bool firstPage = previousKeys_.empty();
  const bool backward =
      !firstPage &&
      std::find(previousKeys_.begin(), previousKeys_.end(), top.pageKey()) != previousKeys_.end() &&
      previousKeys_.back() != top.pageKey();
  PageTransition transition = top.route ? top.route->transition : PageTransition::kFade;
  std::chrono::milliseconds duration =
      top.route ? top.route->transitionDuration : std::chrono::milliseconds(0);
  if (backward) {
    transition = previousTransition_;
    duration = previousDuration_;
  }
  if (firstPage || router_.changedAtOnce()) transition = PageTransition::kNone;
  const Gtk::StackTransitionType type = transitionType(transition, backward);
  if (duration.count() == 0) duration = defaultDuration_;

  Gtk::Stack* container = &root_;
  std::vector<Gtk::Widget*> chain;
  for (std::size_t depth = 0; depth < top.shells.size(); ++depth) {
    Frame& frame = ensureFrame(top.shells[depth], depth, *container, top.state);
    chain.push_back(frame.widget);
    container = frame.slot.get();
  }
  Screen& screen = ensureScreen(top, *container);
  chain.push_back(screen.widget);

  // Only the outermost stack whose visible child changes animates; the ones inside it switch at once.
  Gtk::Stack* level = &root_;
  bool animated = false;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const bool changes = level->get_visible_child() != chain[i];
    reveal(*level, *chain[i], changes && !animated ? type : Gtk::STACK_TRANSITION_TYPE_NONE, duration);
    if (changes && !animated) lastChanged_ = level;
    animated = animated || changes;
    if (i < top.shells.size()) level = frames_.at(top.shells[i]).slot.get();
  }

  previousKeys_.clear();
  for (const StackEntry& entry : stack) previousKeys_.push_back(entry.pageKey());
  previousTransition_ = top.route ? top.route->transition : PageTransition::kFade;
  previousDuration_ = top.route ? top.route->transitionDuration : std::chrono::milliseconds(0);
  dropUnused();
}

void RouterView::rebuild() {
  for (auto& [key, screen] : screens_)
    retiring_.push_back(Retiree{screen.container, screen.widget, nullptr, 0});
  screens_.clear();
  for (auto& [shell, frame] : frames_)
    retiring_.push_back(Retiree{frame.container, frame.widget, std::move(frame.slot), frame.depth});
  frames_.clear();
  // The new widgets take the place of the old ones at once, without a transition.
  previousKeys_.clear();
  sync();
  scheduleFlush();
}

void RouterView::reveal(Gtk::Stack& container, Gtk::Widget& widget, Gtk::StackTransitionType type,
                        std::chrono::milliseconds duration) {
  if (container.get_visible_child() == &widget) return;
  container.set_transition_type(type);
  container.set_transition_duration(static_cast<guint>(duration.count()));
  container.set_visible_child(widget);
}

RouterView::Frame& RouterView::ensureFrame(const ShellRoute* shell, std::size_t depth, Gtk::Stack& container,
                                           const RouterState& state) {
  if (auto found = frames_.find(shell); found != frames_.end()) return found->second;
  Frame frame;
  frame.depth = depth;
  frame.container = &container;
  frame.slot = std::make_unique<Gtk::Stack>();
  frame.slot->set_hexpand(true);
  frame.slot->set_vexpand(true);
  frame.slot->show();
  watchTransitions(*frame.slot);
  const auto* factory = dynamic_cast<const GtkFrame*>(shell->frame.get());
  Gtk::Widget* widget = nullptr;
  if (factory) {
    try {
      widget = factory->build(router_, *shell, state, *frame.slot);
    } catch (const std::exception& error) {
      g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router view: a shell frame failed: %s", error.what());
    }
  }
  if (!widget) {
    // Without a usable frame the shell's pages still show, in a plain box.
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (!frame.slot->get_parent()) box->pack_start(*frame.slot, Gtk::PACK_EXPAND_WIDGET);
    widget = box;
  }
  frame.widget = Gtk::manage(widget);
  frame.widget->show();
  container.add(*frame.widget);
  return frames_.emplace(shell, std::move(frame)).first->second;
}

RouterView::Screen& RouterView::ensureScreen(const StackEntry& entry, Gtk::Stack& container) {
  if (auto found = screens_.find(entry.pageKey()); found != screens_.end()) return found->second;
  Screen screen;
  screen.container = &container;
  screen.widget = Gtk::manage(buildScreen(entry));
  screen.widget->show();
  if (reportsDrawnPages()) reportWhenDrawnWhole(*screen.widget, entry.state.fullPath);
  container.add(*screen.widget);
  return screens_.emplace(entry.pageKey(), screen).first->second;
}

Gtk::Widget* RouterView::buildScreen(const StackEntry& entry) {
  if (entry.isError()) {
    if (const auto* factory = dynamic_cast<const GtkScreen*>(router_.errorScreen().get())) {
      try {
        if (Gtk::Widget* widget = factory->build(router_, entry.state)) return widget;
      } catch (const std::exception& error) {
        g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router view: the error screen failed: %s",
              error.what());
      }
    }
    return buildErrorScreen(entry.state);
  }
  RouterState failed = entry.state;
  const auto* factory = dynamic_cast<const GtkScreen*>(entry.route->screen.get());
  if (!factory) {
    failed.error = "The route " + entry.state.fullPath + " has no GTK screen";
    return buildErrorScreen(failed);
  }
  try {
    if (Gtk::Widget* widget = factory->build(router_, entry.state)) return widget;
    failed.error = "The screen of " + entry.state.fullPath + " built nothing";
  } catch (const std::exception& error) {
    failed.error = "The screen of " + entry.state.fullPath + " failed: " + error.what();
  }
  g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router view: %s", failed.error->c_str());
  return buildErrorScreen(failed);
}

// The plain error screen for apps that give none: the reason, and a way back.
Gtk::Widget* RouterView::buildErrorScreen(const RouterState& state) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_halign(Gtk::ALIGN_CENTER);
  auto* label = Gtk::make_managed<Gtk::Label>(state.error.value_or("This page cannot be shown"));
  label->set_line_wrap(true);
  label->set_max_width_chars(60);
  label->set_selectable(true);
  auto* back = Gtk::make_managed<Gtk::Button>("Back");
  back->set_halign(Gtk::ALIGN_CENTER);
  back->signal_clicked().connect([this] { router_.popOrGo(router_.initialLocation()); });
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->pack_start(*back, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// Pages of branches that are not on screen keep their widgets (hidden in their frame's slot), so switching
// back to a branch shows the very widgets that were left there.
void RouterView::dropUnused() {
  std::set<std::string, std::less<>> keys;
  std::set<const ShellRoute*> shells;
  for (const StackEntry* entry : router_.pages()) {
    keys.insert(entry->pageKey());
    shells.insert(entry->shells.begin(), entry->shells.end());
  }
  bool dropped = false;
  for (auto it = screens_.begin(); it != screens_.end();) {
    if (keys.contains(it->first)) {
      ++it;
      continue;
    }
    retiring_.push_back(Retiree{it->second.container, it->second.widget, nullptr, 0});
    it = screens_.erase(it);
    dropped = true;
  }
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (shells.contains(it->first)) {
      ++it;
      continue;
    }
    Frame& frame = it->second;
    retiring_.push_back(Retiree{frame.container, frame.widget, std::move(frame.slot), frame.depth});
    it = frames_.erase(it);
    dropped = true;
  }
  if (dropped) scheduleFlush();
}

void RouterView::syncDialogs() {
  if (syncingDialogs_) {
    dialogsChangedWhileSyncing_ = true;
    return;
  }
  syncingDialogs_ = true;
  do {
    dialogsChangedWhileSyncing_ = false;
    syncDialogsOnce();
  } while (dialogsChangedWhileSyncing_);
  syncingDialogs_ = false;
}

void RouterView::syncDialogsOnce() {
  // A copy: a builder that opens or closes a dialog changes the navigator's list while we walk it.
  const std::vector<DialogEntry> open = router_.rootNavigator().dialogs();
  for (auto it = dialogs_.begin(); it != dialogs_.end();) {
    const bool stillOpen =
        std::any_of(open.begin(), open.end(), [&](const DialogEntry& e) { return e.id == it->first; });
    if (stillOpen) {
      ++it;
      continue;
    }
    if (!it->second) {
      layers_.drop(it->first);
      it = dialogs_.erase(it);
      continue;
    }
    // Deleted from an idle callback: the close usually comes from a handler of the window's own content.
    Gtk::Window* window = it->second.release();
    window->hide();
    Glib::signal_idle().connect_once([window] { delete window; });
    it = dialogs_.erase(it);
  }
  std::vector<std::uint64_t> failed;
  for (const DialogEntry& entry : open) {
    if (dialogs_.contains(entry.id)) continue;
    const auto* factory = dynamic_cast<const GtkDialog*>(entry.content.get());
    Gtk::Widget* content = nullptr;
    try {
      if (factory) content = factory->build(DialogHandle(router_.rootNavigator(), entry.id));
    } catch (const std::exception& error) {
      g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router view: a dialog failed: %s", error.what());
    }
    if (!content) {
      failed.push_back(entry.id);
      continue;
    }
    if (factory->options().presentation == DialogPresentation::kLayer) {
      // A layer has no window: the entry holds none, and the layers hold the content.
      dialogs_.emplace(entry.id, nullptr);
      layers_.push(entry.id, *Gtk::manage(content), factory->options().closesOnEscape);
      continue;
    }
    auto window = std::make_unique<Gtk::Window>();
    window->set_title(factory->title());
    window->set_modal(true);
    window->set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    if (auto* parent = dynamic_cast<Gtk::Window*>(get_toplevel());
        parent && get_toplevel()->get_is_toplevel()) {
      window->set_transient_for(*parent);
      window->set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    }
    const std::uint64_t id = entry.id;
    window->signal_delete_event().connect([this, id](GdkEventAny*) {
      router_.rootNavigator().dismiss(id);
      return true;
    });
    const bool closesOnEscape = factory->options().closesOnEscape;
    window->signal_key_press_event().connect([this, id, closesOnEscape](GdkEventKey* event) {
      if (event->keyval != GDK_KEY_Escape) return false;
      if (!closesOnEscape) return true;
      router_.rootNavigator().dismiss(id);
      return true;
    });
    window->add(*Gtk::manage(content));
    window->show_all();
    dialogs_.emplace(id, std::move(window));
  }
  // A dialog that cannot be built closes without result, so that whoever awaits it goes on.
  for (std::uint64_t id : failed) router_.rootNavigator().close(id);
}

}  // namespace velmora::engine
