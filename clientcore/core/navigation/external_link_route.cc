/*
 * Turns a link from outside into an in-app location by taking it apart, checking each piece and
 * matching the result against a fixed set of screens. The raw link is split first and its source
 * decided before its content is judged, so a foreign link is ignored while a malformed link of the
 * app gets the fallback. The path is then cut at its slashes and only afterwards percent-decoded,
 * so an escaped character cannot change where a segment ends. The identifier rules run on the
 * decoded text, the same text that the returned location is built from.
 */
#include "clientcore/core/navigation/external_link_route.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "clientcore/core/config/env.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "engine/router/route_location.h"

namespace velmora {
namespace {

// Matched as whole paths, and the link's query is dropped. Adding a location here opens it to
// outside links, and the array size grows with it.
constexpr std::array<RoutePath, 11> kDirectLocations = {routes::dashboard,       routes::actions,
                                                        routes::phone,           routes::settingsSecurity,
                                                        routes::settingsDevices, routes::settingsPasskeys,
                                                        routes::settingsMfa,     routes::settingsDeveloper,
                                                        routes::settingsBilling, routes::settingsIntegrations,
                                                        routes::settingsRestore};

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Changes ASCII letters only, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// The raw parts of a link, still percent-encoded.
struct LinkParts {
  std::string scheme;  // lower case
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::string_view fragment;
};

// Splits a link by the generic syntax; nothing when it has no scheme.
std::optional<LinkParts> splitLink(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = uri.substr(0, colon);
  // A scheme begins with a letter, so "/job/a:b", whose first colon lies in a path, is not taken
  // for a link.
  if (!((scheme[0] >= 'A' && scheme[0] <= 'Z') || (scheme[0] >= 'a' && scheme[0] <= 'z')))
    return std::nullopt;
  for (char c : scheme) {
    if (!isAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  LinkParts parts;
  parts.scheme = lowered(scheme);
  std::string_view rest = uri.substr(colon + 1);
  // The fragment is cut off before the query is looked for, so a question mark inside it stays
  // there: "#/profile?tab=1" keeps "/profile?tab=1" whole.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // The authority ends at the first slash, which stays with the path: "//app/job/J-42" gives
    // "app" and "/job/J-42". Without a slash the path is empty.
    const std::size_t slash = rest.find('/');
    parts.authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  parts.path = rest;
  return parts;
}

// The host of an authority ("user@host:port"), lower case; nothing when the port is not a number.
std::optional<std::string> hostOf(std::string_view authority) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // A bracketed address has colons of its own, so the port is looked for only after the closing
  // bracket: "[::1]:80" gives host "[::1]" and port ":80".
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    port = authority.substr(close + 1);
    if (!port.empty() && !port.starts_with(':')) return std::nullopt;
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  if (!port.empty()) {
    for (char c : port.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return lowered(host);
}

bool acceptedSource(const LinkParts& link) {
  // For the app's own schemes the scheme alone decides; the authority is not looked at.
  if (link.scheme == "velmora" || link.scheme == "velmora-dev") return true;
  if (link.scheme != "https" || !link.authority) return false;
  // A browser reads a backslash as a slash and user information as no part of the host, so
  // "https://evil.example\\@<web app>/..." is a page of evil.example: an authority with either is no web-app
  // link, whatever host follows it.
  if (link.authority->find_first_of("@\\") != std::string_view::npos) return false;
  const std::optional<std::string> host = hostOf(*link.authority);
  if (!host || host->empty()) return false;
  return *host == lowered(Env::webAppHost()) || *host == lowered(Env::webAppDevHost());
}

// Only the printable ASCII that a link may carry; anything else (NUL, control bytes, spaces, bytes of
// other scripts, direction controls among them) makes the link malformed.
bool printableAscii(std::string_view text) {
  // This sees the raw link, so an escape such as "%20" passes here as three printable characters
  // and is judged after decoding.
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes percent escapes once; nothing for a malformed escape.
std::optional<std::string> percentDecode(std::string_view raw, bool plusIsSpace) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '%') {
      // Two characters must follow the percent sign: "%41" passes, while "%4" at the end of the
      // text is malformed.
      if (i + 2 >= raw.size()) return std::nullopt;
      const int high = hexValue(raw[i + 1]);
      const int low = hexValue(raw[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      // Skips the two digits, so decoded output is never decoded again: "%2541" becomes "%41", not
      // "A".
      i += 2;
    } else if (plusIsSpace && c == '+') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // Empty parts are kept, so "job//x" gives three parts and a trailing slash adds an empty last
    // one. Such a path then matches no location.
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<std::string> profileLocation(const std::map<std::string, std::string>& query) {
  const auto tabText = query.find("tab");
  const std::optional<int> tab = tabText == query.end() ? std::nullopt : parseTabNumber(tabText->second);
  // A missing, unreadable or out-of-range tab still opens the profile, just without a tab: "tab=7"
  // gives the plain profile location.
  if (!tab || *tab < 0 || *tab > 3) return routes::profile.str();
  if (*tab == 2) {
    // A purchase counts only together with tab 2. An identifier that fails validation is dropped
    // and the tab opens without it.
    if (const auto purchase = query.find("purchase_id");
        purchase != query.end() && validNumberPurchaseId(nlohmann::json(purchase->second))) {
      return numberPurchaseLocation(purchase->second);
    }
  }
  return routes::profileTab(*tab);
}

}  // namespace

bool isLinkIdentifier(std::string_view text) {
  // Refusing a leading dot keeps out "." and "..", which would act as dot segments in a location;
  // "a.b" is accepted.
  if (text.empty() || text.size() > 128 || text.front() == '.') return false;
  for (char c : text) {
    if (!isAsciiAlnum(c) && c != '_' && c != ':' && c != '~' && c != '-' && c != '.') return false;
  }
  return true;
}

bool isLinkSmsSender(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // The length and the first character are checked after the sign is removed, so "+" alone and "+
  // 1" are refused, and a sender with a sign may be 33 characters long.
  if (text.empty() || text.size() > 32 || !isAsciiAlnum(text.front())) return false;
  for (char c : text) {
    if (!isAsciiAlnum(c) && c != ' ' && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

std::optional<std::string> externalLinkRoute(std::string_view uri, std::optional<bool> signedIn) {
  const std::optional<LinkParts> link = splitLink(uri);
  if (!link || !acceptedSource(*link)) return std::nullopt;
  // Any known session state, signed out included, gives the Build tab here.
  const std::optional<std::string> fallback =
      signedIn ? std::optional<std::string>(routes::build) : std::nullopt;
  // A backslash elsewhere is read as a slash by browsers and as data by the generic syntax: the link means
  // two things, so it is malformed.
  if (uri.size() > kMaxLinkLength || !printableAscii(uri) || uri.find('\\') != std::string_view::npos) {
    return fallback;
  }

  std::string target;
  // A fragment that is not empty replaces path and query altogether, so "/x?tab=1#/job/J-42" is
  // read as "/job/J-42". It may carry its own query, which is why the target is split again below.
  if (!link->fragment.empty()) {
    target = link->fragment;
  } else {
    target = link->path;
    if (link->query) target += "?" + std::string(*link->query);
  }
  if (!target.starts_with('/')) target.insert(0, "/");
  // Read as a relative reference: one that names an authority is not an in-app location.
  if (target.starts_with("//")) return fallback;
  std::string_view rest = target;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string_view rawQuery;
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    rawQuery = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }

  if (rest == "/") return std::nullopt;
  std::vector<std::string> segments;
  for (std::string_view raw : split(rest.substr(1), '/')) {
    // A plus sign stays a plus in a path, so "/sms/+1555" keeps its sign; in the query below it
    // stands for a space.
    std::optional<std::string> segment = percentDecode(raw, false);
    if (!segment) return fallback;
    // A slash or NUL inside a segment is data: it never joins segments into another location.
    if (segment->find_first_of(std::string_view("/\0", 2)) != std::string::npos) return fallback;
    segments.push_back(std::move(*segment));
  }
  std::map<std::string, std::string> query;
  if (!rawQuery.empty()) {
    for (std::string_view pair : split(rawQuery, '&')) {
      if (pair.empty()) continue;
      const std::size_t equals = pair.find('=');
      // A pair without a name, such as "=1", is skipped. A name without an equals sign has the
      // position npos, so it passes and gets an empty value.
      if (equals == 0) continue;
      std::optional<std::string> key = percentDecode(pair.substr(0, equals), true);
      std::optional<std::string> value = equals == std::string_view::npos
                                             ? std::optional<std::string>(std::string())
                                             : percentDecode(pair.substr(equals + 1), true);
      if (!key || !value) return fallback;
      query[*key] = *value;  // the last of repeated keys counts
    }
  }

  // No segment contains a slash by now, so the joined text has exactly the boundaries of the
  // link's path.
  std::string joined;
  for (const std::string& segment : segments) joined += "/" + segment;
  for (RoutePath direct : kDirectLocations) {
    if (joined == direct) return joined;
  }
  if (segments.size() == 1) {
    const std::string& only = segments[0];
    if (only == "profile") return profileLocation(query);
    // An unknown session state is not equal to false, so login and signup then give the fallback,
    // which is nothing at that point.
    if (only == "login") return signedIn == false ? std::optional<std::string>(routes::login) : fallback;
    if (only == "signup") return signedIn == false ? std::optional<std::string>(routes::signup) : fallback;
  }
  if (segments.size() == 2) {
    const std::string& kind = segments[0];
    const std::string& value = segments[1];
    if (kind == "conversation" && isLinkIdentifier(value)) {
      return routes::conversation(value);
    }
    // "create" would pass as an identifier, so it is excluded by name and "/job/create" gives the
    // fallback.
    if (kind == "job" && value != "create" && isLinkIdentifier(value)) {
      return routes::job(value);
    }
    if (kind == "sms" && isLinkSmsSender(value)) return routes::sms(value);
  }
  return fallback;
}

}  // namespace velmora
