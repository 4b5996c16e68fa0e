/*
 * Builds a form for one server, shows the fields its authentication mode needs and turns them into
 * a payload. mcpServerFormStart supplies the starting values for a new and an edited server alike,
 * and the build methods create the sections from them. setMode, run at the end of construction, on
 * each map and on a tab change, decides which section is visible. mode_ ties setMode and submit
 * together: it picks both the visible fields and the addresses to check. The submit button closes
 * the dialog handle only when submit returns a payload.
 */
#include "clientcore/features/integrations/widgets/mcp_server_sheet.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <string>

#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::integrations {
namespace {

// The order is that of the tabs in buildModeChooser: a tab's index is looked up here to get its
// mode, so both lists must change together. These strings also go into the payload as authMode.
constexpr std::array<const char*, 4> kModes = {"none", "static_bearer", "oauth_bearer", "custom_header"};

int modeIndex(const std::string& mode) {
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (mode == kModes[i]) return static_cast<int>(i);
  }
  return -1;
}

// Gives the field a text controller of its own that starts with value, replacing any that options
// held. The field is managed, so the container it is packed into owns it and the returned pointer
// is only for access.
widgets::AppTextField* makeField(const std::shared_ptr<const AppLocalizations>& texts,
                                 widgets::AppTextFieldOptions options, const std::string& value,
                                 const char* id) {
  options.controller = std::make_shared<widgets::TextController>(value);
  auto* made = Gtk::make_managed<widgets::AppTextField>(texts, std::move(options));
  widgets::setAutomationId(*made, id);
  return made;
}

// Typing in the field clears the message its last check left.
std::function<void(const std::string&)> clearsError(widgets::AppTextField** target) {
  // Takes the address of the member, not the field, because the callback is made before makeField
  // returns the field that goes into that member. The pointer is read when the text changes and is
  // still null while the field is being built, hence the check.
  return [target](const std::string&) {
    if (*target) (*target)->setError(std::nullopt);
  };
}

}  // namespace

McpServerSheet::McpServerSheet(std::shared_ptr<const AppLocalizations> texts, std::optional<MCPServer> edit,
                               engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), texts_(std::move(texts)), handle_(handle) {
  widgets::setAutomationId(*this, "mcp.server.sheet");
  set_margin_start(24);
  set_margin_end(24);
  set_margin_bottom(24);
  const McpServerFormStart start = mcpServerFormStart(edit);
  mode_ = start.authMode;
  buildAddressFields(start);
  buildModeChooser();
  buildTokenFields();
  buildOAuthFields(start);
  buildButtons(edit.has_value());
  show_all();
  // Comes after show_all, which would undo the hiding, and after all the builders, because setMode
  // uses modes_, token_, apiKey_ and oauth_ unchecked.
  setMode(mode_);
  // The sheet shows all of its content when it opens: the fields of the other modes are hidden again.
  signal_map().connect([this] { setMode(mode_); });
}

void McpServerSheet::buildAddressFields(const McpServerFormStart& start) {
  const AppLocalizations& t = *texts_;
  name_ = makeField(texts_, {.label = t.inboundAgentEmployeeNameLabel(), .autofocus = true}, start.name,
                    "mcp.server.name");
  url_ = makeField(texts_,
                   {.label = t.mcpServerUrl(),
                    .hint = t.mcpServerUrlHint(),
                    .keyboardType = widgets::KeyboardType::url,
                    .onChanged = clearsError(&url_),
                    .autocorrect = false},
                   start.url, "mcp.server.url");
  pack_start(*name_, Gtk::PACK_SHRINK);
  pack_start(*url_, Gtk::PACK_SHRINK);
}

