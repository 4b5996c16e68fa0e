#include "clientcore/core/logging/log_redaction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/logging/log_text_redaction.h"
#include "engine/json/bounded_parse.h"

namespace velmora {
namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlphanumeric(char c) { return isLower(c) || isUpper(c) || isDigit(c); }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// A key as the rules read it: lower case without separators ("xapikey"), and its words, split at separators,
// at lower-to-upper steps, inside runs of capitals ("APIKey" gives "api", "key") and between letters and
// digits. `trusted` is false for a key with anything but printable ASCII in it.
struct KeyName {
  bool trusted = true;
  std::string compact;
  std::vector<std::string> words;
};

KeyName readKey(std::string_view key) {
  KeyName name;
  std::string word;
  const auto endWord = [&] {
    if (!word.empty()) name.words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) return KeyName{.trusted = false, .compact = {}, .words = {}};
    if (!isAlphanumeric(c)) {
      endWord();
      continue;
    }
    if (!word.empty()) {
      const char previous = key[i - 1];
      const bool nextIsLower = i + 1 < key.size() && isLower(key[i + 1]);
      if (isUpper(c) && (isLower(previous) || isDigit(previous) || (isUpper(previous) && nextIsLower))) {
        endWord();
      } else if (isDigit(c) != isDigit(previous)) {
        endWord();
      }
    }
    word.push_back(toLower(c));
    name.compact.push_back(toLower(c));
  }
  endWord();
  return name;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string::npos; }

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// A key that contains one of these is a secret wherever it appears ("refreshToken", "client_secret",
// "X-Api-Key", "sessionId", "ice-pwd").
constexpr std::array<std::string_view, 23> kSecretParts{
    "token",         "password", "passwd",    "passphrase",       "passcode",      "pwd",
    "secret",        "apikey",   "accesskey", "signingkey",       "encryptionkey", "privatekey",
    "authorization", "cookie",   "verifier",  "credential",       "signature",     "jwt",
    "bearer",        "session",  "ufrag",     "usernamefragment", "otpauth"};

// Short words that would match innocent keys as parts ("footprint", "spinner") are secrets only as one of
// the key's words ("otp_value", "pinNumber", "localSdp").
constexpr std::array<std::string_view, 8> kSecretWords{"otp",  "totp", "hotp", "pin",
                                                       "pass", "sdp",  "dsn",  "psk"};

// Whole keys that are secrets only as they stand ("auth" but not "authState" or "author").
constexpr std::array<std::string_view, 12> kSecretKeys{"auth",      "xauth",      "oauth",    "basicauth",
                                                       "proxyauth", "authheader", "authkey",  "authvalue",
                                                       "authdata",  "authstring", "authinfo", "authparams"};

// The SDP words of an ICE candidate name a media line, not a session description.
constexpr std::array<std::string_view, 2> kPlainSdpKeys{"sdpmid", "sdpmlineindex"};

// What in front of "code" makes it a one-time code ("smsCode", "one_time_code", "oauth_code").
constexpr std::array<std::string_view, 29> kOneTimeCodeQualifiers{
    "otp",        "totp",    "hotp",  "mfa",      "2fa",    "twofa", "twofactor", "backup",
    "recovery",   "verif",   "auth",  "security", "daily",  "sms",   "email",     "onetime",
    "reset",      "device",  "user",  "pin",      "access", "login", "signin",    "confirm",
    "activation", "pairing", "magic", "invite",   "pass"};

// What in front of "code" names something public ("statusCode", "countryCode").
constexpr std::array<std::string_view, 27> kPlainCodeQualifiers{
    "status", "country", "error",    "http", "response", "exit",   "reason", "result", "language",
    "lang",   "locale",  "currency", "area", "dial",     "postal", "post",   "zip",    "region",
    "key",    "char",    "close",    "sip",  "bar",      "qr",     "geo",    "hangup", "disconnect"};

LogKeyKind classifyCodeKey(const KeyName& name) {
  const std::string& last = name.words.back();
  const std::string_view suffix = last.ends_with("codes") ? "codes" : "code";
  const std::string_view prefix =
      std::string_view(name.compact).substr(0, name.compact.size() - suffix.size());
  if (prefix.empty()) return LogKeyKind::code;
  for (auto qualifier : kOneTimeCodeQualifiers) {
    if (contains(prefix, qualifier)) return LogKeyKind::secret;
  }
  const std::string_view before =
      name.words.size() >= 2 ? std::string_view(name.words[name.words.size() - 2]) : prefix;
  if (isOneOf(prefix, kPlainCodeQualifiers) || isOneOf(before, kPlainCodeQualifiers)) {
    return LogKeyKind::plain;
  }
  return LogKeyKind::code;
}

// A service error identifier: words of letters (each followed by at most three digits) joined by "_" or ".",
// all in one letter case.
bool isErrorIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  const bool upper = isUpper(text[0]);
  if (!upper && !isLower(text[0])) return false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t letters = 0;
    for (; i < text.size() && (upper ? isUpper(text[i]) : isLower(text[i])); ++i) ++letters;
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (letters == 0 || digits > 3) return false;
    if (i == text.size()) return true;
    if (text[i] != '_' && text[i] != '.') return false;
    if (++i == text.size()) return false;
  }
  return true;
}

bool isShortNumber(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), isDigit);
}

// JSON held as text is parsed only up to this size, because the parser of insertion-ordered maps takes time
// that grows with the square of the member count; larger texts are searched for patterns instead.
constexpr std::size_t kMaxParsedTextBytes = 16384;

