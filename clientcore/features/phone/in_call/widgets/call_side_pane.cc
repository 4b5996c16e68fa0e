#include "clientcore/features/phone/in_call/widgets/call_side_pane.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/views/ask_ai_chat_panel.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::phone::calls {
namespace {

// Body and open chat share the width in these parts.
constexpr int kBodyColumns = 3;
constexpr int kChatColumns = 2;

}  // namespace

CallSidePane::CallSidePane(Gtk::Widget& body, std::shared_ptr<const AppLocalizations> texts,
                           engine::ProviderContainer& container)
    : body_(body), texts_(std::move(texts)), container_(container) {
  widgets::setAutomationId(*this, "call.sidePane");
  body_.set_hexpand(true);
  body_.set_vexpand(true);
  attach(body_, 0, 0, 1, 1);
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Children change after the allocation, never during it.
    Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
      if (alive) widthChanged();
    });
  });
}

CallSidePane::~CallSidePane() = default;

void CallSidePane::update(bool wanted, std::optional<std::string> conversationId) {
  const bool conversationChanged = conversationId != conversationId_;
  wanted_ = wanted;
  conversationId_ = std::move(conversationId);
  if (panel_ && conversationChanged) panel_->setConversation(conversationId_, true);
  rebuild();
}

void CallSidePane::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  defaultDecided_ = true;
  if (shown_) {
    shown_ = false;  // the side is built anew in its other form
    rebuild();
  }
}

void CallSidePane::widthChanged() {
  const std::optional<int> width = adaptive::windowWidthOf(*this);
  if (!width) return;
  if (!defaultDecided_) {
    defaultDecided_ = true;
    collapsed_ = adaptive::windowSizeClassFor(*width) != adaptive::WindowSizeClass::wide;
  }
  const bool wide = *width >= adaptive::kExpandedMinWidth;
  if (wide == wideEnough_) return;
  wideEnough_ = wide;
  rebuild();
}

void CallSidePane::rebuild() {
  const bool show = wanted_ && wideEnough_ && defaultDecided_;
  if (show == shown_) return;
  shown_ = show;
  if (side_) {
    remove(*side_);
    side_ = nullptr;
    panel_ = nullptr;
    rail_ = nullptr;
  }
  // The grid shares its width out evenly only while the chat is open.
  set_column_homogeneous(show && !collapsed_);
  // The body stays where it is (moving it would take the keyboard focus from it); only its span changes.
  gtk_container_child_set(GTK_CONTAINER(gobj()), GTK_WIDGET(body_.gobj()), "width",
                          show && !collapsed_ ? kBodyColumns : 1, nullptr);
  if (!show) return;

  side_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* divider = Gtk::make_managed<Gtk::Box>();
  divider->set_size_request(1, -1);
  widgets::setWidgetCss(*divider, "background: @velmora_divider;");
  side_->pack_start(*divider, Gtk::PACK_SHRINK);
  if (collapsed_) {
    rail_ = Gtk::make_managed<widgets::CollapsedChatRail>(*texts_, [this] { setCollapsed(false); });
    side_->pack_start(*rail_, Gtk::PACK_SHRINK);
  } else {
    panel_ = Gtk::make_managed<widgets::AskAiChatPanel>(
        texts_, container_,
        widgets::AskAiChatPanelConfig{.conversationId = conversationId_,
                                      .isLive = true,
                                      .showHeader = true,
                                      .onHide =
                                          [this] {
                                            // The chat goes with its own button: leave its handler first.
                                            Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
                                              if (alive) setCollapsed(true);
                                            });
                                          },
                                      .autofocus = false});
    panel_->set_hexpand(true);
    // The chat keeps clear of the divider and the window's edge.
    panel_->set_margin_start(12);
    panel_->set_margin_end(12);
    panel_->set_margin_top(8);
    panel_->set_margin_bottom(8);
    side_->pack_start(*panel_, Gtk::PACK_EXPAND_WIDGET);
  }
  side_->set_vexpand(true);
  attach(*side_, collapsed_ ? 1 : kBodyColumns, 0, collapsed_ ? 1 : kChatColumns, 1);
  side_->show_all();
}

}  // namespace velmora::phone::calls
