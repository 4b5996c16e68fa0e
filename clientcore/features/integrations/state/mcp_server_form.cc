/*
 * Turns what is typed in the server sheet into checked and sendable values, and a stored server
 * back into field text. The functions share no state and work on copies, so they can be called in
 * any order. The address check trims only its own copy and mcpServerBody copies the payload as it
 * stands, so the payload must be trimmed before it gets there. Scopes are joined with blanks for
 * the sheet and split at blanks or commas on the way back.
 */
#include "clientcore/features/integrations/state/mcp_server_form.h"

#include <glib.h>

#include <cctype>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::integrations {
namespace {

bool isThisMachine(std::string host) {
  // Host names ignore case, so "LOCALHOST" has to match as well; the cast to unsigned char keeps
  // tolower defined for bytes above 127.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted form: four numbers, the first 127.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  // -1 means that the current part has no digit yet, which is how "127..0.1" and "127.0.0." are
  // refused.
  int value = -1;
  for (char c : host) {
    if (c == '.') {
      if (value < 0 || value > 255) return false;
      ++parts;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // Checked after each digit, so value never passes 2559 and a long run of digits cannot
      // overflow it.
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 3 && value >= 0;
}

}  // namespace

std::optional<McpUrlProblem> mcpServerUrlProblem(std::string_view text) {
  const std::string url = utils::trimmedCopy(text);
  // The parser takes a C string and would stop at a NUL, judging only the front of the text.
  if (url.empty() || url.find('\0') != std::string::npos) return McpUrlProblem::malformed;
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return McpUrlProblem::malformed;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool https = scheme && g_ascii_strcasecmp(scheme, "https") == 0;
  const bool http = scheme && g_ascii_strcasecmp(scheme, "http") == 0;
  const bool hasHost = host && *host;
  const bool fragment = g_uri_get_fragment(parsed) != nullptr;
  const bool userInfo = g_uri_get_userinfo(parsed) != nullptr;
  // The host pointer belongs to `parsed`, so its text is copied before the unref; the flags above
  // are plain bools for the same reason.
  const std::string hostText = hasHost ? host : "";
  g_uri_unref(parsed);
  if (!(https || http) || !hasHost || fragment) return McpUrlProblem::malformed;
  // The host is judged as written: an escape in it, or a user part, never makes another host this machine.
  const std::size_t authority = url.find("://") + 3;
  const std::string written = url.substr(authority, url.find_first_of("/?#", authority) - authority);
  const bool escaped = written.find('%') != std::string::npos;
  if (http && (userInfo || escaped || !isThisMachine(hostText))) return McpUrlProblem::plainHttpRemote;
  return std::nullopt;
}

std::vector<std::string> parseMcpScopes(std::string_view text) {
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    if (!piece.empty()) out.push_back(std::move(piece));
    // A moved-from string has no promised content, so it is cleared before the next piece.
    piece.clear();
  };
  for (char c : text) {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else {
      piece += c;
    }
  }
  // The last piece has no separator after it. In "a, b" the comma flushes "a", the blank finds
  // nothing to flush, and this call adds "b".
  flush();
  return out;
}

nlohmann::json mcpServerBody(const McpServerPayload& payload) {
  nlohmann::json body{
      {"Name", payload.name}, {"URL", payload.url}, {"AuthMode", payload.authMode}, {"Enabled", true}};
  const bool tokenMode = payload.authMode == "static_bearer" || payload.authMode == "custom_header";
  // The sheet never shows a stored token, so one left blank is omitted instead of being sent as an
  // empty value.
  if (tokenMode && !payload.token.empty()) body["BearerToken"] = payload.token;
  if (payload.authMode == "oauth_bearer") {
    nlohmann::json oauth{{"authorization_url", payload.authorizationUrl},
                         {"token_url", payload.tokenUrl},
                         {"client_id", payload.clientId}};
    if (!payload.clientSecret.empty()) oauth["client_secret"] = payload.clientSecret;
    if (!payload.scopes.empty()) oauth["scopes"] = payload.scopes;
    body["OAuth"] = std::move(oauth);
  }
  return body;
}

McpServerFormStart mcpServerFormStart(const std::optional<MCPServer>& edit) {
  if (!edit) return McpServerFormStart{.authMode = "static_bearer"};
  McpServerFormStart start{
      .name = edit->name, .url = edit->url, .authMode = edit->authMode.empty() ? "none" : edit->authMode};
  if (edit->oauth) {
    start.authorizationUrl = edit->oauth->authorizationUrl;
    start.tokenUrl = edit->oauth->tokenUrl;
    start.clientId = edit->oauth->clientId;
    for (const std::string& scope : edit->oauth->scopes) {
      if (!start.scopes.empty()) start.scopes += ' ';
      start.scopes += scope;
    }
  }
  return start;
}

}  // namespace velmora::integrations
