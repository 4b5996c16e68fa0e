/*
 * Plays the service behind the integrations settings: MCP servers and their catalog, the linked
 * accounts, and the developer's API keys and OAuth grants. The handlers share one State, which
 * they keep alive by capturing its pointer; the account connections are written to the profile
 * that the hooks hand out instead. A sign-in takes two requests: a start handler registers a
 * pending state and announces the return link, and the completion handler looks that state up and
 * marks the integration or server as signed in. The seeds are written before the handlers are
 * registered, and the hooks have to be in place before the profile is seeded.
 */
#include "tests/support/dev_service/dev_integrations.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::testing::dev_integrations {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// Builds tools in the form servers store them, with capitalised keys; the connected-tools answer
// renames them.
json tools(std::initializer_list<const char*> names) {
  json out = json::array();
  for (const char* name : names)
    out.push_back({{"Name", name}, {"Description", std::string("Demo tool ") + name}});
  return out;
}

// `on` becomes "default": whether the scope is marked as chosen from the start.
json scope(const char* value, const char* label, const char* access, bool on, const char* description = "") {
  return {
      {"value", value}, {"label", label}, {"access", access}, {"default", on}, {"description", description}};
}

// The providers differ in how they connect: OAuth with scopes, a pasted token, a custom header
// with an input, no "auth_mode" at all, and one marked unavailable. The connect handler reads a
// missing "auth_mode" as "none" and a missing "available" as true, so leaving them out is part of
// the demo data.
json catalogSeed() {
  return {
      {"categories", {"Productivity", "Developer", "Support"}},
      {"providers", json::array({
                        {{"id", "linear"},
                         {"name", "Linear"},
                         {"category", "Productivity"},
                         {"tagline", "Create and update issues from calls"},
                         {"description", "Lets your assistant file and update Linear issues."},
                         {"vendor", "Linear"},
                         {"docs_url", "https://linear.app/docs/mcp"},
                         {"auth_mode", "oauth_bearer"},
                         {"oauth",
                          {{"available_scopes",
                            json::array({scope("read", "Read issues", "read", true, "Projects and issues"),
                                         scope("write", "Create and edit issues", "write", false)})}}}},
                        {{"id", "github"},
                         {"name", "GitHub"},
                         {"category", "Developer"},
                         {"tagline", "Repositories, issues and pull requests"},
                         {"vendor", "GitHub"},
                         {"docs_url", "https://docs.github.com/mcp"},
                         {"auth_mode", "static_bearer"},
                         {"bearer_help", "A fine-grained personal access token."}},
                        {{"id", "zendesk"},
                         {"name", "Zendesk"},
                         {"category", "Support"},
                         {"tagline", "Tickets and customers"},
                         {"vendor", "Zendesk"},
                         {"auth_mode", "custom_header"},
                         {"inputs", json::array({{{"key", "subdomain"},
                                                  {"label", "Subdomain"},
                                                  {"placeholder", "acme"},
                                                  {"suffix", ".zendesk.com"},
                                                  {"required", true}}})}},
                        {{"id", "weather"},
                         {"name", "Weather"},
                         {"category", "Productivity"},
                         {"tagline", "Forecasts for any city"},
                         {"vendor", "Open data"}},
                        {{"id", "legacy-crm"},
                         {"name", "Legacy CRM"},
                         {"category", "Support"},
                         {"tagline", "Contacts from the old CRM"},
                         {"available", false}},
                    })}};
}

struct State {
  DevIntegrationHooks hooks;
  // In the order they were added. Pointers from server() lead into this vector, so adding or
  // erasing a server ends their use.
  std::vector<json> servers;
  json catalog = catalogSeed();
  std::vector<json> keys;
  std::vector<json> grants;
  // The assistant's tool choice of "/me/assistant/mcp-tools".
  json assistantTools =
      json::array({{{"server_id", "mcp_demo_docs"}, {"enabled_tool_names", {"search_handbook", "read_page"}}},
                   {{"server_id", "mcp_demo_linear"}, {"enabled_tool_names", {"*"}}}});
  // Pending sign-ins: state to what completes (an integration name or "mcp:<server id>").
  std::map<std::string, std::string> pending;
  // One counter for new servers, new keys and sign-ins alike. Connecting an OAuth provider first
  // thing makes the server mcp_cat_1 and a state that starts with "devstate2_".
  int serial = 0;

