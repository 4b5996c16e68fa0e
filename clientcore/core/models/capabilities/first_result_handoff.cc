/*
 * Writes a handoff as a dashboard route and reads such a route back into a handoff. Both
 * directions use one constant table, so the text activityRoute() puts into a route is the text
 * fromUri() compares against. For reading, GLib splits the URI while its query stays encoded, the
 * path is checked, the query is decoded into a map, and the table row that agrees with both
 * parameters gives the answer. Input that does not fit ends in an empty optional, not an
 * exception.
 */
#include "clientcore/core/models/capabilities/first_result_handoff.h"

#include <glib.h>

#include <map>
#include <memory>

namespace velmora {

namespace {

// The views point at string literals, which is why source() can hand one out without an owner.
struct HandoffFields {
  std::string_view name;
  VelmoraCapability capability;
  std::string_view source;
};

// Indexed by FirstResultHandoff::Value.
constexpr std::array<HandoffFields, 3> kFields{{
    {"aiAssistant", VelmoraCapability::aiAssistant, "ai_talk"},
    {"aiReceptionist", VelmoraCapability::aiReceptionist, "inbound_ai_answered"},
    {"meetingRecorder", VelmoraCapability::meetingRecorder, "voice_notes"},
}};

// Text that GLib allocates has to go back through g_free, not delete.
struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// One query component decoded the way forms encode it ("+" is a space); nothing for a bad escape.
std::optional<std::string> decodeQueryComponent(std::string_view component) {
  // The copy gives GLib the terminated string it needs, since a view into the query has no
  // terminator of its own. Plus signs are replaced before unescaping so that an escaped plus
  // survives: "a+b%2Bc" becomes "a b+c".
  std::string spaced(component);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  // GLib returns null for a malformed escape and also for "%00", so a decoded name or value never
  // holds a NUL.
  const GText decoded(g_uri_unescape_string(spaced.c_str(), nullptr));
  if (!decoded) return std::nullopt;
  return std::string(decoded.get());
}

// The query's parameters by name; a name given twice keeps its last value, a part that cannot be decoded
// is left out.
std::map<std::string, std::string> queryParameters(std::string_view query) {
  std::map<std::string, std::string> parameters;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view part = query.substr(0, end);
    // On the last part `end` is npos, and npos + 1 wraps to 0; without this case the same query
    // would be scanned again forever.
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    // Without "=", substr(0, npos) takes the whole part as the name, and the value becomes empty.
    const std::optional<std::string> name = decodeQueryComponent(part.substr(0, equals));
    const std::optional<std::string> value =
        decodeQueryComponent(equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1));
    if (name && value) parameters[*name] = *value;
  }
  return parameters;
}

}  // namespace

const std::array<FirstResultHandoff, 3>& FirstResultHandoff::values() {
  static constexpr std::array<FirstResultHandoff, 3> kValues{aiAssistant, aiReceptionist, meetingRecorder};
  return kValues;
}

VelmoraCapability FirstResultHandoff::capability() const {
  return kFields[static_cast<std::size_t>(value_)].capability;
}

std::string_view FirstResultHandoff::source() const {
  return kFields[static_cast<std::size_t>(value_)].source;
}

std::string FirstResultHandoff::activityRoute() const {
  // Sources and capability ids are plain snake-case words, so they need no encoding.
  return "/dashboard?source=" + std::string(source()) + "&first_result=" + std::string(capability().id());
}

std::string FirstResultHandoff::toString() const {
  return "FirstResultHandoff." + std::string(kFields[static_cast<std::size_t>(value_)].name);
}

std::optional<FirstResultHandoff> FirstResultHandoff::fromUri(std::string_view uri) {
  // c_str() would end at an embedded NUL, so text after it would be dropped unnoticed and the rest
  // could still match.
  if (uri.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(uri);
  char* rawPath = nullptr;
  char* rawQuery = nullptr;
  // The encoded flag keeps "%26" and "%3D" escaped until the query has been cut at "&" and "=";
  // decoded earlier, they would split a value in two.
  if (!g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, nullptr, nullptr, nullptr, nullptr, &rawPath, &rawQuery,
                   nullptr, nullptr)) {
    return std::nullopt;
  }
  // Both strings are owned from here on, before the first return that could leak them.
  const GText path(rawPath);
  const GText query(rawQuery);
  // Scheme and host were not asked for, so an absolute URI with this path is accepted as well.
  if (!path || std::string_view(path.get()) != "/dashboard") return std::nullopt;

  // The query is null when the URI has no "?", and a string view must not be built from null.
  const std::map<std::string, std::string> parameters = queryParameters(query ? query.get() : "");
  const auto source = parameters.find("source");
  const auto firstResult = parameters.find("first_result");
  if (source == parameters.end() || firstResult == parameters.end()) return std::nullopt;
  for (const FirstResultHandoff handoff : values()) {
    // Both values must come from the same row: "ai_talk" with "ai_receptionist" gives nothing,
    // although each is known by itself.
    if (handoff.source() == source->second && handoff.capability().id() == firstResult->second)
      return handoff;
  }
  return std::nullopt;
}

}  // namespace velmora