void McpServerSheet::buildModeChooser() {
  const AppLocalizations& t = *texts_;
  auto* modeLabel = Gtk::make_managed<Gtk::Label>(t.mcpServerAuthMode());
  modeLabel->set_xalign(0);
  modeLabel->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  pack_start(*modeLabel, Gtk::PACK_SHRINK);
  // A starting mode that modeIndex does not know, the empty one included, gives -1, which is
  // raised to 0 so that the tabs get a valid index. In the callback at() throws for an index
  // outside 0 to 3.
  modes_ = Gtk::make_managed<widgets::AppCapsuleTabs>(
      std::vector<widgets::AppCapsuleTab>{{t.mcpServerAuthNone(), "mcp.server.mode.none"},
                                          {t.mcpServerBearerToken(), "mcp.server.mode.static_bearer"},
                                          {t.mcpServerAuthOAuth(), "mcp.server.mode.oauth_bearer"},
                                          {t.mcpMarketplaceApiKey(), "mcp.server.mode.custom_header"}},
      std::max(0, modeIndex(mode_)),
      [this](int index) { setMode(kModes.at(static_cast<std::size_t>(index))); });
  pack_start(*modes_, Gtk::PACK_SHRINK);
}

void McpServerSheet::buildTokenFields() {
  // One token, labelled by what it is: a bearer token, or the API key of a custom header.
  tokenText_ = std::make_shared<widgets::TextController>();
  // Both fields share tokenText_, so a token typed in one mode is also the text of the other, and
  // submit reads one place for both. They start empty, also when an existing server is edited.
  const auto secret = [this](std::string label, const char* id) {
    auto* made = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = std::move(label),
                                             .controller = tokenText_,
                                             .password = true,
                                             .autocorrect = false,
                                             .suggestions = false});
    widgets::setAutomationId(*made, id);
    pack_start(*made, Gtk::PACK_SHRINK);
    return made;
  };
  token_ = secret(texts_->mcpServerBearerToken(), "mcp.server.token");
  apiKey_ = secret(texts_->mcpMarketplaceApiKey(), "mcp.server.api-key");
}

void McpServerSheet::buildOAuthFields(const McpServerFormStart& start) {
  const AppLocalizations& t = *texts_;
  oauth_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* note = Gtk::make_managed<Gtk::Label>(t.mcpServerOAuthConfigHint());
  note->set_xalign(0);
  note->set_line_wrap(true);
  note->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  oauth_->pack_start(*note, Gtk::PACK_SHRINK);
  authorizationUrl_ = makeField(texts_,
                                {.label = t.mcpServerOAuthAuthorizationUrl(),
                                 .hint = t.mcpServerOAuthAuthorizationUrlHint(),
                                 .keyboardType = widgets::KeyboardType::url,
                                 .onChanged = clearsError(&authorizationUrl_),
                                 .autocorrect = false},
                                start.authorizationUrl, "mcp.server.oauth.authorization");
  tokenUrl_ = makeField(texts_,
                        {.label = t.mcpServerOAuthTokenUrl(),
                         .hint = t.mcpServerOAuthTokenUrlHint(),
                         .keyboardType = widgets::KeyboardType::url,
                         .onChanged = clearsError(&tokenUrl_),
                         .autocorrect = false},
                        start.tokenUrl, "mcp.server.oauth.token");
  clientId_ = makeField(texts_, {.label = t.mcpServerOAuthClientId(), .autocorrect = false}, start.clientId,
                        "mcp.server.oauth.client");
  // Starts empty in an edit too, so an untouched field puts an empty clientSecret into the
  // payload.
  clientSecret_ = makeField(
      texts_,
      {.label = t.mcpServerOAuthClientSecret(), .password = true, .autocorrect = false, .suggestions = false},
      "", "mcp.server.oauth.secret");
  scopes_ = makeField(
      texts_,
      {.label = t.mcpServerOAuthScopes(), .helper = t.mcpServerOAuthScopesHint(), .autocorrect = false},
      start.scopes, "mcp.server.oauth.scopes");
  for (Gtk::Widget* one : {static_cast<Gtk::Widget*>(authorizationUrl_), static_cast<Gtk::Widget*>(tokenUrl_),
                           static_cast<Gtk::Widget*>(clientId_), static_cast<Gtk::Widget*>(clientSecret_),
                           static_cast<Gtk::Widget*>(scopes_)})
    oauth_->pack_start(*one, Gtk::PACK_SHRINK);
  pack_start(*oauth_, Gtk::PACK_SHRINK);
}