  // Null for an unknown id; the callers turn that into a 404 or skip the change.
  json* server(const std::string& id) {
    for (json& one : servers) {
      if (one.value("ServerId", "") == id) return &one;
    }
    return nullptr;
  }

  std::string next(const char* prefix) { return std::string(prefix) + std::to_string(++serial); }

  // A state of 43 URL-safe characters and a code of 16 Base32 ones, as the service makes them.
  std::pair<std::string, std::string> signIn(const std::string& what) {
    // The serial makes each state different, and the padding brings it to length: "devstate3_" has
    // 10 characters and gets 33 more to reach 43.
    std::string state = "devstate" + std::to_string(++serial) + "_";
    while (state.size() < 43) state += 'x';
    // Base32 has no 0, 1, 8 or 9: the serial's digits are written as letters.
    std::string code = "DEVCODE";
    // Turns the digits 0 to 9 into K to T, which are all Base32 letters. Serial 12 gives "LM", so
    // the code is "DEVCODELM" followed by seven times A, 16 characters in all.
    for (char digit : std::to_string(serial)) code += static_cast<char>('K' + (digit - '0'));
    while (code.size() < 16) code += 'A';
    // Stored before the link is announced, so the state can be completed as soon as someone sees
    // it.
    pending[state] = what;
    hooks.announce("Sign-in of " + what + ": velmora://app/settings/integration-return.html#state=" + state +
                   "&code=" + code + " (or type the code " + code + ")");
    return {state, code};
  }
};

// The two ids also appear in assistantTools, so a change here must be made there too.
void seedServers(State& s) {
  s.servers.push_back(
      {{"ServerId", "mcp_demo_docs"},
       {"Name", "Company handbook"},
       {"URL", "https://handbook.example.com/mcp"},
       {"AuthMode", "static_bearer"},
       {"Enabled", true},
       {"LastDiscoveredTools",
        json::array({{{"Name", "search_handbook"},
                      {"Description", "Finds handbook pages; open a hit with read_page."}},
                     {{"Name", "read_page"}, {"Description", "Reads one handbook page."}},
                     {{"Name", "list_policies"}, {"Description", "Lists the company policies."}}})},
       {"CreatedAt", "2026-03-02T10:00:00Z"}});
  // An OAuth server without an access token or tools: the connected-tools answer reports it as
  // "reconnect" until a sign-in is completed.
  s.servers.push_back({{"ServerId", "mcp_demo_linear"},
                       {"Name", "Linear"},
                       {"URL", "https://mcp.linear.app/mcp"},
                       {"AuthMode", "oauth_bearer"},
                       {"CatalogId", "linear"},
                       {"OAuth", {{"scopes", {"read"}}, {"client_id", "velmora-demo"}}},
                       {"Enabled", true},
                       {"LastDiscoveredTools", json::array()},
                       {"CreatedAt", "2026-05-20T10:00:00Z"}});
}

// The keys show the states a list has to cope with: one in use, one with an expiry and no last
// use, and one revoked and without a name.
void seedAccess(State& s) {
  s.keys.push_back({{"id", "key_zapier"},
                    {"prefix", "vk_live_3f9a"},
                    {"name", "Zapier"},
                    {"scopes", {"mcp:full", "write:sms"}},
                    {"conditional_scope_edit", true},
                    {"created_at", "2026-02-11T09:30:00Z"},
                    {"last_used_at", "2026-12-20T16:05:00Z"}});
  s.keys.push_back({{"id", "key_script"},
                    {"prefix", "vk_live_71cd"},
                    {"name", "Nightly export"},
                    {"scopes", {"read:conversations", "read:actions"}},
                    {"conditional_scope_edit", true},
                    {"created_at", "2026-09-01T08:00:00Z"},
                    {"expires_at", "2027-09-01T08:00:00Z"}});
  s.keys.push_back({{"id", "key_old"},
                    {"prefix", "vk_live_0b12"},
                    {"name", ""},
                    {"scopes", {"mcp:basic"}},
                    {"created_at", "2025-11-03T08:00:00Z"},
                    {"revoked_at", "2026-01-15T12:00:00Z"}});
  s.grants.push_back({{"client_id", "claude-desktop"},
                      {"client_name", "Claude"},
                      {"scopes", {"mcp:basic", "read:events"}},
                      {"granted_at", "2026-06-01T10:00:00Z"},
                      {"last_seen_at", "2026-12-26T18:40:00Z"},
                      {"active_count", 2}});
  // No client name and no last use, so that the list has to manage without both.
  s.grants.push_back({{"client_id", "cursor"},
                      {"client_name", ""},
                      {"scopes", {"mcp:full"}},
                      {"granted_at", "2026-10-10T10:00:00Z"},
                      {"active_count", 1}});
}

