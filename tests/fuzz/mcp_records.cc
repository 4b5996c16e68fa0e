// Reads the input as the service's MCP answers, the way the integrations screens and the tools pickers read
// them: the first line as one tool server, the second as the catalog, the third as a catalog connect answer,
// the fourth as an address typed into the server sheet, and the fifth as the connected-tools catalog with the
// tool choice of each of its accounts.
//
// Properties: a server reads whole or fails with a type or format error, never anything else, and it is
// connected by OAuth only with OAuth data; a catalog reads or fails with a type error (an unreadable entry
// is left out, so every entry kept reads again by itself), and filtering with no query and no category keeps
// every entry with the available ones first; a connect answer asks for a sign-in only with an address; an
// accepted server address starts with http:// or https:// (any case), and plain http only to this machine;
// a connected-tools catalog reads or fails with a type error, keeps no account without a server id and no
// tool without a name, and a cleaned tool choice is clean again, with trimmed unique ids and no server
// without tools.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/agents/connected_tools_models.h"
#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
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
    const velmora::integrations::MCPServer server =
        velmora::integrations::MCPServer::fromJson(JsonReader(*body));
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
    const velmora::integrations::McpCatalog catalog =
        velmora::integrations::McpCatalog::fromJson(JsonReader(*body));
    const std::vector<const velmora::integrations::McpCatalogProvider*> all =
        velmora::integrations::filterCatalog(catalog.providers, "", "");
    require(all.size() == catalog.providers.size(), "no query and no category keep every entry");
    bool unavailableSeen = false;
    for (const velmora::integrations::McpCatalogProvider* entry : all) {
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
    const velmora::integrations::McpCatalogConnectResult result =
        velmora::integrations::McpCatalogConnectResult::fromJson(JsonReader(*body));
    require(!result.needsSignIn() || !result.authorizeUrl.empty(), "a sign-in has an address");
  } catch (const JsonDecodeError&) {
  }
}

void readConnectedTools(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const velmora::ConnectedToolsCatalog catalog =
        velmora::ConnectedToolsCatalog::fromJson(JsonReader(*body));
    std::vector<velmora::MCPServerSelection> choice;
    for (const velmora::ConnectedToolsAccount& account : catalog.accounts) {
      require(!account.serverId.empty(), "no account without a server id");
      velmora::MCPServerSelection selection{.serverId = " " + account.serverId + " ",
                                            .aliasPrefix = account.name};
      for (const velmora::ConnectedTool& tool : account.tools) {
        require(!tool.name.empty(), "no tool without a name");
        require(account.offers(tool.name), "an account offers its tools");
        selection.enabledToolNames.push_back(tool.name);
        selection.toolInstructions[tool.name] = tool.description;
        for (const std::string& named : account.toolsNamedBy(tool.name))
          require(named != tool.name && named.size() >= 4 && account.offers(named),
                  "named tools are other tools");
      }
      choice.push_back(std::move(selection));
    }
    const std::vector<velmora::MCPServerSelection> clean = velmora::cleanToolChoice(choice);
    require(velmora::cleanToolChoice(clean) == clean, "a clean choice stays as it is");
    for (std::size_t i = 0; i < clean.size(); ++i) {
      require(!clean[i].serverId.empty() && !clean[i].enabledToolNames.empty(), "no server without tools");
      for (std::size_t j = 0; j < i; ++j)
        require(clean[j].serverId != clean[i].serverId, "one selection per server");
    }
    require(velmora::toolChoiceCounts(clean).servers == static_cast<int>(clean.size()), "counted once each");
    require(velmora::toolInstructionChars(clean) >= 0, "a count of characters");
  } catch (const JsonDecodeError&) {
  }
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void checkAddress(const std::string& text) {
  if (!velmora::integrations::isAcceptedMcpServerUrl(text)) return;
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
  fields.resize(5);
  readServer(fields[0]);
  readCatalog(fields[1]);
  readConnect(fields[2]);
  checkAddress(fields[3]);
  readConnectedTools(fields[4]);
  return 0;
}