void McpServerSheet::buildButtons(bool editing) {
  const AppLocalizations& t = *texts_;
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = Gtk::make_managed<Gtk::Button>(t.commonCancel());
  cancel->get_style_context()->add_class(std::string(theme::css::kTextButton));
  cancel->get_style_context()->add_class(std::string(theme::css::kDialogCancel));
  widgets::setAutomationId(*cancel, "mcp.server.cancel");
  cancel->signal_clicked().connect([this] { handle_.close(); });
  auto* save = Gtk::make_managed<Gtk::Button>(editing ? t.commonSave() : t.mcpServersAdd());
  save->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  widgets::setAutomationId(*save, "mcp.server.submit");
  save->signal_clicked().connect([this] {
    if (std::optional<McpServerPayload> payload = submit()) handle_.close(std::move(*payload));
  });
  buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  buttons->pack_start(*save, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
}

void McpServerSheet::setMode(std::string mode) {
  // An empty mode counts as a bearer token: "" becomes "static_bearer", which is index 1, and
  // token_ is shown. A mode outside kModes is kept in mode_ but moves no tab.
  mode_ = mode.empty() ? "static_bearer" : std::move(mode);
  const int index = modeIndex(mode_);
  if (index >= 0) modes_->setSelectedIndex(index);
  // At most one of the three is visible, and "none" matches no line, so it hides them all. Hiding
  // does not clear the text.
  token_->set_visible(mode_ == "static_bearer");
  apiKey_->set_visible(mode_ == "custom_header");
  oauth_->set_visible(mode_ == "oauth_bearer");
}

// An empty result means the address was accepted. Plain http to a remote host gets the message
// that asks for https, and any other problem the general one.
std::optional<std::string> McpServerSheet::urlError(const widgets::AppTextField& field) const {
  const std::optional<McpUrlProblem> problem = mcpServerUrlProblem(field.text());
  if (!problem) return std::nullopt;
  // The texts name the schemes the address needs; isolated, "https://" keeps its order in Arabic.
  return i18n::isolateAddresses(*problem == McpUrlProblem::plainHttpRemote
                                    ? texts_->inboundAgentValidationUrlHttpsRequired()
                                    : texts_->inboundAgentValidationUrlInvalid());
}

std::optional<McpServerPayload> McpServerSheet::submit() {
  const std::optional<std::string> urlProblem = urlError(*url_);
  url_->setError(urlProblem);
  bool valid = !urlProblem;
  if (mode_ == "oauth_bearer") {
    // Both addresses are checked before either result is used, and a failed server address does
    // not end the check early, so one press marks all failing fields at once.
    const std::optional<std::string> authorization = urlError(*authorizationUrl_);
    const std::optional<std::string> token = urlError(*tokenUrl_);
    authorizationUrl_->setError(authorization);
    tokenUrl_->setError(token);
    valid = valid && !authorization && !token;
  } else {
    // Outside OAuth mode these fields are hidden and do not count. Messages from an earlier check
    // are removed, or they would still be there after a switch back.
    authorizationUrl_->setError(std::nullopt);
    tokenUrl_->setError(std::nullopt);
  }
  if (!valid) return std::nullopt;
  // Fields are read whatever the mode, so text in hidden ones goes along. The name, the addresses
  // and the client id lose their outer white space, while the token and the client secret pass as
  // typed. The name is not checked: a blank one becomes an empty string.
  return McpServerPayload{.name = utils::trimmedCopy(name_->text()),
                          .url = utils::trimmedCopy(url_->text()),
                          .authMode = mode_,
                          .token = tokenText_->text(),
                          .authorizationUrl = utils::trimmedCopy(authorizationUrl_->text()),
                          .tokenUrl = utils::trimmedCopy(tokenUrl_->text()),
                          .clientId = utils::trimmedCopy(clientId_->text()),
                          .clientSecret = clientSecret_->text(),
                          .scopes = parseMcpScopes(scopes_->text())};
}

}  // namespace velmora::integrations
