/*
 * Reduces events and texts before they leave as telemetry. Two routes exist for events:
 * sanitizeAnonymousSentryEvent builds a new event from a fixed list of members, while
 * redactSentryEvent keeps every member and rewrites the texts inside. Both rely on
 * redactTelemetryUrl, which cuts a URL down, and redactTelemetryText, which runs a chain of
 * patterns over free text. The compiled patterns are the only shared state and do not change after
 * their first use. When a text cannot be processed, a marker or nothing takes its place, not the
 * original.
 */
#include "clientcore/core/apm/telemetry_policy.h"

#include <glib.h>

#include <memory>
#include <utility>
#include <vector>

#include "clientcore/core/logging/log_redaction.h"

namespace velmora {

namespace {

// A pattern compiled once for the life of the process, matching bytes (no UTF-8 checks: log texts need not
// be valid UTF-8).
class BytePattern {
 public:
  BytePattern(const char* pattern, bool caseless) {
    const auto flags =
        static_cast<GRegexCompileFlags>(G_REGEX_RAW | G_REGEX_OPTIMIZE | (caseless ? G_REGEX_CASELESS : 0));
    // A pattern that does not compile leaves regex_ null, which replaceAll reports as a failure
    // rather than as "no match".
    regex_ = g_regex_new(pattern, flags, static_cast<GRegexMatchFlags>(0), nullptr);
  }
  BytePattern(const BytePattern&) = delete;
  BytePattern& operator=(const BytePattern&) = delete;
  ~BytePattern() {
    if (regex_) g_regex_unref(regex_);
  }

  // Every match replaced by `replace(match)`; none when the pattern gave up.
  template <typename Replace>
  std::optional<std::string> replaceAll(const std::string& text, Replace replace) const {
    if (!regex_) return std::nullopt;
    std::string out;
    GMatchInfo* info = nullptr;
    GError* error = nullptr;
    std::size_t copied = 0;
    // The match info points into `text` without copying it, so `text` has to outlive the loop.
    g_regex_match_full(regex_, text.data(), static_cast<gssize>(text.size()), 0,
                       static_cast<GRegexMatchFlags>(0), &info, &error);
    bool failed = error != nullptr;
    while (!failed && g_match_info_matches(info)) {
      gint start = 0;
      gint end = 0;
      g_match_info_fetch_pos(info, 0, &start, &end);
      out.append(text, copied, static_cast<std::size_t>(start) - copied);
      out += replace(std::string_view(text).substr(static_cast<std::size_t>(start),
                                                   static_cast<std::size_t>(end - start)));
      copied = static_cast<std::size_t>(end);
      // Searching for the next match can fail too, for instance at a backtracking limit; the error
      // ends the loop and the partial output is discarded.
      g_match_info_next(info, &error);
      failed = error != nullptr;
    }
    // GLib hands out the match info even when nothing matched, so it is freed on every outcome.
    if (info) g_match_info_free(info);
    if (error) g_error_free(error);
    if (failed) return std::nullopt;
    out.append(text, copied, std::string::npos);
    return out;
  }

  std::optional<std::string> replaceAll(const std::string& text, std::string_view marker) const {
    return replaceAll(text, [marker](std::string_view) { return std::string(marker); });
  }

