#pragma once

// ToolPickerCover: shows the connected-tools picker in place of an editor's page, for an editor that keeps
// the tool choice in its own working copy until it saves (the receptionist editor, the call-task wizard,
// the template editor). Opening hides the page's visible children and packs the picker in their place;
// leaving (the picker's back control, Escape, Alt+Left, or its Done) hides the picker, destroys it once its
// own handler has returned, shows the page again and calls the owner back. "Done" hands the cleaned choice
// to the owner's keep callback; leaving any other way changes nothing. The cover belongs to the page it
// covers and never outlives it.

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/connected_tools_picker.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct ToolPickerCoverOptions {
  std::vector<MCPServerSelection> initialSelection;
  ConnectedToolsAudience audience = ConnectedToolsAudience::callTask;
  // Where the picker would go if it had no page to return to.
  std::string fallbackRoute;
  // Takes the chosen list (after "Done").
  std::function<void(std::vector<MCPServerSelection>)> keep;
  // After the page is shown again, with the choice kept or not.
  std::function<void()> onClosed;
};

class ToolPickerCover {
 public:
  explicit ToolPickerCover(Gtk::Box& page) : page_(page) {}
  ToolPickerCover(const ToolPickerCover&) = delete;
  ToolPickerCover& operator=(const ToolPickerCover&) = delete;

  // Does nothing while the picker is already shown.
  void open(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
            engine::ProviderContainer& container, ToolPickerCoverOptions options);
  void close();
  bool isOpen() const { return picker_ != nullptr; }
  ConnectedToolsPickerScreen* picker() { return picker_; }

 private:
  Gtk::Box& page_;
  ConnectedToolsPickerScreen* picker_ = nullptr;
  std::vector<Gtk::Widget*> covered_;
  std::function<void()> onClosed_;
  sigc::connection focusLater_;
  engine::AliveToken alive_;
};

}  // namespace velmora
