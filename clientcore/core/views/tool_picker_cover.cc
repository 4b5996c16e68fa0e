#include "clientcore/core/views/tool_picker_cover.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <utility>

namespace velmora {
namespace {

engine::Task<void> kept() { co_return; }

}  // namespace

void ToolPickerCover::open(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container, ToolPickerCoverOptions options) {
  if (picker_) return;
  // The focus leaves the page before it is hidden, so that no hidden control keeps the keyboard.
  if (auto* window = dynamic_cast<Gtk::Window*>(page_.get_toplevel())) window->unset_focus();
  covered_.clear();
  for (Gtk::Widget* child : page_.get_children()) {
    if (!child->get_visible()) continue;
    covered_.push_back(child);
    child->hide();
  }
  onClosed_ = std::move(options.onClosed);
  std::function<void(std::vector<MCPServerSelection>)> keep = std::move(options.keep);
  picker_ = Gtk::make_managed<ConnectedToolsPickerScreen>(
      std::move(texts), std::move(context), container,
      ConnectedToolsPickerOptions{.initialSelection = std::move(options.initialSelection),
                                  // The choice goes into the owner's working copy only; its save sends it.
                                  .onSave =
                                      [keep](std::vector<MCPServerSelection> choice) {
                                        if (keep) keep(std::move(choice));
                                        return kept();
                                      },
                                  .audience = options.audience,
                                  .fallbackRoute = std::move(options.fallbackRoute),
                                  .onLeave = [this] { close(); }});
  // Escape and Alt+Left leave the picker, not the page under it.
  picker_->signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        const bool back = event->keyval == GDK_KEY_Escape ||
                          (event->keyval == GDK_KEY_Left && (event->state & GDK_MOD1_MASK) != 0);
        if (!back) return false;
        close();
        return true;
      },
      false);
  page_.pack_start(*picker_, Gtk::PACK_EXPAND_WIDGET);
  picker_->show_all();
  if (picker_->child_focus(Gtk::DIR_TAB_FORWARD)) return;
  // Nothing takes the focus while the choice loads (Done waits for it): the first control it shows does, so
  // that Escape reaches the picker.
  focusLater_ = picker_->signal_size_allocate().connect(
      [this, alive = alive_.weak()](Gtk::Allocation&) {
        if (!alive) return;
        Glib::signal_idle().connect_once([this, alive] {
          auto* window = alive && picker_ ? dynamic_cast<Gtk::Window*>(picker_->get_toplevel()) : nullptr;
          if (!window || window->get_focus()) return;
          if (picker_->child_focus(Gtk::DIR_TAB_FORWARD)) focusLater_.disconnect();
        });
      },
      true);
}

void ToolPickerCover::close() {
  if (!picker_) return;
  focusLater_.disconnect();
  Gtk::Widget* picker = picker_;
  picker_ = nullptr;
  picker->hide();
  // Leaving may be the picker's own last step: it goes once that step has returned.
  Glib::signal_idle().connect_once([picker, alive = alive_.weak()] {
    if (alive) gtk_widget_destroy(picker->gobj());
  });
  for (Gtk::Widget* child : covered_) child->show();
  covered_.clear();
  if (onClosed_) {
    std::function<void()> closed = std::move(onClosed_);
    onClosed_ = nullptr;
    closed();
  }
}

}  // namespace velmora