void registerMcp(FakeService& service, const std::string& api, const std::shared_ptr<State>& s) {
  // Reads the hook through the shared state on each request; the handlers hold copies of this
  // small function.
  const auto ok = [s](R request, FakeReply& reply) { return s->hooks.authorize(request, reply); };
  service.onGet(api + "/me/mcp-servers", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    reply.json({{"servers", s->servers}});
  });
  service.onGet(api + "/me/mcp-servers/:id", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    if (json* one = s->server(request.params.at("id"))) {
      reply.json(*one);
    } else {
      reply.json({{"code", "not_found"}, {"error", "No such server"}}, 404);
    }
  });
  // Shared by adding and editing. Only the four listed keys and "OAuth" are taken from the body,
  // so a client cannot set the id or the tools, and a key left out of an edit keeps its value.
  const auto write = [s](json& server, const json& body) {
    for (const char* key : {"Name", "URL", "AuthMode", "Enabled"}) {
      if (body.contains(key)) server[key] = body[key];
    }
    if (body.contains("OAuth") && body["OAuth"].is_object()) {
      json oauth = body["OAuth"];
      // The secret is dropped before storing, so no later answer can send it back.
      oauth.erase("client_secret");
      // The object is replaced, not merged: an access token from an earlier sign-in goes with the
      // old one, and the server then counts as signed out.
      server["OAuth"] = oauth;
    }
  };
  service.onPost(api + "/me/mcp-servers", [s, ok, write](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    // The service's own fields are set first; the body is written over the new server afterwards
    // and cannot reach them.
    json server{{"ServerId", s->next("mcp_new_")},
                {"LastDiscoveredTools", tools({"ping"})},
                {"CreatedAt", "2026-12-27T10:00:00Z"}};
    write(server, request.json());
    s->servers.push_back(server);
    s->hooks.announce("MCP server added: " + server.value("Name", std::string()));
    reply.json(server);
  });
  service.onPut(api + "/me/mcp-servers/:id", [s, ok, write](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    json* one = s->server(request.params.at("id"));
    if (!one) return void(reply.json({{"code", "not_found"}}, 404));
    write(*one, request.json());
    reply.json(*one);
  });
  service.onDelete(api + "/me/mcp-servers/:id", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    // Erasing nothing is fine: an unknown id gets the same 204, so a repeated delete succeeds.
    std::erase_if(s->servers,
                  [&](const json& one) { return one.value("ServerId", "") == request.params.at("id"); });
    reply.status(204);
  });
  service.onPut(api + "/me/mcp-servers/:id/scopes", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    json* one = s->server(request.params.at("id"));
    if (!one) return void(reply.json({{"code", "not_found"}}, 404));
    (*one)["OAuth"]["scopes"] = request.json().value("scopes", json::array());
    reply.json(*one);
  });
  service.onPost(api + "/me/mcp-servers/:id/oauth/start", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    // The "mcp:" mark tells the completion handler that a server and not an account is being
    // signed in. The code is not part of the answer; it reaches the user through the announcement.
    const auto [state, code] = s->signIn("mcp:" + request.params.at("id"));
    reply.json({{"authorize_url", "https://auth.example.com/authorize?state=" + state}, {"state", state}});
  });
  service.onGet(api + "/me/mcp-servers/:id/tools", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    json* one = s->server(request.params.at("id"));
    if (!one) return void(reply.json({{"code", "not_found"}}, 404));
    (*one)["LastHealthError"] = "";
    // Answers what is stored, as no server is contacted; the line above clears the health error as
    // a successful check would.
    reply.json({{"tools", (*one)["LastDiscoveredTools"]}});
  });
  service.onGet(api + "/me/mcp-catalog", [s, ok](R request, FakeReply& reply) {
    if (ok(request, reply)) reply.json(s->catalog);
  });
  service.onPost(api + "/me/mcp-catalog/:id/connect", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    const std::string id = request.params.at("id");
    // Points into the catalog, which no handler changes, so it stays valid for the whole request.
    const json* entry = nullptr;
    for (const json& one : s->catalog["providers"]) {
      if (one.value("id", "") == id) entry = &one;
    }
    // An unknown provider and one marked unavailable get the same 409. The null test comes first,
    // because the second half reads the entry.
    if (!entry || !entry->value("available", true)) {
      return void(
          reply.json({{"code", "catalog_unavailable"}, {"error", "This integration is unavailable"}}, 409));
    }
    const std::string mode = entry->value("auth_mode", "none");
    json server{{"ServerId", s->next("mcp_cat_")},
                {"Name", (*entry)["name"]},
                {"URL", "https://mcp." + id + ".example.com/mcp"},
                {"AuthMode", mode},
                {"CatalogId", id},
                {"Enabled", true},
                {"LastDiscoveredTools", tools({"search", "create"})}};
    const json body = request.json();
    // The scopes are kept for OAuth servers alone; the other modes have no "OAuth" object.
    if (mode == "oauth_bearer") server["OAuth"] = {{"scopes", body.value("scopes", json::array())}};
    // The server is listed before its sign-in is done, because the completion handler finds it by
    // id to store the token. Until then it shows as "reconnect".
    s->servers.push_back(server);
    json answer{{"server_id", server["ServerId"]}, {"auth_mode", mode}};
    // The extra fields tell the app to open the sign-in page; without them the server is ready to
    // use at once. For the server mcp_cat_1 the pending entry is "mcp:mcp_cat_1".
    if (mode == "oauth_bearer") {
      const auto [state, code] = s->signIn("mcp:" + server["ServerId"].get<std::string>());
      answer["requires_oauth"] = true;
      answer["authorize_url"] = "https://auth.example.com/authorize?state=" + state;
      answer["state"] = state;
    }
    reply.json(answer);
  });
  // The connected-tools catalog: one account per server; a server signed in through OAuth that has no
  // token yet is an account to reconnect.
  service.onGet(api + "/me/mcp-tools", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    json accounts = json::array();
    for (const json& one : s->servers) {
      json tools = json::array();
      for (const json& tool : one.value("LastDiscoveredTools", json::array()))
        tools.push_back({{"name", tool.value("Name", "")}, {"description", tool.value("Description", "")}});
      // A missing token and an empty one count alike, and servers with another mode are not signed
      // out by this test. Of the seeded two, the handbook comes out as "connected" and the OAuth
      // one as "reconnect".
      const bool signedOut = one.value("AuthMode", "") == "oauth_bearer" &&
                             !(one.contains("OAuth") && !one["OAuth"].value("access_token", "").empty());
      // A disabled server is "off" whether or not it is signed in, because that is tested first.
      accounts.push_back({{"server_id", one["ServerId"]},
                          {"name", one.value("Name", "")},
                          {"status", !one.value("Enabled", true) ? "off"
                                     : signedOut                 ? "reconnect"
                                                                 : "connected"},
                          {"tools", tools}});
    }
    reply.json({{"accounts", accounts},
                {"limits", {{"instruction_chars", 300}, {"instructions_total_chars", 4000}}}});
  });
  service.onGet(api + "/me/assistant/mcp-tools", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    reply.json({{"mcp_server_selections", s->assistantTools}});
  });
  service.onPut(api + "/me/assistant/mcp-tools", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    const json body = request.json();
    // The shape is checked before the save, so a bad body leaves the earlier choice in place.
    if (!body.is_object() || !body.contains("mcp_server_selections") ||
        !body["mcp_server_selections"].is_array())
      return void(
          reply.json({{"code", "invalid_request"}, {"error", "mcp_server_selections is required"}}, 400));
    // The whole choice is replaced; a server left out of the body is no longer selected.
    s->assistantTools = body["mcp_server_selections"];
    s->hooks.announce("Assistant tools saved: " + std::to_string(s->assistantTools.size()) +
                      " integration(s)");
    reply.json({{"mcp_server_selections", s->assistantTools}});
  });
}

