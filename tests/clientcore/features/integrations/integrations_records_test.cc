// The records of tool servers, the catalog, API keys and OAuth grants as they read the service's answers,
// the rules of the server sheet, the marketplace and the scope selector as tables, and the providers and the
// conditional scope edit of a key against the fake service.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "clientcore/features/integrations/records/mcp_catalog.h"
#include "clientcore/features/integrations/records/mcp_server.h"
#include "clientcore/features/integrations/records/sign_in_answers.h"
#include "clientcore/features/integrations/state/api_key_scopes.h"
#include "clientcore/features/integrations/state/developer_access_providers.h"
#include "clientcore/features/integrations/state/developer_access_writes.h"
#include "clientcore/features/integrations/state/integration_accounts.h"
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "clientcore/features/integrations/state/mcp_server_form.h"
#include "clientcore/features/integrations/state/new_api_key.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::integrations {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::ApiClientTest;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// The English table is built on the first call and kept in a function-local static, so the
// returned reference stays valid for the whole run. Expected messages are taken from here rather
// than typed out where a test only cares which message is shown. The lookup result is dereferenced
// unchecked, so "en" must resolve.
const AppLocalizations& texts() {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

// Builds a new table on each call and gives the caller a share in its ownership, which a borrowed
// reference from texts() could not. Both use the locale "en", so a message produced through this
// one compares equal to the same message from texts().
std::shared_ptr<const AppLocalizations> sharedTexts() {
  return std::shared_ptr<const AppLocalizations>(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en")));
}

// The reader is a temporary over the caller's body and is gone when the call returns. Exceptions
// from fromJson pass straight through, which the EXPECT_ANY_THROW checks below depend on.
MCPServer server(const json& body) { return MCPServer::fromJson(engine::JsonReader(body)); }
McpCatalog catalog(const json& body) { return McpCatalog::fromJson(engine::JsonReader(body)); }

TEST(MCPServerRecord, ReadsPascalCaseFirstAndKeepsNoSecret) {
  // A null under the PascalCase name counts as absent, so the snake_case value "s1" is used. When
  // both names carry a value, as on the next line, the PascalCase one wins.
  EXPECT_EQ(server({{"ServerId", nullptr}, {"server_id", "s1"}}).serverId, "s1");
  EXPECT_EQ(server({{"ServerId", "a"}, {"server_id", "b"}}).serverId, "a");
  const MCPServer plain = server(json::object());
  EXPECT_EQ(plain.authMode, "none");
  EXPECT_FALSE(plain.isOAuth());
  EXPECT_FALSE(plain.oauthConnected());
  // An oauth member of the wrong kind reads as no OAuth settings at all instead of failing the
  // server. The catalog is stricter: there a text as oauth costs the provider its place in the
  // list.
  EXPECT_FALSE(server({{"oauth", json::array()}}).oauth);
  // An empty access token alone does not count as connected, but an expiry beside it does, even
  // with the value 0. It is the presence of the expiry that matters, not its size.
  EXPECT_FALSE(server({{"OAuth", {{"access_token", ""}}}}).oauthConnected());
  EXPECT_TRUE(server({{"OAuth", {{"access_token", ""}, {"access_token_expires_at", 0}}}}).oauthConnected());
  const MCPServer tools = server({{"last_discovered_tools", 3}});
  EXPECT_TRUE(tools.lastDiscoveredTools.empty());
  // The bare 7 is passed over and the object after it is kept, so one tool remains. Compare the
  // input_schema check below, where an entry that is an object but holds a member of the wrong
  // kind makes the whole server throw.
  const MCPServer one = server({{"last_discovered_tools", json::array({7, {{"name", "x"}}})}});
  ASSERT_EQ(one.lastDiscoveredTools.size(), 1u);
  EXPECT_EQ(one.lastDiscoveredTools[0].name, "x");
  // A number is tolerated as creation time, while a text that is no date throws.
  EXPECT_NO_THROW(server({{"created_at", 1700000000}}));
  EXPECT_ANY_THROW(server({{"created_at", "yesterday"}}));
  EXPECT_ANY_THROW(
      server({{"LastDiscoveredTools", json::array({{{"name", "x"}, {"input_schema", json::object()}}})}}));
  EXPECT_ANY_THROW(server({{"Name", 5}}));
  // The token's type is still checked while reading, so a number here fails the record just as a
  // wrong Name does.
  EXPECT_ANY_THROW(server({{"BearerToken", 5}}));
  // Without a name the title falls back to the address.
  EXPECT_EQ(server({{"url", "https://a.example/mcp"}}).title(), "https://a.example/mcp");
}

TEST(MCPServerList, AServerThatDoesNotReadIsLeftOutWithOneLogLine) {
  std::vector<std::string> lines;
  // The sink is global and writes into the local vector by reference, so it has to be cleared
  // before the vector goes out of scope. Clearing it right after the read also keeps lines logged
  // by the later calls out of the count.
  setLocalDevLogSink([&lines](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
  // The middle server has a number as its id. It alone is dropped, the others keep their order,
  // and "c" moves up to index 1.
  const std::vector<MCPServer> servers =
      mcpServersOf({{"servers", json::array({{{"ServerId", "a"}}, {{"ServerId", 3}}, {{"ServerId", "c"}}})}});
  setLocalDevLogSink({});
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[1].serverId, "c");
  EXPECT_EQ(lines.size(), 1u);
  // Leniency covers the single entries, not the list itself: a missing list is an empty one, but a
  // list of the wrong type throws.
  EXPECT_TRUE(mcpServersOf(json::object()).empty());
  EXPECT_ANY_THROW(mcpServersOf({{"servers", "none"}}));
}

TEST(McpCatalogRecord, ReadsDefaultsAndDerivedValues) {
  const McpCatalog empty = catalog(json::object());
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_TRUE(empty.providers.empty());
  // Each provider leaves out or sets something different: "plain" shows the defaults, "token" the
  // auth mode, "scoped" the scope options, and "noscopes" an OAuth block without scopes together
  // with an explicit available flag.
  const McpCatalog read = catalog(
      {{"categories", {"Docs", "Dev"}},
       {"providers", json::array({{{"id", "plain"}},
                                  {{"id", "token"}, {"auth_mode", "custom_header"}},
                                  {{"id", "scoped"},
                                   {"oauth",
                                    {{"available_scopes",
                                      json::array({{{"value", "r"}},
                                                   {{"value", "w"}, {"access", "write"}, {"default", true}},
                                                   {{"value", "a"}, {"access", "admin"}}})}}}},
                                  {{"id", "noscopes"}, {"oauth", json::object()}, {"available", false}}})}});
  ASSERT_EQ(read.providers.size(), 4u);
  EXPECT_EQ(read.providers[0].authMode, "none");
  EXPECT_FALSE(read.providers[0].needsInput());
  EXPECT_TRUE(read.providers[0].available);
  // A custom header needs a token, and that is enough to need input even though the provider lists
  // no input fields of its own.
  EXPECT_TRUE(read.providers[1].needsToken());
  EXPECT_TRUE(read.providers[1].needsInput());
  const std::vector<McpScopeOption>& scopes = read.providers[2].availableScopes;
  ASSERT_EQ(scopes.size(), 3u);
  // Only the access value "write" makes a write scope. A missing access does not, and neither does
  // "admin", so isWrite() must not be read as "more than reading".
  EXPECT_FALSE(scopes[0].isWrite());
  EXPECT_TRUE(scopes[1].isWrite());
  EXPECT_FALSE(scopes[2].isWrite());
  // Just the options marked as default are preselected: of r, w and a only w carries the mark.
  EXPECT_EQ(defaultScopeSelection(scopes), std::vector<std::string>{"w"});
  EXPECT_TRUE(read.providers[3].availableScopes.empty());
  EXPECT_FALSE(read.providers[3].available);
  // A category that is no text, or a provider that is no object, fails the whole catalog. Only a
  // provider that is an object but does not read is left out on its own, as the next test shows.
  EXPECT_ANY_THROW(catalog({{"categories", json::array({1})}}));
  EXPECT_ANY_THROW(catalog({{"providers", json::array({"x"})}}));
}

TEST(McpCatalogRecord, AnEntryThatDoesNotReadIsLeftOutAndTheRestShown) {
  std::vector<std::string> lines;
  setLocalDevLogSink([&lines](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
  // Provider "b" fails because its oauth member is a text. It costs one log line, and "c" follows
  // "a" directly.
  const McpCatalog read =
      catalog({{"providers", json::array({{{"id", "a"}}, {{"id", "b"}, {"oauth", "text"}}, {{"id", "c"}}})}});
  setLocalDevLogSink({});
  ASSERT_EQ(read.providers.size(), 2u);
  EXPECT_EQ(read.providers[1].id, "c");
  EXPECT_EQ(lines.size(), 1u);
}

TEST(McpCatalogConnectResultRecord, SignInOnlyWithAnAddress) {
  // Parses one answer per check, so each expectation shows the complete body it depends on.
  const auto result = [](const json& body) {
    return McpCatalogConnectResult::fromJson(engine::JsonReader(body));
  };
  // The flag alone does not start a sign-in: with an empty address there is nothing to open, so
  // needsSignIn() also asks for the address.
  EXPECT_FALSE(result({{"requires_oauth", true}, {"authorize_url", ""}}).needsSignIn());
  EXPECT_TRUE(result({{"requires_oauth", true}, {"authorize_url", "https://x.example/a"}}).needsSignIn());
  EXPECT_ANY_THROW(result({{"auth_mode", 1}}));
}

// One row of the address table. An empty problem means the address is accepted. The url pointers
// refer to string literals, which live for the whole run, so copies of a row stay valid.
struct UrlCase {
  const char* url;
  std::optional<McpUrlProblem> problem;
};

class McpServerAddress : public ::testing::TestWithParam<UrlCase> {};

TEST_P(McpServerAddress, FollowsTheAddressRule) {
  EXPECT_EQ(mcpServerUrlProblem(GetParam().url), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, McpServerAddress,
    ::testing::Values(UrlCase{"https://tools.example.com/mcp", std::nullopt},
                      UrlCase{"  HTTPS://tools.example.com/mcp  ", std::nullopt},
                      UrlCase{"\u00A0https://tools.example.com/mcp\u3000", std::nullopt},
                      UrlCase{"http://localhost:8080/mcp", std::nullopt},
                      UrlCase{"http://127.0.0.1/mcp", std::nullopt},
                      UrlCase{"http://127.12.0.3:9000/mcp", std::nullopt},
                      UrlCase{"http://[::1]:9000/mcp", std::nullopt},
                      UrlCase{"http://tools.example.com/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"http://192.168.1.4/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"http://127.0.0.1.example.com/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"http://localhost.example.com/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"http://me@127.0.0.1/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"http://%6Cocalhost/mcp", McpUrlProblem::plainHttpRemote},
                      UrlCase{"ftp://tools.example.com/mcp", McpUrlProblem::malformed},
                      UrlCase{"https:///mcp", McpUrlProblem::malformed},
                      UrlCase{"tools.example.com/mcp", McpUrlProblem::malformed},
                      UrlCase{"https://tools.example.com/mcp#part", McpUrlProblem::malformed},
                      UrlCase{"", McpUrlProblem::malformed}));

TEST(McpServerForm, SplitsScopesAndBuildsTheBody) {
  // Commas and blanks both separate, and runs of them produce no empty entries: the leading blank,
  // the double blank and the two closing commas vanish, leaving three scopes.
  EXPECT_EQ(parseMcpScopes(" read,write  admin,,"), (std::vector<std::string>{"read", "write", "admin"}));
  EXPECT_TRUE(parseMcpScopes("").empty());

  McpServerPayload fresh{.name = "Docs", .url = "https://d.example/mcp"};
  // The whole body is compared, so this also proves that no BearerToken and no OAuth member is
  // sent when no token was typed. The payload's defaults supply static_bearer and the enabled
  // flag.
  EXPECT_EQ(mcpServerBody(fresh), json({{"Name", "Docs"},
                                        {"URL", "https://d.example/mcp"},
                                        {"AuthMode", "static_bearer"},
                                        {"Enabled", true}}));
  // The token goes out exactly as typed, blanks included. The marketplace's connectPayload
  // differs: it trims its token.
  McpServerPayload spaces = fresh;
  spaces.token = "   ";
  EXPECT_EQ(mcpServerBody(spaces)["BearerToken"], "   ");
  // The auth mode decides what is sent. A token or address left over from another mode stays in
  // the payload but must not reach the body.
  McpServerPayload none = fresh;
  none.authMode = "none";
  none.token = "t";
  none.authorizationUrl = "not a url";
  EXPECT_FALSE(mcpServerBody(none).contains("BearerToken"));
  EXPECT_FALSE(mcpServerBody(none).contains("OAuth"));
  McpServerPayload oauth = fresh;
  oauth.authMode = "oauth_bearer";
  oauth.authorizationUrl = "https://d.example/oauth/authorize";
  // In OAuth mode the two addresses and the client id are sent even when empty, whereas the secret
  // and the scopes appear only once they are set, as the two checks further down show.
  EXPECT_EQ(mcpServerBody(oauth)["OAuth"], json({{"authorization_url", "https://d.example/oauth/authorize"},
                                                 {"token_url", ""},
                                                 {"client_id", ""}}));
  oauth.clientSecret = "s";
  oauth.scopes = {"a"};
  EXPECT_EQ(mcpServerBody(oauth)["OAuth"]["client_secret"], "s");
  EXPECT_EQ(mcpServerBody(oauth)["OAuth"]["scopes"], json({"a"}));

  // A new server starts with static_bearer, but an existing one whose stored mode is empty opens
  // as "none", so editing does not quietly propose a token.
  EXPECT_EQ(mcpServerFormStart(std::nullopt).authMode, "static_bearer");
  MCPServer edited = server({{"AuthMode", ""}});
  EXPECT_EQ(mcpServerFormStart(edited).authMode, "none");
  // The form holds scopes as one text joined by blanks, "a b", which is a form parseMcpScopes
  // splits again into the same two scopes.
  edited = server({{"AuthMode", "oauth_bearer"}, {"oauth", {{"scopes", {"a", "b"}}, {"client_id", "c"}}}});
  EXPECT_EQ(mcpServerFormStart(edited).scopes, "a b");
  EXPECT_EQ(mcpServerFormStart(edited).clientId, "c");
}

// Reads a single provider directly, without the catalog around it. An unreadable body therefore
// throws here instead of being logged and left out.
McpCatalogProvider entry(const json& body) { return McpCatalogProvider::fromJson(engine::JsonReader(body)); }

TEST(McpMarketplaceRules, FiltersByQueryAndCategoryAvailableFirst) {
  // The unavailable provider stands first on purpose, so that its last place in the results can
  // only come from the filter.
  const std::vector<McpCatalogProvider> entries{
      entry({{"id", "off"}, {"name", "Linear Old"}, {"available", false}, {"category", "Dev"}}),
      entry({{"id", "gh"}, {"name", "GitHub"}, {"vendor", "Microsoft"}, {"category", "Dev"}}),
      entry({{"id", "lin"}, {"name", "Linear"}, {"category", "Dev"}}),
      entry({{"id", "no"}, {"name", "Notion"}, {"category", "Docs"}}),
  };
  // The rows are pointers, not copies, so the entries must outlive them. Copying out the ids gives
  // plain texts to compare.
  const auto ids = [](const std::vector<const McpCatalogProvider*>& rows) {
    std::vector<std::string> out;
    for (const McpCatalogProvider* row : rows) out.push_back(row->id);
    return out;
  };
  // Empty query and category let everything through. "off" drops from first to last because it is
  // unavailable; its name, Linear Old, would not put it there.
  EXPECT_EQ(ids(filterCatalog(entries, "", "")), (std::vector<std::string>{"gh", "lin", "no", "off"}));
  // Only the vendor of this entry contains the word, so the query looks beyond the name. Case and
  // outer blanks are ignored, and the next line shows the same for the wide ones.
  EXPECT_EQ(ids(filterCatalog(entries, "  MICROSOFT ", "")), std::vector<std::string>{"gh"});
  EXPECT_EQ(ids(filterCatalog(entries, "\u3000MICROSOFT\u00A0", "")), std::vector<std::string>{"gh"});
  EXPECT_EQ(ids(filterCatalog(entries, "linear", "")), (std::vector<std::string>{"lin", "off"}));
  EXPECT_EQ(ids(filterCatalog(entries, "", "Docs")), std::vector<std::string>{"no"});
  // Query and category must both match: Notion is found by its name but belongs to Docs, not Dev.
  EXPECT_TRUE(filterCatalog(entries, "notion", "Dev").empty());
}

TEST(McpMarketplaceRules, TheConnectSheetChecksAndSendsOnlyWhatWasGiven) {
  const McpCatalogProvider token =
      entry({{"auth_mode", "custom_header"},
             {"inputs", json::array({{{"key", "site"}, {"required", true}}, {{"key", "team"}}})}});
  // A required input holding only blanks counts as missing, and so does a blank token. The
  // optional "team" is absent without being reported.
  McpConnectCheck check = checkConnectSheet(token, {{"site", "   "}}, "  ");
  EXPECT_EQ(check.missingInputs, std::set<std::string>{"site"});
  EXPECT_TRUE(check.tokenMissing);
  EXPECT_TRUE(checkConnectSheet(token, {{"site", "acme"}}, "k").valid());
  check = checkConnectSheet(token, {{"site", "\u00A0\u2003"}}, "\u3000");
  EXPECT_EQ(check.missingInputs, std::set<std::string>{"site"});
  EXPECT_TRUE(check.tokenMissing);
  // Values are trimmed, and an optional one that is blank afterwards is dropped: " acme " becomes
  // "acme" and "team" disappears. Scopes stay unset because this provider offers none.
  const McpConnectPayload payload = connectPayload(token, {{"site", " acme "}, {"team", " "}}, " k ", {});
  EXPECT_EQ(payload.inputs, (std::map<std::string, std::string>{{"site", "acme"}}));
  EXPECT_EQ(payload.token, "k");
  EXPECT_FALSE(payload.scopes);
  // With no value left, inputs is unset altogether rather than an empty map.
  EXPECT_FALSE(connectPayload(token, {{"team", ""}}, "k", {}).inputs);
  const McpConnectPayload wide =
      connectPayload(token, {{"site", "\u00A0acme\u3000"}, {"team", "\u2003"}}, "\u00A0k\u2003", {});
  EXPECT_EQ(wide.inputs, (std::map<std::string, std::string>{{"site", "acme"}}));
  EXPECT_EQ(wide.token, "k");

  // A provider that offers scopes gets a scope list even when nothing is chosen. This empty list
  // differs from the unset one above, so "none chosen" and "no scopes on offer" must not be
  // merged.
  const McpCatalogProvider scoped =
      entry({{"oauth", {{"available_scopes", json::array({{{"value", "r"}}})}}}});
  EXPECT_EQ(connectPayload(scoped, {}, "", {}).scopes, std::vector<std::string>{});
  EXPECT_FALSE(connectPayload(scoped, {}, "", {}).token);
}

TEST(McpScopeSelectorRules, SwitchesKeepUnknownValuesAndPresetsReplaceTheChoice) {
  const std::vector<McpScopeOption> options{McpScopeOption{.value = "r", .access = "read"},
                                            McpScopeOption{.value = "w", .access = "write"},
                                            McpScopeOption{.value = "x", .access = ""}};
  // "gone" is not among the options, yet switching another scope on or off leaves it in place. A
  // newly switched scope is added at the end.
  EXPECT_EQ(toggleScope({"gone", "r"}, "w", true), (std::vector<std::string>{"gone", "r", "w"}));
  EXPECT_EQ(toggleScope({"gone", "r"}, "r", false), std::vector<std::string>{"gone"});
  // Read-only leaves out what is marked as write and keeps the rest, so "x" with its empty access
  // stays. A preset is not given the current choice, so unknown values such as "gone" do not
  // survive it.
  EXPECT_EQ(scopePreset(options, ScopePreset::readOnly), (std::vector<std::string>{"r", "x"}));
  EXPECT_EQ(scopePreset(options, ScopePreset::fullAccess), (std::vector<std::string>{"r", "w", "x"}));
  EXPECT_TRUE(scopePreset({McpScopeOption{.value = "w", .access = "write"}}, ScopePreset::readOnly).empty());
}

// The parsed value is dereferenced unchecked, so pass only well-formed times.
utils::UtcInstant at(const char* iso) { return *utils::parseUtcInstant(iso); }

TEST(DeveloperAccessRecords, KeysAndGrantsSortAndReadTolerantDates) {
  // A fixed present keeps expiry and order independent of the day the test runs.
  const utils::UtcInstant now = at("2026-06-10T12:00:00Z");
  // Revoked keys go last whatever their age: "revoked" was created on 9 June, after "week" on 3
  // June, yet follows it. Expired keys get no such treatment. The other keys run from newest to
  // oldest.
  const std::vector<APIKey> keys = apiKeysOf(
      {{"keys",
        json::array(
            {{{"id", "revoked"},
              {"created_at", "2026-06-09T10:00:00Z"},
              {"revoked_at", "2026-06-09T11:00:00Z"}},
             {{"id", "week"}, {"created_at", "2026-06-03T10:00:00Z"}},
             {{"id", "today"}, {"created_at", "2026-06-10T09:00:00Z"}, {"conditional_scope_edit", "true"}},
             {{"id", "expired"}, {"created_at", "garbage"}, {"expires_at", "2026-06-01T00:00:00Z"}}})}},
      now);
  ASSERT_EQ(keys.size(), 4u);
  // The key whose creation time does not parse counts as created now: newest.
  EXPECT_EQ(keys[0].id, "expired");
  EXPECT_EQ(keys[1].id, "today");
  EXPECT_EQ(keys[2].id, "week");
  EXPECT_EQ(keys[3].id, "revoked");
  EXPECT_TRUE(keys[0].isExpired(now));
  EXPECT_FALSE(keys[0].isActive(now));
  EXPECT_TRUE(keys[2].isActive(now));
  // The flag was sent as the text "true". Only a real boolean could switch it on, so the key reads
  // as not editable this way instead of failing.
  EXPECT_FALSE(keys[1].conditionalScopeEdit);
  // Unlike the server list, one key that does not read fails the whole answer.
  EXPECT_ANY_THROW(apiKeysOf({{"keys", json::array({{{"scopes", "all"}}})}}, now));
  EXPECT_ANY_THROW(apiKeysOf({{"keys", json::array({1})}}, now));
  EXPECT_TRUE(apiKeysOf(json::object(), now).empty());

  // "never-seen" has no last-seen time, but its grant of 5 June is later than both dates of "old",
  // so it comes first. Its empty client name makes displayName() fall back to the client id.
  const std::vector<OAuthGrant> grants = oauthGrantsOf(
      {{"grants",
        json::array(
            {{{"client_id", "old"},
              {"granted_at", "2026-01-01T00:00:00Z"},
              {"last_seen_at", "2026-06-01T00:00:00Z"}},
             {{"client_id", "never-seen"}, {"client_name", ""}, {"granted_at", "2026-06-05T00:00:00Z"}}})}},
      now);
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(grants[0].displayName(), "never-seen");
  EXPECT_EQ(grants[1].clientId, "old");
  EXPECT_ANY_THROW(oauthGrantsOf({{"grants", json::array({{{"active_count", "3"}}})}}, now));
}

TEST(ApiKeyScopes, ListLabelsGroupsAndNameRule) {
  // Known scopes are shown by their label, an unknown one by its raw value, and the given order is
  // kept.
  EXPECT_EQ(apiKeyScopeList({"mcp:full", "write:sms", "custom:thing"}, texts()),
            "MCP Full, Send SMS, custom:thing");
  const std::vector<APIKeyScopeGroup> groups = apiKeyScopeGroups(texts());
  ASSERT_EQ(groups.size(), 10u);
  EXPECT_TRUE(groups.back().subtitle);
  // The total is taken over all groups, so a scope added to or removed from a group changes it,
  // and this number has to follow. The SMS scopes belong to no group but still have a label, as
  // "Send SMS" above shows.
  std::size_t scopes = 0;
  for (const APIKeyScopeGroup& group : groups) scopes += group.scopes.size();
  EXPECT_EQ(scopes, 17u);  // every scope but the two of SMS
  EXPECT_FALSE(isGroupedScope("read:sms"));
  EXPECT_TRUE(isGroupedScope("ai:chat"));

  // Blanks are trimmed before the length is checked. 80 letters pass and 81 do not, while 80
  // letters with a blank on each side are 82 characters and still pass.
  EXPECT_EQ(apiKeyNameProblem("   ", texts()), texts().developerNewKeyNameRequired());
  EXPECT_EQ(apiKeyNameProblem(std::string(80, 'a'), texts()), std::nullopt);
  EXPECT_EQ(apiKeyNameProblem(std::string(81, 'a'), texts()), texts().developerNewKeyNameTooLong());
  EXPECT_EQ(apiKeyNameProblem(" " + std::string(80, 'a') + " ", texts()), std::nullopt);
  EXPECT_EQ(apiKeyNameProblem("\u00A0\u3000\u2003", texts()), texts().developerNewKeyNameRequired());
  EXPECT_EQ(apiKeyNameProblem("\u3000" + std::string(80, 'a') + "\u00A0", texts()), std::nullopt);
  EXPECT_ANY_THROW(revealedKeyOf({{"key", "vk_1"}}));
  EXPECT_EQ(revealedKeyOf({{"key", "vk_1"}, {"name", "n"}}).key, "vk_1");
}

TEST(SignInAnswers, ReadTheAddressAndTheStateLeniently) {
  // The member column names the address field to read, since accounts and tool servers answer
  // under different names.
  struct Case {
    std::string name;
    json body;
    std::string member;
    SignInStart expected;
  };
  // Nothing in this table may throw: a member that is missing, null or of another type becomes an
  // empty text, and so do both members when the body is no object. An address under the other
  // kind's name is ignored, not used as a fallback.
  const Case cases[] = {
      {"an account's sign-in",
       {{"auth_url", "https://accounts.example.com/o"}, {"state", "s1"}},
       "auth_url",
       {.url = "https://accounts.example.com/o", .state = "s1"}},
      {"a tool server's sign-in",
       {{"authorize_url", "https://auth.example.com"}, {"state", "s2"}, {"auth_url", "other"}},
       "authorize_url",
       {.url = "https://auth.example.com", .state = "s2"}},
      {"the other kind's member is not read", {{"auth_url", "https://a.example.com"}}, "authorize_url", {}},
      {"members of another type read as empty", {{"auth_url", 7}, {"state", json::array()}}, "auth_url", {}},
      {"null members", {{"auth_url", nullptr}, {"state", nullptr}}, "auth_url", {}},
      {"a body that is no object", json::array({"https://a.example.com"}), "auth_url", {}},
      {"nothing", nullptr, "auth_url", {}},
  };
  // The trace adds the row's name to a failure and ends with each pass of the loop.
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(SignInStart::fromJson(one.body, one.member), one.expected);
  }
}

TEST(SignInAnswers, ANewKeyNeedsItsSecretAndItsName) {
  // An unset expectation means that reading must throw. A key is stricter here than a sign-in
  // answer: a missing or mistyped secret is an error, not an empty text.
  struct Case {
    std::string name;
    json body;
    std::optional<RevealedKey> expected;
  };
  const Case cases[] = {
      {"both as texts",
       {{"key", "vk_1"}, {"name", "CI"}, {"id", "k1"}},
       RevealedKey{.key = "vk_1", .name = "CI"}},
      {"an empty name is still a name",
       {{"key", "vk_1"}, {"name", ""}},
       RevealedKey{.key = "vk_1", .name = ""}},
      {"no name", {{"key", "vk_1"}}, std::nullopt},
      {"no secret", {{"name", "CI"}}, std::nullopt},
      {"a null secret", {{"key", nullptr}, {"name", "CI"}}, std::nullopt},
      {"a secret of another type", {{"key", 42}, {"name", "CI"}}, std::nullopt},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    if (one.expected) {
      EXPECT_EQ(revealedKeyOf(one.body), *one.expected);
    } else {
      EXPECT_ANY_THROW(revealedKeyOf(one.body));
    }
  }
}

TEST(IntegrationAccounts, StatusAndRowsFollowTheProfile) {
  // Google is connected with an invalid sign-in, Outlook is connected and sound, and Notion is
  // left at its defaults, which gives one account for each of the three status texts.
  BasicProfile profile;
  profile.googleConnected = true;
  profile.googleAuthInvalid = true;
  profile.outlookConnected = true;
  const IntegrationAccount google = integrationAccount(IntegrationProvider::google, profile);
  EXPECT_TRUE(google.lost);
  EXPECT_FALSE(google.usable());
  EXPECT_EQ(google.status(texts()), "Connection lost");
  EXPECT_EQ(integrationAccount(IntegrationProvider::microsoft, profile).status(texts()), "Connected");
  EXPECT_EQ(integrationAccount(IntegrationProvider::notion, profile).status(texts()), "Not connected");
  // An account whose sign-in was lost but that is not connected is only not connected.
  profile.notionAuthInvalid = true;
  EXPECT_FALSE(integrationAccount(IntegrationProvider::notion, profile).lost);

  // The profile is captured by reference, so the changes made to it below show up in later calls.
  // A row carries either a setting or a location to open. The location is dereferenced unchecked,
  // so a row with neither breaks this helper.
  const auto settings = [&](IntegrationProvider provider) {
    std::vector<std::string> keys;
    for (const IntegrationSettingRow& row : integrationSettingRows(provider, profile, texts()))
      keys.emplace_back(row.setting ? integrations::settingKey(*row.setting)
                                    : std::string_view(*row.location));
    return keys;
  };
  EXPECT_EQ(settings(IntegrationProvider::google),
            (std::vector<std::string>{"sync_google_calendar_to_velmora", "sync_velmora_calendar_to_google",
                                      "gmail_send_enabled", "sync_google_tasks_to_velmora",
                                      "sync_velmora_to_google_tasks"}));
  // Turning on the calendar sync inserts the link to the calendars after its switch and pushes the
  // later rows down by one. The Gmail read row, now available, therefore lands at index 3.
  profile.gmailReadAvailable = true;
  profile.syncGoogleCalendarToVelmora = true;
  EXPECT_EQ(settings(IntegrationProvider::google).at(1), "/settings/calendars");
  EXPECT_EQ(settings(IntegrationProvider::google).at(3), "gmail_read_enabled");
  EXPECT_EQ(settings(IntegrationProvider::microsoft).size(), 8u);
  EXPECT_EQ(settings(IntegrationProvider::microsoft).at(2), "mail_read_enabled");
  EXPECT_EQ(settings(IntegrationProvider::notion),
            (std::vector<std::string>{"save_conversations_enabled", "read_enabled"}));
  // Each switch has to belong to the account it is listed under, so a setting placed under the
  // wrong provider fails here. Rows that only lead to another screen have no setting and are
  // skipped.
  for (IntegrationProvider provider : kIntegrationProviders) {
    for (const IntegrationSettingRow& row : integrationSettingRows(provider, profile, texts())) {
      if (row.setting) {
        EXPECT_EQ(integrations::integrationOf(*row.setting), accountIntegrationOf(provider));
      }
    }
  }
}

// Signs in while the fixture is built, before the test body runs. GoogleTest builds a new fixture
// for each test, so routes set in one test do not reach the next.
class DeveloperAccessService : public ApiClientTest {
 protected:
  DeveloperAccessService() { signIn(); }

  // The same key with different scopes, so answers in a test differ only in what the edit is
  // about. It allows conditional edits; a test that needs the opposite overrides that member.
  json keyWith(const std::vector<std::string>& scopes) const {
    return {{"id", "k1"},
            {"name", "Zap"},
            {"prefix", "vk_12"},
            {"scopes", scopes},
            {"conditional_scope_edit", true},
            {"created_at", "2026-01-01T00:00:00Z"}};
  }
};

TEST_F(DeveloperAccessService, TheProvidersLoadTheLists) {
  service.onGet("/api/v1/me/mcp-servers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"servers", json::array({{{"ServerId", "s1"}, {"Name", "Docs"}}})}});
  });
  service.onGet("/api/v1/auth/oauth-grants", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"grants", json::array({{{"client_id", "claude"}}})}});
  });
  engine::ProviderContainer& container = wired.container;
  EXPECT_EQ(runUntilDone(container.future(mcpServersProvider)).at(0).name, "Docs");
  const engine::Subscription keep = container.listen(oauthGrantsProvider, [](const auto&, const auto&) {});
  EXPECT_EQ(runUntilDone(container.future(oauthGrantsProvider)).at(0).clientId, "claude");
}

TEST_F(DeveloperAccessService, AScopeEditThatRacesAnotherClientRetriesOnTheFreshScopes) {
  // Another client removes "read:sms" between the screen's read and its first save.
  int reads = 0;
  // The first read still shows "read:sms" and each later one does not. The counter is captured by
  // reference, so this handler may run only while the test body does.
  service.onGet("/api/v1/auth/api-keys", [this, &reads](const RecordedRequest&, FakeReply& reply) {
    ++reads;
    reply.json(
        {{"keys", json::array({reads == 1 ? keyWith({"mcp:basic", "read:sms"}) : keyWith({"mcp:basic"})})}});
  });
  std::vector<json> patches;
  // The first save is refused as a conflict, and later ones succeed by echoing the request.
  // Keeping the bodies lets the test compare what each attempt expected.
  service.onPatch("/api/v1/auth/api-keys/:id", [&patches](const RecordedRequest& request, FakeReply& reply) {
    patches.push_back(request.json());
    if (patches.size() == 1) {
      reply.json({{"code", "api_key_changed"}}, 409);
    } else {
      reply.json(request.json());
    }
  });
  const engine::Subscription keep = wired.container.listen(apiKeysProvider, [](const auto&, const auto&) {});
  // This is the key as the screen knew it, with the scopes of the first read. It is out of date by
  // the time of the retry.
  const APIKey key = APIKey::fromJson(engine::JsonReader(keyWith({"mcp:basic", "read:sms"})), {});
  runUntilDone(wired.container.read(developerAccessWritesProvider.notifier())
                   .saveKeyScopes(key, {"mcp:basic", "read:sms", "read:contacts"}, sharedTexts(), {}));
  ASSERT_EQ(patches.size(), 2u);
  // The user's change is the difference between the opened key and the selection: "read:contacts"
  // was added. The retry applies that to the fresh scopes, giving "mcp:basic" plus
  // "read:contacts". Sending the selection again would bring back the "read:sms" that the other
  // client removed.
  EXPECT_EQ(patches[0]["scope_edit"]["expected"], json({"mcp:basic", "read:sms"}));
  EXPECT_EQ(patches[1]["scope_edit"]["expected"], json({"mcp:basic"}));
  EXPECT_EQ(patches[1]["scope_edit"]["scopes"], json({"mcp:basic", "read:contacts"}));
}

TEST_F(DeveloperAccessService, AScopeEditRefusedTwiceOrWithoutEditsFailsWithTheSettingText) {
  // Read by reference at each request, so flipping it later changes the next answer without a new
  // route.
  bool editable = true;
  service.onGet("/api/v1/auth/api-keys", [this, &editable](const RecordedRequest&, FakeReply& reply) {
    json key = keyWith({"mcp:basic"});
    key["conditional_scope_edit"] = editable;
    reply.json({{"keys", json::array({key})}});
  });
  int patches = 0;
  service.onPatch("/api/v1/auth/api-keys/:id", [&patches](const RecordedRequest&, FakeReply& reply) {
    ++patches;
    reply.json({{"code", "api_key_changed"}}, 409);
  });
  const engine::Subscription keep = wired.container.listen(apiKeysProvider, [](const auto&, const auto&) {});
  const APIKey key = APIKey::fromJson(engine::JsonReader(keyWith({"mcp:basic"})), {});
  // Turns the outcome into a text: the message of a user-facing failure, or "saved". Any other
  // exception is not caught and fails the test.
  const auto save = [&](std::vector<std::string> selection) {
    try {
      runUntilDone(wired.container.read(developerAccessWritesProvider.notifier())
                       .saveKeyScopes(key, std::move(selection), sharedTexts(), {}));
    } catch (const UserFacingException& e) {
      return e.message();
    }
    return std::string("saved");
  };
  EXPECT_EQ(save({"mcp:basic", "read:jobs"}), texts().integrationsScreenSettingsUpdateFailed());
  // One attempt and one retry, then it gives up with the general settings text; a second conflict
  // does not start a third try.
  EXPECT_EQ(patches, 2);
  // An empty selection is refused before anything is sent; the unchanged patch count below covers
  // this call too.
  EXPECT_EQ(save({}), texts().developerNewKeyAtLeastOneScope());
  EXPECT_EQ(save({"mcp:basic"}), "saved");  // nothing changed: nothing sent
  EXPECT_EQ(patches, 2);
  // The key held by the test still says it can be edited, so the refusal has to come from the
  // service's current answer. Without conditional edits no request is sent, and the count stays at
  // 2.
  editable = false;
  EXPECT_EQ(save({"read:jobs"}), texts().integrationsScreenSettingsUpdateFailed());
  EXPECT_EQ(patches, 2);
}

TEST_F(DeveloperAccessService, TheQuotaRefusalIsKnownByItsCode) {
  service.onPost("/api/v1/auth/api-keys", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "api_key_quota_exceeded"}, {"error", "Too many keys"}}, 409);
  });
  // Keeps the exception beyond the catch block, so both checks can look at the same failure.
  std::exception_ptr failure;
  try {
    runUntilDone(integrations::createApiKey(api, 0, "n", {"mcp:basic"}));
  } catch (...) {
    failure = std::current_exception();
  }
  EXPECT_TRUE(isApiKeyQuotaExceeded(failure));
  // Both refusals arrive with status 409, so the code in the body is what tells them apart.
  EXPECT_FALSE(isConflictWithCode(failure, "api_key_changed"));
}

}  // namespace
}  // namespace velmora::integrations