 private:
  GRegex* regex_ = nullptr;
};

struct TextPatterns {
  BytePattern url{"https?://[^\\s]+", true};
  // Links that name a person rather than a place: an address, a number, a message body.
  BytePattern contactLink{"\\b(?:mailto|sms|smsto|mms|tel|callto|facetime|whatsapp):[^\\s]+", true};
  BytePattern email{"\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b", true};
  // Case matters here, unlike in the other patterns; three sections joined by dots are required.
  BytePattern jwt{"\\beyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\b", false};
  BytePattern bearer{"\\bBearer\\s+[^\\s,;]+", true};
  // The value ends at a blank, comma or semicolon, so "token=abc, next" loses only "token=abc".
  BytePattern credential{
      "\\b(password|token|secret|authorization|verification[_ -]?code)\\s*[:=]\\s*[^\\s,;]+", true};
};

const TextPatterns& patterns() {
  // Compiled on the first call; C++ makes that initialisation happen once even with concurrent
  // callers.
  static const TextPatterns compiled;
  return compiled;
}

std::string redactedUrlOrMarker(std::string_view url) {
  // A match can still be refused, for example when a quote follows the address without a blank;
  // the whole match then becomes the marker.
  std::optional<std::string> reduced = redactTelemetryUrl(url);
  return reduced ? std::move(*reduced) : std::string(kRedactedUrlMarker);
}

const SentryEventJson* member(const SentryEventJson& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The items of a list member that Sentry writes either as a list or as {"values": [...]}.
const SentryEventJson* listItems(const SentryEventJson* value) {
  if (!value) return nullptr;
  if (value->is_array()) return value;
  if (const SentryEventJson* values = member(*value, "values"); values && values->is_array()) return values;
  return nullptr;
}

// `items` written back in the form `original` had.
SentryEventJson sameListForm(const SentryEventJson& original, SentryEventJson items) {
  // Keeps a bare list bare and a wrapped one wrapped, so readers of the event find the shape they
  // were given.
  if (original.is_array()) return items;
  return SentryEventJson{{"values", std::move(items)}};
}

SentryEventJson navigationBreadcrumb(const SentryEventJson& crumb) {
  // Built from nothing instead of copied, so a message or further data fields of the crumb are not
  // carried over.
  SentryEventJson rebuilt = SentryEventJson::object();
  rebuilt["category"] = "navigation";
  rebuilt["type"] = "navigation";
  if (const SentryEventJson* timestamp = member(crumb, "timestamp")) rebuilt["timestamp"] = *timestamp;
  if (const SentryEventJson* level = member(crumb, "level")) rebuilt["level"] = *level;
  const SentryEventJson* data = member(crumb, "data");
  const SentryEventJson* from = data ? member(*data, "from") : nullptr;
  const SentryEventJson* to = data ? member(*data, "to") : nullptr;
  std::optional<std::string> fromUrl = from ? redactTelemetryUrl(*from) : std::nullopt;
  std::optional<std::string> toUrl = to ? redactTelemetryUrl(*to) : std::nullopt;
  // "/home?tab=2" becomes "/home"; a missing, non-text or unparsable end gets its placeholder, so
  // both keys are present.
  rebuilt["data"] = SentryEventJson{
      {"from", fromUrl ? std::move(*fromUrl) : std::string(kNavigationFromPlaceholder)},
      {"to", toUrl ? std::move(*toUrl) : std::string(kNavigationToPlaceholder)},
  };
  return rebuilt;
}

// Every text inside `value` through redactTelemetryText, keys kept.
void redactTextsInPlace(SentryEventJson& value) {
  if (value.is_string()) {
    value = redactTelemetryText(value.get_ref<const std::string&>());
  } else if (value.is_structured()) {
    // Iterating an object visits its values only, which is why keys stay as they are.
    for (auto& item : value) redactTextsInPlace(item);
  }
}

bool isCaptureTag(std::string_view key) {
  return key == kTelemetryAuthEpochTag || key == kTelemetryCaptureUserTag;
}

// Whether `text` holds a character that no URI reference may (control characters, blanks, quotes, angle
// brackets, braces, "|", "\\", "^" and "`"); the URI parser would quietly encode some of them.
bool holdsNonUriCharacter(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // This range includes NUL, so the C string later given to GLib cannot end early.
    if (byte <= 0x20 || byte == 0x7f) return true;
    if (std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool shouldCaptureCustomLog(const std::optional<std::string>& userId) { return userId && !userId->empty(); }

std::optional<std::string> redactTelemetryUrl(std::string_view value) {
  if (value.empty() || holdsNonUriCharacter(value)) return std::nullopt;
  const std::string text(value);
  gchar* scheme = nullptr;
  gchar* userinfo = nullptr;
  gchar* host = nullptr;
  gint port = -1;
  gchar* path = nullptr;
  if (!g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, &scheme, &userinfo, &host, &port, &path, nullptr,
                   nullptr, nullptr)) {
    return std::nullopt;
  }
  // GLib allocates these strings for the caller; the owners free them on every way out, exceptions
  // included.
  std::unique_ptr<gchar, decltype(&g_free)> ownScheme(scheme, &g_free);
  std::unique_ptr<gchar, decltype(&g_free)> ownUserinfo(userinfo, &g_free);
  std::unique_ptr<gchar, decltype(&g_free)> ownHost(host, &g_free);
  std::unique_ptr<gchar, decltype(&g_free)> ownPath(path, &g_free);

  std::string hostText = host ? host : "";
  // GLib returns "::1" without its brackets; without them a port appended after the host could not
  // be told apart from the address.
  if (hostText.find(':') != std::string::npos) hostText = "[" + hostText + "]";  // an IPv6 literal
  std::string out;
  if (scheme) {
    out += scheme;
    out += "://";
    out += hostText;
    if (port >= 0) out += ":" + std::to_string(port);
  } else if (host) {
    out += "//";
    if (userinfo) out += std::string(userinfo) + "@";
    out += hostText;
    if (port >= 0) out += ":" + std::to_string(port);
  }
  if (path) out += path;
  return out;
}

std::optional<std::string> redactTelemetryUrl(const SentryEventJson& value) {
  if (!value.is_string()) return std::nullopt;
  // The explicit view selects the text overload; a std::string would convert equally well to
  // either parameter type.
  return redactTelemetryUrl(std::string_view(value.get_ref<const std::string&>()));
}

std::string redactTelemetryText(std::string_view input) {
  const TextPatterns& p = patterns();
  // The order matters. URLs go first, while their query is still intact to be cut off. Bearer has
  // to precede credential: in "Authorization: Bearer abc" the credential pattern would take only
  // "Authorization: Bearer" and leave "abc" behind.
  std::optional<std::string> text = p.url.replaceAll(std::string(input), redactedUrlOrMarker);
  if (text) text = p.contactLink.replaceAll(*text, kRedactedUrlMarker);
  if (text) text = p.email.replaceAll(*text, kRedactedEmailMarker);
  if (text) text = p.jwt.replaceAll(*text, kRedactedTokenMarker);
  if (text) text = p.bearer.replaceAll(*text, kRedactedBearerMarker);
  if (text) text = p.credential.replaceAll(*text, kRedactedCredentialMarker);
  // One failed pattern gives up the whole text, since the later patterns never ran on it.
  if (!text) return std::string(kRedactedValue);
  return redactLogText(*text);
}

bool isAnonymousCrashEvent(const SentryEventJson& event, bool carriesThrownObject) {
  // An empty list, bare or under "values", does not count as a crash; then the thrown object alone
  // decides.
  if (const SentryEventJson* exceptions = listItems(member(event, "exception"));
      exceptions && !exceptions->empty()) {
    return true;
  }
  return carriesThrownObject;
}

// Members outside the list and the blocks below, such as "user", "tags", "extra", "request" and
// "message", are left out. With the tags go the capture tags, so sentryEventCaptureSnapshot finds
// no identity in the result.
SentryEventJson sanitizeAnonymousSentryEvent(const SentryEventJson& event) {
  SentryEventJson out = SentryEventJson::object();
  static constexpr std::string_view kKept[] = {"event_id", "timestamp",   "platform", "release",
                                               "dist",     "environment", "modules",  "level",
                                               "sdk",      "debug_meta",  "threads",  "type"};
  for (std::string_view key : kKept) {
    if (const SentryEventJson* value = member(event, key)) out[std::string(key)] = *value;
  }
  if (const SentryEventJson* transaction = member(event, "transaction")) {
    // A transaction name that is no URI reference, such as one with a blank in it, is omitted
    // rather than replaced by a marker.
    if (std::optional<std::string> reduced = redactTelemetryUrl(*transaction)) {
      out["transaction"] = std::move(*reduced);
    }
  }
  if (const SentryEventJson* contexts = member(event, "contexts"); contexts && contexts->is_object()) {
    SentryEventJson kept = SentryEventJson::object();
    for (const char* name : {"app", "device", "os", "runtime", "trace"}) {
      if (const SentryEventJson* context = member(*contexts, name); context && !context->is_null()) {
        kept[name] = *context;
      }
    }
    // Written even when none of the five contexts was present, as an empty map.
    out["contexts"] = std::move(kept);
  }
  if (const SentryEventJson* breadcrumbs = member(event, "breadcrumbs")) {
    if (const SentryEventJson* crumbs = listItems(breadcrumbs)) {
      SentryEventJson kept = SentryEventJson::array();
      for (const SentryEventJson& crumb : *crumbs) {
        const SentryEventJson* category = member(crumb, "category");
        // Crumbs of other categories are dropped; if none remain, an empty list is still written.
        if (category && category->is_string() && *category == "navigation") {
          kept.push_back(navigationBreadcrumb(crumb));
        }
      }
      out["breadcrumbs"] = sameListForm(*breadcrumbs, std::move(kept));
    }
  }
  if (const SentryEventJson* exceptionMember = member(event, "exception")) {
    if (const SentryEventJson* exceptions = listItems(exceptionMember)) {
      SentryEventJson copied = SentryEventJson::array();
      // Taken by value so that the rewrite below leaves the caller's event untouched.
      for (SentryEventJson exception : *exceptions) {
        if (exception.is_object()) {
          if (auto value = exception.find("value"); value != exception.end() && value->is_string()) {
            *value = redactTelemetryText(value->get_ref<const std::string&>());
          }
        }
        copied.push_back(std::move(exception));
      }
      out["exception"] = sameListForm(*exceptionMember, std::move(copied));
    }
  }
  return out;
}

SentryEventJson redactSentryEvent(const SentryEventJson& event) {
  if (!event.is_object()) return event;
  SentryEventJson out = SentryEventJson::object();
  for (const auto& [key, value] : event.items()) {
    // These three members pass through redactLogPayload first and then, in the last branch below,
    // through the text patterns as well.
    SentryEventJson copy =
        key == "extra" || key == "request" || key == "contexts" ? redactLogPayload(value) : value;
    if (key == "tags" && copy.is_object()) {
      for (auto& [tag, tagValue] : copy.items()) {
        // The capture tags have to stay exact: a user id in the form of an e-mail address would
        // turn into a marker, and stillMatches would then reject the event.
        if (!isCaptureTag(tag)) redactTextsInPlace(tagValue);
      }
    } else if (key == "breadcrumbs") {
      SentryEventJson* crumbs = copy.is_array() ? &copy : nullptr;
      // contains() is asked first because operator[] would add a missing "values" key to the copy.
      if (!crumbs && copy.is_object() && copy.contains("values") && copy["values"].is_array()) {
        crumbs = &copy["values"];
      }
      if (crumbs) {
        for (SentryEventJson& crumb : *crumbs) {
          if (crumb.is_object() && crumb.contains("data")) crumb["data"] = redactLogPayload(crumb["data"]);
        }
      }
      // Covers the rest of each crumb, such as its message, and runs over the already reduced data
      // once more.
      redactTextsInPlace(copy);
    } else {
      redactTextsInPlace(copy);
    }
    out[key] = std::move(copy);
  }
  return out;
}

}  // namespace velmora
