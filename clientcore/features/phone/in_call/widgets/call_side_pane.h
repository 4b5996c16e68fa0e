#pragma once

// CallSidePane: the body of an in-call screen with, when the host says so and the window is of the expanded
// class or wider, the ask-AI chat about the call's conversation beside it, behind a 1-px divider. The pane
// is either the 48-px collapsed rail (the body takes the rest) or the chat itself (body and chat share the
// width three to two); whether it starts collapsed is decided once, by the first window it is shown in
// (collapsed below the wide class), and the person's collapse or expand then holds for the screen's life,
// also across resizes. The chat, live, with its header and not focused by itself, lives while it is open.

#include <gtkmm/box.h>
#include <gtkmm/grid.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::widgets {
class AskAiChatPanel;
class CollapsedChatRail;
}  // namespace velmora::widgets

namespace velmora::phone::calls {

class CallSidePane : public Gtk::Grid {
 public:
  // `body` (managed) fills the pane's first column.
  CallSidePane(Gtk::Widget& body, std::shared_ptr<const AppLocalizations> texts,
               engine::ProviderContainer& container);
  ~CallSidePane() override;

  // Whether the call wants the pane (the window's width decides the rest), and its conversation.
  void update(bool wanted, std::optional<std::string> conversationId);

  // Whether the pane stands beside the body now, and whether it is the rail.
  bool shown() const { return shown_; }
  bool collapsed() const { return collapsed_; }
  void setCollapsed(bool collapsed);
  // The chat while it is open; the rail while collapsed; else null.
  widgets::AskAiChatPanel* panel() const { return panel_; }
  widgets::CollapsedChatRail* rail() const { return rail_; }

 private:
  void widthChanged();
  void rebuild();

  Gtk::Widget& body_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  bool wanted_ = false;
  std::optional<std::string> conversationId_;
  bool wideEnough_ = false;
  bool defaultDecided_ = false;
  bool collapsed_ = true;
  bool shown_ = false;
  Gtk::Box* side_ = nullptr;
  widgets::AskAiChatPanel* panel_ = nullptr;
  widgets::CollapsedChatRail* rail_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