void registerAccounts(FakeService& service, const std::string& api, const std::shared_ptr<State>& s) {
  const auto ok = [s](R request, FakeReply& reply) { return s->hooks.authorize(request, reply); };
  struct Account {
    const char* path;
    const char* prefix;  // of the profile keys
    const char* nameKey;
    const char* name;
  };
  // The three accounts work alike and differ in the names in this table. The handlers capture the
  // row by value, as the loop variable is gone when a request comes; its pointers lead to string
  // literals and stay valid.
  for (const Account account : {Account{"google", "google", "google_email", "demo@gmail.example.com"},
                                Account{"outlook", "outlook", "outlook_email", "demo@outlook.example.com"},
                                Account{"notion", "notion", "notion_workspace_name", "Demo workspace"}}) {
    const std::string path = account.path;
    service.onGet(api + "/me/" + path + "/auth", [s, ok, path](R request, FakeReply& reply) {
      if (!ok(request, reply)) return;
      // The bare name is what the completion handler puts before "_connected", so the path must
      // equal the profile prefix.
      const auto [state, code] = s->signIn(path);
      reply.json({{"auth_url", "https://accounts.example.com/" + path + "/authorize?state=" + state},
                  {"state", state}});
    });
    service.onPost(api + "/me/" + path + "/disconnect", [s, ok, account](R request, FakeReply& reply) {
      if (!ok(request, reply)) return;
      json& profile = s->hooks.profile();
      // The name is emptied along with the switch, so a disconnected account does not go on
      // showing the old address or workspace.
      profile[std::string(account.prefix) + "_connected"] = false;
      profile[account.nameKey] = "";
      reply.json(json::object());
    });
    service.onPut(api + "/me/" + path + "/settings", [s, ok](R request, FakeReply& reply) {
      if (!ok(request, reply)) return;
      const json body = request.json();
      if (!body.is_object()) return void(reply.json({{"code", "invalid_request"}}, 400));
      json& profile = s->hooks.profile();
      // Each boolean in the body becomes a profile field and other values are passed over. For
      // example, "read_enabled" is stored as "notion_read_enabled", while a key that is not in the
      // table, such as "gmail_read_enabled", keeps its name.
      for (const auto& [key, value] : body.items()) {
        if (!value.is_boolean()) continue;
        // The service keeps the mail and notes switches under their profile names.
        static const std::map<std::string, std::string> kProfileKeys{
            {"mail_read_enabled", "outlook_mail_read_enabled"},
            {"mail_send_enabled", "outlook_mail_send_enabled"},
            {"save_conversations_enabled", "notion_save_conversations_enabled"},
            {"read_enabled", "notion_read_enabled"}};
        const auto renamed = kProfileKeys.find(key);
        profile[renamed == kProfileKeys.end() ? key : renamed->second] = value;
      }
      // Echoes the body under the names the client sent, not the profile's.
      reply.json(body);
    });
    (void)account;
  }
  service.onPost(api + "/me/integrations/oauth/complete", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    const json body = request.json();
    // The state alone picks the pending entry; a missing one reads as an empty string, which is no
    // pending state and gets the 400.
    const auto found = s->pending.find(body.value("state", std::string()));
    if (found == s->pending.end()) {
      return void(reply.json({{"code", "invalid_state"}, {"error", "This sign-in has expired"}}, 400));
    }
    // Copied before the erase, which ends the iterator's use.
    const std::string what = found->second;
    // A state works once; completing it a second time is answered as an expired sign-in.
    s->pending.erase(found);
    if (what.starts_with("mcp:")) {
      // The server may have been deleted since the sign-in began; then nothing is stored, yet the
      // request still succeeds.
      if (json* one = s->server(what.substr(4))) {
        (*one)["OAuth"]["access_token"] = "demo-token";
        (*one)["LastDiscoveredTools"] = tools({"search_issues", "create_issue", "update_issue"});
      }
    } else {
      json& profile = s->hooks.profile();
      // Clears the invalid mark as well as setting the connection, so signing in again also
      // repairs an account whose access had lapsed.
      profile[what + "_connected"] = true;
      profile[what + "_auth_invalid"] = false;
      if (what == "google") profile["google_email"] = "demo@gmail.example.com";
      if (what == "outlook") profile["outlook_email"] = "demo@outlook.example.com";
      if (what == "notion") profile["notion_workspace_name"] = "Demo workspace";
    }
    s->hooks.announce("Sign-in of " + what + " completed");
    reply.json(json::object());
  });
}

