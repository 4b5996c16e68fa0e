/*
 * Reads the connected-tools catalogue from JSON and turns a raw tool choice into the form that is
 * saved and counted. The catalogue reader builds the accounts and each account builds its tools; a
 * member of the wrong type fails the reading, while list elements that are no objects or have an
 * empty id or name are dropped. For choices, cleanToolChoice holds the rules: toolChoiceCounts
 * applies it itself, but toolInstructionChars counts what it is given, so its callers clean first.
 */
#include "clientcore/core/models/agents/connected_tools_models.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "clientcore/core/utils/text_trim.h"
#include "engine/json/json_number.h"

namespace velmora {
namespace {

void requireObject(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

// The object elements of an optional list member; another type than a list fails, other elements are skipped.
std::vector<engine::JsonReader> objectElements(const engine::JsonReader& in, std::string_view name) {
  std::vector<engine::JsonReader> objects;
  const std::optional<engine::JsonReader> list = in.optionalMember(name);
  if (!list) return objects;
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  for (const engine::JsonReader& element : list->elements())
    if (element.isObject()) objects.push_back(element);
  return objects;
}

int limit(const engine::JsonReader& in, std::string_view name, int fallback) {
  const std::optional<engine::JsonReader> value = in.optionalMember(name);
  if (!value) return fallback;
  // This test must stay ahead of the conversion, whose result is dereferenced without checking
  // that it holds a value.
  if (!value->raw().is_number())
    value->fail(std::string("expected a number, found ") + engine::detail::jsonTypeName(value->raw()));
  // A limit larger than an int holds (or a fraction) stands at the largest int: never a negative budget.
  return *engine::saturatedInteger<int>(value->raw());
}

// Plain ASCII ranges, independent of the locale. A byte of a multi-byte UTF-8 character is no word
// byte and therefore counts as a word boundary.
bool isWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `word` stands in `text` with no letter, digit or underscore right before or after it.
bool mentionsWord(std::string_view text, std::string_view word) {
  // A rejected hit moves the search on by one byte. For "list" in "playlist list", the hit at 4
  // fails because "y" precedes it, and the one at 9 succeeds.
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && isWordByte(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool after = end < text.size() && isWordByte(text[end]);
    if (!before && !after) return true;
  }
  return false;
}

int codePoints(std::string_view text) {
  // UTF-8 continuation bytes have the top bits 10, so counting all other bytes counts the code
  // points: "é" takes two bytes and counts as 1.
  return static_cast<int>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

ConnectedToolsLimits ConnectedToolsLimits::fromJson(const engine::JsonReader& in) {
  // Must come before requireObject, which would fail on null.
  if (in.isNull()) return kDefaultConnectedToolsLimits;
  requireObject(in);
  const ConnectedToolsLimits d = kDefaultConnectedToolsLimits;
  return {.accounts = limit(in, "accounts", d.accounts),
          .instructionChars = limit(in, "instruction_chars", d.instructionChars),
          .instructionsTotalChars = limit(in, "instructions_total_chars", d.instructionsTotalChars),
          .toolsPerCall = limit(in, "tools_per_call", d.toolsPerCall)};
}

ConnectedTool ConnectedTool::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  return {.name = in.optionalOr<std::string>("name", ""),
          .description = in.optionalOr<std::string>("description", "")};
}

ConnectedToolsAccount ConnectedToolsAccount::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  // An account without a status reads as "connected", so it counts as healthy.
  ConnectedToolsAccount account{.serverId = in.optionalOr<std::string>("server_id", ""),
                                .name = in.optionalOr<std::string>("name", ""),
                                .status = in.optionalOr<std::string>("status", "connected"),
                                .tools = {},
                                .refreshing = in.optionalOr<bool>("refreshing", false)};
  // Read for its type only; the catalog entry an account came from is not used.
  (void)in.optional<std::string>("catalog_id");
  for (const engine::JsonReader& element : objectElements(in, "tools")) {
    ConnectedTool tool = ConnectedTool::fromJson(element);
    if (!tool.name.empty()) account.tools.push_back(std::move(tool));
  }
  return account;
}

bool ConnectedToolsAccount::offers(std::string_view tool) const {
  return std::any_of(tools.begin(), tools.end(), [tool](const ConnectedTool& t) { return t.name == tool; });
}

std::vector<std::string> ConnectedToolsAccount::toolsNamedBy(std::string_view tool) const {
  std::vector<std::string> named;
  const auto own =
      std::find_if(tools.begin(), tools.end(), [tool](const ConnectedTool& t) { return t.name == tool; });
  // A tool the account lacks and a tool without a description both give an empty list.
  if (own == tools.end() || own->description.empty()) return named;
  for (const ConnectedTool& other : tools) {
    // Short names such as "get" would match ordinary words of a description. The tool's own name
    // is skipped too, since descriptions often repeat it.
    if (other.name == tool || other.name.size() < 4) continue;
    if (mentionsWord(own->description, other.name)) named.push_back(other.name);
  }
  return named;
}

ConnectedToolsCatalog ConnectedToolsCatalog::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  ConnectedToolsCatalog catalog;
  for (const engine::JsonReader& element : objectElements(in, "accounts")) {
    ConnectedToolsAccount account = ConnectedToolsAccount::fromJson(element);
    // Accounts are looked up by server id, so one without it could not be matched to a selection.
    if (!account.serverId.empty()) catalog.accounts.push_back(std::move(account));
  }
  // If the member is absent, the catalogue keeps the defaults its limits member starts with.
  if (const std::optional<engine::JsonReader> limits = in.optionalMember("limits"))
    catalog.limits = ConnectedToolsLimits::fromJson(*limits);
  return catalog;
}

// The id is compared as it stands, while cleanToolChoice trims the ids of selections. The pointer
// leads into accounts and holds only while that vector is unchanged.
const ConnectedToolsAccount* ConnectedToolsCatalog::account(std::string_view serverId) const {
  const auto found =
      std::find_if(accounts.begin(), accounts.end(),
                   [serverId](const ConnectedToolsAccount& a) { return a.serverId == serverId; });
  return found == accounts.end() ? nullptr : &*found;
}

// The marker counts at any position, so ["search", "*"] allows every tool.
bool allowsAllTools(const MCPServerSelection& selection) {
  return std::find(selection.enabledToolNames.begin(), selection.enabledToolNames.end(), kAllTools) !=
         selection.enabledToolNames.end();
}

std::vector<MCPServerSelection> cleanToolChoice(const std::vector<MCPServerSelection>& selections) {
  std::vector<MCPServerSelection> cleaned;
  std::set<std::string> seen;
  for (const MCPServerSelection& selection : selections) {
    std::string id = utils::trimmedCopy(selection.serverId);
    // The id is claimed before the tools are looked at. If " a " comes first without tools and "a"
    // follows with ["x"], the first is dropped below for having no tools and the second as a
    // repeat, so neither remains.
    if (id.empty() || !seen.insert(id).second) continue;
    std::vector<std::string> tools;
    if (allowsAllTools(selection)) {
      tools.emplace_back(kAllTools);
    } else {
      // Names are compared untrimmed and keep the order of their first appearance: ["b", "a", "b"]
      // becomes ["b", "a"].
      for (const std::string& name : selection.enabledToolNames)
        if (!name.empty() && std::find(tools.begin(), tools.end(), name) == tools.end())
          tools.push_back(name);
    }
    if (tools.empty()) continue;
    // Looking at the first entry is enough, because the marker gets into the list only through the
    // branch above, as its single element.
    const bool all = tools.front() == kAllTools;
    std::map<std::string, std::string> instructions;
    for (const auto& [tool, text] : selection.toolInstructions) {
      std::string value = utils::trimmedCopy(text);
      if (value.empty()) continue;
      // With the marker, instructions stay for any tool name, as there is no list to check them
      // against. Otherwise the text of a tool that is no longer chosen is dropped here.
      if (all || std::find(tools.begin(), tools.end(), tool) != tools.end())
        instructions.emplace(tool, std::move(value));
    }
    cleaned.push_back({.serverId = std::move(id),
                       .enabledToolNames = std::move(tools),
                       .aliasPrefix = utils::trimmedCopy(selection.aliasPrefix),
                       .toolInstructions = std::move(instructions)});
  }
  return cleaned;
}

ToolChoiceCounts toolChoiceCounts(const std::vector<MCPServerSelection>& selections) {
  ToolChoiceCounts counts;
  // Cleaning first keeps repeats out of the numbers: "a" with ["*"] and "b" with ["x", "x", "y"]
  // give 2 servers, 1 all-tool server and 2 chosen tools.
  for (const MCPServerSelection& selection : cleanToolChoice(selections)) {
    ++counts.servers;
    if (allowsAllTools(selection))
      ++counts.allToolServers;
    else
      counts.chosenTools += static_cast<int>(selection.enabledToolNames.size());
  }
  return counts;
}

// Texts are trimmed before counting, so " hi " adds 2. Tool names are not looked at: in an
// uncleaned choice, instructions of unchosen tools would be added to the total as well.
int toolInstructionChars(const std::vector<MCPServerSelection>& selections) {
  int total = 0;
  for (const MCPServerSelection& selection : selections)
    for (const auto& [tool, text] : selection.toolInstructions)
      total += codePoints(utils::trimWhiteSpace(text));
  return total;
}

}  // namespace velmora
