#pragma once

// McpServerSheet: the form of the add and edit MCP server sheet: name, server address, the authentication
// mode (none, bearer token, OAuth, API key) and the fields of that mode. The addresses are checked only when
// the submit button is pressed (mcp_server_form.h); a failing one keeps the sheet open with its message
// under the field, and typing in the field clears it. A valid form closes the sheet with its payload.
//
//   std::optional<McpServerPayload> payload = co_await showAppBottomSheet<McpServerPayload>(context,
//       [=](engine::DialogHandle handle) { return Gtk::make_managed<McpServerSheet>(texts, edit, handle); },
//       ...);

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/text_controller.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "engine/router/view/dialog_handle.h"

namespace velmora::integrations {

class McpServerSheet : public Gtk::Box {
 public:
  McpServerSheet(std::shared_ptr<const AppLocalizations> texts, std::optional<MCPServer> edit,
                 engine::DialogHandle handle);

  // Checks the addresses; the payload when the form is valid.
  std::optional<McpServerPayload> submit();

 private:
  // The sheet's sections, top to bottom.
  void buildAddressFields(const McpServerFormStart& start);
  void buildModeChooser();
  void buildTokenFields();
  void buildOAuthFields(const McpServerFormStart& start);
  void buildButtons(bool editing);
  void setMode(std::string mode);
  std::optional<std::string> urlError(const widgets::AppTextField& field) const;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  std::string mode_;
  widgets::AppTextField* name_ = nullptr;
  widgets::AppTextField* url_ = nullptr;
  widgets::AppCapsuleTabs* modes_ = nullptr;
  std::shared_ptr<widgets::TextController> tokenText_;
  widgets::AppTextField* token_ = nullptr;
  widgets::AppTextField* apiKey_ = nullptr;
  Gtk::Box* oauth_ = nullptr;
  widgets::AppTextField* authorizationUrl_ = nullptr;
  widgets::AppTextField* tokenUrl_ = nullptr;
  widgets::AppTextField* clientId_ = nullptr;
  widgets::AppTextField* clientSecret_ = nullptr;
  widgets::AppTextField* scopes_ = nullptr;
};

}  // namespace velmora::integrations