void registerDeveloperAccess(FakeService& service, const std::string& api, const std::shared_ptr<State>& s) {
  const auto ok = [s](R request, FakeReply& reply) { return s->hooks.authorize(request, reply); };
  service.onGet(api + "/auth/api-keys", [s, ok](R request, FakeReply& reply) {
    if (ok(request, reply)) reply.json({{"keys", s->keys}});
  });
  service.onPost(api + "/auth/api-keys", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    const json body = request.json();
    const std::string id = s->next("key_new_");
    const std::string secret = "vk_live_demo" + std::to_string(s->serial) + "_Qm4sT8wZp2";
    // The stored record has the first 12 characters and not the full key. Those 12 are the fixed
    // opening, so all keys made here show the same prefix and are told apart by id and name.
    json key{{"id", id},
             {"prefix", secret.substr(0, 12)},
             {"name", body.value("name", std::string())},
             {"scopes", body.value("scopes", json::array())},
             {"conditional_scope_edit", true},
             {"created_at", "2026-12-27T12:00:00Z"}};
    // Placed at the front, so the newest key is listed first.
    s->keys.insert(s->keys.begin(), key);
    json answer = key;
    // The full key is added to the copy alone: this answer is the one place it appears, and later
    // lists cannot show it.
    answer["key"] = secret;
    reply.json(answer, 201);
  });
  service.onPatch(api + "/auth/api-keys/:id", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    for (json& key : s->keys) {
      if (key.value("id", "") != request.params.at("id")) continue;
      const json edit = request.json().value("scope_edit", json::object());
      // The edit goes through only if the client saw the current scopes, so two editors cannot
      // overwrite each other unnoticed. Arrays compare in order: for "mcp:full", "write:sms" the
      // same two scopes turned round also give the 409.
      if (edit.value("expected", json::array()) != key["scopes"]) {
        return void(reply.json({{"code", "api_key_changed"}, {"error", "The key changed"}}, 409));
      }
      // Replaces the list; an edit without "scopes" leaves the key with none.
      key["scopes"] = edit.value("scopes", json::array());
      return void(reply.json(key));
    }
    reply.json({{"code", "not_found"}}, 404);
  });
  service.onDelete(api + "/auth/api-keys/:id", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    for (json& key : s->keys) {
      // A revoked key stays in the list with the time it was revoked, unlike a grant, which is
      // removed.
      if (key.value("id", "") == request.params.at("id")) key["revoked_at"] = "2026-12-27T12:30:00Z";
    }
    reply.status(204);
  });
  service.onGet(api + "/auth/oauth-grants", [s, ok](R request, FakeReply& reply) {
    if (ok(request, reply)) reply.json({{"grants", s->grants}});
  });
  service.onDelete(api + "/auth/oauth-grants/:id", [s, ok](R request, FakeReply& reply) {
    if (!ok(request, reply)) return;
    // Grants have no id of their own, so the path's id is matched against the client's.
    std::erase_if(s->grants,
                  [&](const json& one) { return one.value("client_id", "") == request.params.at("id"); });
    reply.status(204);
  });
}

}  // namespace