std::optional<LogPayload> parseJsonText(std::string_view text, int levels) {
  std::size_t begin = 0;
  while (begin < text.size() &&
         (text[begin] == ' ' || text[begin] == '\n' || text[begin] == '\t' || text[begin] == '\r')) {
    ++begin;
  }
  if (levels <= 0 || text.size() > kMaxParsedTextBytes || begin == text.size() ||
      (text[begin] != '{' && text[begin] != '[')) {
    return std::nullopt;
  }
  engine::BoundedJson<LogPayload> read = engine::parseJsonWithin<LogPayload>(text, levels);
  if (read.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

LogPayload redactValue(const LogPayload& value, int depth);

std::string redactText(std::string_view text, int depth) {
  if (std::optional<LogPayload> json = parseJsonText(text, kMaxLogPayloadDepth - depth)) {
    const LogPayload redacted = redactValue(*json, depth);
    if (redacted == *json) return std::string(text);
    return redacted.dump(-1, ' ', false, LogPayload::error_handler_t::replace);
  }
  return redactLogTextPatterns(text);
}

bool namesSecret(const LogPayload& name) {
  return name.is_string() && classifyLogKey(name.get_ref<const std::string&>()) != LogKeyKind::plain;
}

LogPayload redactMember(std::string_view key, const LogPayload& member, int depth) {
  switch (classifyLogKey(key)) {
    case LogKeyKind::secret:
      // Whether a secret is there ("hasIdToken": true) tells nothing of it, and log lines need it.
      if (member.is_boolean() || member.is_null()) return member;
      return LogPayload(kRedactedValue);
    case LogKeyKind::code:
      return isReadableLogCode(member) ? member : LogPayload(kRedactedValue);
    case LogKeyKind::plain:
      break;
  }
  return redactValue(member, depth);
}

LogPayload redactValue(const LogPayload& value, int depth) {
  if (value.is_string()) return LogPayload(redactText(value.get_ref<const std::string&>(), depth));
  if (!value.is_structured()) return value;
  if (depth >= kMaxLogPayloadDepth) return LogPayload(kTooDeepValue);
  if (value.is_object()) {
    // {"name": "Authorization", "value": "..."}, the way some tools write a header list.
    const auto name = value.find("name");
    const bool namedSecret = name != value.end() && namesSecret(*name);
    // Members are appended to the map's list directly: its keys are unique already, and operator[] would
    // search the list for each key, which makes a map of many members take quadratic time.
    LogPayload out = LogPayload::object();
    auto& members = out.get_ref<LogPayload::object_t&>();
    members.reserve(value.size());
    for (const auto& [key, member] : value.items()) {
      members.emplace_back(key, namedSecret && key == "value" ? LogPayload(kRedactedValue)
                                                              : redactMember(key, member, depth + 1));
    }
    return out;
  }
  LogPayload out = LogPayload::array();
  if (value.size() == 2 && namesSecret(value[0])) {
    out.push_back(redactValue(value[0], depth + 1));
    out.push_back(kRedactedValue);
    return out;
  }
  for (const auto& element : value) out.push_back(redactValue(element, depth + 1));
  return out;
}

}  // namespace

namespace {

LogKeyKind classifyName(const KeyName& name) {
  if (!name.trusted) return LogKeyKind::secret;
  if (name.compact.empty()) return LogKeyKind::plain;
  for (auto part : kSecretParts) {
    if (contains(name.compact, part)) return LogKeyKind::secret;
  }
  if (isOneOf(name.compact, kSecretKeys)) return LogKeyKind::secret;
  for (const auto& word : name.words) {
    if (!isOneOf(word, kSecretWords)) continue;
    if (word == "sdp" && isOneOf(name.compact, kPlainSdpKeys)) continue;
    return LogKeyKind::secret;
  }
  const std::string& last = name.words.back();
  if (last.ends_with("code") || last.ends_with("codes")) return classifyCodeKey(name);
  return LogKeyKind::plain;
}

// The same key without "-" and "_" and in lower case: its words are then only those that digits and other
// separators mark.
std::string looseSpelling(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c != '-' && c != '_') out.push_back(toLower(c));
  }
  return out;
}

int strictness(LogKeyKind kind) {
  switch (kind) {
    case LogKeyKind::secret:
      return 2;
    case LogKeyKind::code:
      return 1;
    case LogKeyKind::plain:
      break;
  }
  return 0;
}

}  // namespace

LogKeyKind classifyLogKey(std::string_view key) {
  // The words of camelCase and separators tell more ("otpAttempts" holds the word "otp"), but an odd spelling
  // must never make a key less secret than its letters read together ("sdP", "Co_De"): the stricter of both
  // readings holds.
  const LogKeyKind spelled = classifyName(readKey(key));
  if (spelled == LogKeyKind::secret) return spelled;
  const LogKeyKind loose = classifyName(readKey(looseSpelling(key)));
  return strictness(loose) > strictness(spelled) ? loose : spelled;
}

bool isSecretLogKey(std::string_view key) { return classifyLogKey(key) != LogKeyKind::plain; }

bool isReadableLogCode(const LogPayload& value) {
  if (value.is_null() || value.is_boolean()) return true;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() < 1000;
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n > -1000 && n < 1000;
  }
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return isShortNumber(text) || isErrorIdentifier(text);
}

LogPayload redactLogPayload(const LogPayload& payload) { return redactValue(payload, 0); }

std::string redactLogText(std::string_view text) { return redactText(text, 0); }

}  // namespace velmora
