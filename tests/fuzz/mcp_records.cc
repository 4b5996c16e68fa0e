// Reads the input as the service's MCP answers, the way the integrations screens and the tools pickers read
// them: the first line as one tool server, the second as the catalog, the third as a catalog connect answer,
// and the fourth as an address typed into the server sheet.
//
// Properties: a server reads whole or fails with a type or format error, never anything else, and it is
// connected by OAuth only with OAuth data; a catalog reads or fails with a type error (an unreadable entry
// is left out, so every entry kept reads again by itself), and filtering with no query and no category keeps
// every entry with the available ones first; a connect answer asks for a sign-in only with an address; an
// accepted server address starts with http:// or https:// (any case), and plain http only to this machine.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/mcp_catalog.h"
#include "clientcore/core/models/mcp_server.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::FormatError;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;

namespace {

void readServer(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const velmora::MCPServer server = velmora::MCPServer::fromJson(JsonReader(*body));
    require(!server.oauthConnected() || server.oauth.has_value(), "connected by OAuth only with OAuth data");
    require(server.title().empty() == (server.name.empty() && server.url.empty()), "a title when named");
  } catch (const JsonDecodeError&) {
  } catch (const FormatError&) {
  }
}

void readCatalog(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const velmora::McpCatalog catalog = velmora::McpCatalog::fromJson(JsonReader(*body));
    const std::vector<const velmora::McpCatalogProvider*> all =
        velmora::filterCatalog(catalog.providers, "", "");
    require(all.size() == catalog.providers.size(), "no query and no category keep every entry");
    bool unavailableSeen = false;
    for (const velmora::McpCatalogProvider* entry : all) {
      if (!entry->available) unavailableSeen = true;
      require(entry->available ? !unavailableSeen : true, "available entries come first");
      require(!entry->needsToken() || entry->needsInput(), "a token is asked for in the sheet");
    }
  } catch (const JsonDecodeError&) {
  }
}

void readConnect(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const velmora::McpCatalogConnectResult result =
        velmora::McpCatalogConnectResult::fromJson(JsonReader(*body));
    require(!result.needsSignIn() || !result.authorizeUrl.empty(), "a sign-in has an address");
  } catch (const JsonDecodeError&) {
  }
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void checkAddress(const std::string& text) {
  if (!velmora::isAcceptedMcpServerUrl(text)) return;
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  const std::string url = lowered(text.substr(start));
  const bool https = url.rfind("https://", 0) == 0;
  require(https || url.rfind("http://", 0) == 0, "only http and https addresses");
  if (https) return;
  const std::string rest = url.substr(7);
  require(rest.substr(0, rest.find_first_of("/?#")).find('@') == std::string::npos, "no user part over http");
  require(rest.rfind("localhost", 0) == 0 || rest.rfind("127.", 0) == 0 || rest.rfind("[::1]", 0) == 0,
          "plain http only to this machine");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(4);
  readServer(fields[0]);
  readCatalog(fields[1]);
  readConnect(fields[2]);
  checkAddress(fields[3]);
  return 0;
}