// Starts with one account connected, reading mail but not sending it, and the other two
// disconnected, so both kinds of row can be seen. It writes over these fields and leaves the rest
// of the profile alone.
void seedProfile(nlohmann::json& profile) {
  profile["google_connected"] = true;
  profile["google_email"] = "demo@gmail.example.com";
  profile["sync_google_calendar_to_velmora"] = true;
  profile["gmail_read_available"] = true;
  profile["gmail_read_enabled"] = true;
  profile["gmail_send_enabled"] = false;
  profile["outlook_connected"] = false;
  profile["notion_connected"] = false;
}

void registerIntegrationEndpoints(FakeService& service, const std::string& api, DevIntegrationHooks hooks) {
  auto s = std::make_shared<State>();
  // Moved in first, because the next line already calls the profile hook and the handlers reach
  // the hooks through the state.
  s->hooks = std::move(hooks);
  seedProfile(s->hooks.profile());
  // Logos for the catalog; Zendesk's names a picture the service does not hold, so that its row shows the
  // initial that stands in for a logo that fails.
  if (s->hooks.pictureUrl) {
    // Runs once, before any request, and changes the shared catalog itself. Without the picture
    // hook the entries have no "icon_url" at all.
    for (json& entry : s->catalog["providers"])
      entry["icon_url"] = s->hooks.pictureUrl("logo-" + entry["id"].get<std::string>());
  }
  seedServers(*s);
  seedAccess(*s);
  // The three groups get the same state, which is how a sign-in started for a server here is
  // completed by a handler registered with the accounts.
  registerMcp(service, api, s);
  registerAccounts(service, api, s);
  registerDeveloperAccess(service, api, s);
}

}  // namespace velmora::testing::dev_integrations
