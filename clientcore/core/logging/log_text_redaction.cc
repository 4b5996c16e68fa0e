#include "clientcore/core/logging/log_text_redaction.h"

#include "clientcore/core/logging/log_redaction.h"

namespace velmora {
namespace {

// Names longer than this are not keys; the scanner reads no further ahead for them, which keeps it linear.
constexpr std::size_t kMaxNameBytes = 128;
constexpr std::size_t kMaxUserInfoBytes = 256;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters, digits, "_", "-", "." and every byte of a non-ASCII character, so that a name with a look-alike
// letter stays one name (and is then distrusted as a whole).
bool isNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || byte >= 0x80;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where a bare value ("token=abc&..." or "Bearer abc, ...") ends.
bool endsValue(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f || isSpace(c)) return true;
  switch (c) {
    case '&':
    case '#':
    case ';':
    case ',':
    case '"':
    case '\'':
    case '<':
    case '>':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

bool isBase64Char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Query parameter names that are secrets inside a URL query though not as payload keys.
bool isQuerySecret(std::string_view name) {
  std::string lower;
  for (char c : name) lower.push_back(toLower(c));
  return lower == "key" || lower == "sig";
}

// One unit of text: a byte, or a %XX escape that stands for the byte it encodes.
struct Unit {
  char value = 0;
  std::size_t size = 0;
};

// Copies a text to its output unit by unit and, where a secret starts, writes kRedactedValue in place of it.
// It only ever looks a bounded distance ahead, except to find the end of a secret it redacts.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) { out_.reserve(text.size()); }

  std::string run() {
    while (pos_ < text_.size()) {
      if (!inName_ && (tryScheme() || tryNamedValue())) continue;
      if (tryQuotedMember() || tryUserInfo()) continue;
      const Unit unit = unitAt(pos_);
      out_.append(text_.substr(pos_, unit.size));
      pos_ += unit.size;
      inName_ = isNameChar(unit.value);
      previous_ = unit.value;
    }
    return std::move(out_);
  }

 private:
  Unit unitAt(std::size_t at) const {
    if (text_[at] == '%' && at + 2 < text_.size() && hexDigit(text_[at + 1]) >= 0 &&
        hexDigit(text_[at + 2]) >= 0) {
      return {static_cast<char>(hexDigit(text_[at + 1]) * 16 + hexDigit(text_[at + 2])), 3};
    }
    return {text_[at], 1};
  }

  std::size_t skipBlanks(std::size_t at) const {
    while (at < text_.size() && isBlank(text_[at])) ++at;
    return at;
  }

  // The quote that starts at `at`: '"', '\'' or the escaped '\"' of JSON written into JSON; empty if none.
  std::string_view quoteAt(std::size_t at) const {
    if (at >= text_.size()) return {};
    if (text_[at] == '"' || text_[at] == '\'') return text_.substr(at, 1);
    if (text_[at] == '\\' && at + 1 < text_.size() && text_[at + 1] == '"') return text_.substr(at, 2);
    return {};
  }

  // The end (just past the closing quote) of the quoted text whose opening `quote` is at `at`; the end of the
  // text when it never closes.
  std::size_t endOfQuoted(std::size_t at, std::string_view quote) const {
    std::size_t i = at + quote.size();
    while (i < text_.size()) {
      if (text_.compare(i, quote.size(), quote) == 0) return i + quote.size();
      i += quote.size() == 1 && text_[i] == '\\' ? 2 : 1;
    }
    return text_.size();
  }

  // The end of a list or map written as text that opens at `at`, found by counting brackets outside quotes.
  std::size_t endOfStructure(std::size_t at) const {
    std::size_t depth = 0;
    std::size_t i = at;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == '"') {
        i = endOfQuoted(i, "\"");
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return text_.size();
  }

  std::size_t endOfBareValue(std::size_t at) const {
    while (at < text_.size()) {
      const Unit unit = unitAt(at);
      if (endsValue(unit.value)) break;
      at += unit.size;
    }
    return at;
  }

  std::size_t endOfLine(std::size_t at) const {
    while (at < text_.size() && text_[at] != '\n' && text_[at] != '\r') ++at;
    return at;
  }

  std::string decoded(std::size_t from, std::size_t to) const {
    std::string out;
    while (from < to) {
      const Unit unit = unitAt(from);
      out.push_back(unit.value);
      from += unit.size;
    }
    return out;
  }

  // Writes text_[pos_, valueStart), then the redaction (in `quote` when given), and moves past valueEnd.
  void redact(std::size_t valueStart, std::size_t valueEnd, std::string_view quote = {}) {
    out_.append(text_.substr(pos_, valueStart - pos_));
    out_.append(quote);
    out_.append(kRedactedValue);
    out_.append(quote);
    pos_ = valueEnd;
    inName_ = false;
    previous_ = 0;
  }

  // "Bearer <credential>", and "Basic <credential>" when what follows looks like Base64 of "user:password"
  // rather than a word ("Basic plan").
  bool tryScheme() {
    bool basic = false;
    std::size_t at = pos_;
    for (std::string_view word : {std::string_view("bearer"), std::string_view("basic")}) {
      if (text_.size() - pos_ < word.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < word.size() && same; ++i) same = toLower(text_[pos_ + i]) == word[i];
      if (!same) continue;
      basic = word == "basic";
      at = pos_ + word.size();
      break;
    }
    if (at == pos_) return false;
    const std::size_t credential = [&] {
      std::size_t i = at;
      while (i < text_.size()) {
        const Unit unit = unitAt(i);
        if (!isBlank(unit.value) && unit.value != '+') break;
        i += unit.size;
      }
      return i;
    }();
    if (credential == at || credential == text_.size()) return false;
    const std::size_t end = endOfBareValue(credential);
    if (end == credential) return false;
    if (basic) {
      bool base64 = end - credential >= 8;
      bool mixed = false;
      for (std::size_t i = credential; i < end && base64; ++i) {
        const char c = text_[i];
        base64 = isBase64Char(c);
        mixed = mixed || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' ||
                (i > credential && c >= 'A' && c <= 'Z');
      }
      if (!base64 || !mixed) return false;
    }
    redact(credential, end);
    return true;
  }

  // name=value and name: value where the name is a secret; inside a URL query the query secrets as well.
  bool tryNamedValue() {
    std::size_t at = pos_;
    std::string name;
    while (at < text_.size()) {
      const Unit unit = unitAt(at);
      if (!isNameChar(unit.value)) break;
      if (name.size() == kMaxNameBytes) return false;
      name.push_back(unit.value);
      at += unit.size;
    }
    if (name.empty()) return false;
    const std::size_t separatorAt = skipBlanks(at);
    if (separatorAt == text_.size()) return false;
    const Unit separator = unitAt(separatorAt);
    if (separator.value != '=' && separator.value != ':') return false;

    const bool inQuery = previous_ == '?' || previous_ == '&' || previous_ == '#';
    LogKeyKind kind = classifyLogKey(name);
    if (inQuery && (kind == LogKeyKind::code || (kind == LogKeyKind::plain && isQuerySecret(name)))) {
      kind = LogKeyKind::secret;
    }
    if (kind == LogKeyKind::plain) return false;

    const std::size_t valueStart = skipBlanks(separatorAt + separator.size);
    if (valueStart == text_.size()) return false;
    if (const std::string_view quote = quoteAt(valueStart); !quote.empty()) {
      const std::size_t end = endOfQuoted(valueStart, quote);
      const std::size_t innerEnd = end >= valueStart + 2 * quote.size() ? end - quote.size() : end;
      if (kind == LogKeyKind::code &&
          isReadableLogCode(
              LogPayload(text_.substr(valueStart + quote.size(), innerEnd - valueStart - quote.size())))) {
        return false;
      }
      redact(valueStart, end, quote);
      return true;
    }
    // A header line ("Cookie: a=1; b=2") is secret to its end; a code or a parameter to its delimiter.
    const bool wholeLine = separator.value == ':' && kind == LogKeyKind::secret;
    const std::size_t end = wholeLine ? endOfLine(valueStart) : endOfBareValue(valueStart);
    if (end == valueStart) return false;
    if (kind == LogKeyKind::code && isReadableLogCode(LogPayload(decoded(valueStart, end)))) return false;
    redact(valueStart, end);
    return true;
  }

  // "name": value inside JSON (or a similar notation) written as text.
  bool tryQuotedMember() {
    const std::string_view quote = quoteAt(pos_);
    if (quote.empty()) return false;
    const std::size_t nameStart = pos_ + quote.size();
    std::size_t at = nameStart;
    while (at < text_.size() && at - nameStart <= kMaxNameBytes &&
           text_.compare(at, quote.size(), quote) != 0) {
      const auto byte = static_cast<unsigned char>(text_[at]);
      if (byte < 0x20 || text_[at] == '\\' || text_[at] == '"' || text_[at] == '\'') return false;
      ++at;
    }
    if (at >= text_.size() || at - nameStart > kMaxNameBytes || at == nameStart) return false;
    const std::string_view name = text_.substr(nameStart, at - nameStart);
    std::size_t separatorAt = at + quote.size();
    while (separatorAt < text_.size() && isSpace(text_[separatorAt])) ++separatorAt;
    if (separatorAt == text_.size() || text_[separatorAt] != ':') return false;
    const LogKeyKind kind = classifyLogKey(name);
    if (kind == LogKeyKind::plain) return false;

    std::size_t valueStart = separatorAt + 1;
    while (valueStart < text_.size() && isSpace(text_[valueStart])) ++valueStart;
    if (valueStart == text_.size()) return false;
    if (const std::string_view valueQuote = quoteAt(valueStart); !valueQuote.empty()) {
      const std::size_t end = endOfQuoted(valueStart, valueQuote);
      const std::size_t innerStart = valueStart + valueQuote.size();
      const std::size_t innerEnd = end >= innerStart + valueQuote.size() ? end - valueQuote.size() : end;
      if (kind == LogKeyKind::code &&
          isReadableLogCode(LogPayload(text_.substr(innerStart, innerEnd - innerStart)))) {
        return false;
      }
      redact(valueStart, end, valueQuote);
      return true;
    }
    const bool structure = text_[valueStart] == '{' || text_[valueStart] == '[';
    std::size_t end = valueStart;
    if (structure) {
      end = endOfStructure(valueStart);
    } else {
      while (end < text_.size() && !isSpace(text_[end]) && text_[end] != ',' && text_[end] != '}' &&
             text_[end] != ']' && quoteAt(end).empty()) {
        ++end;
      }
    }
    if (end == valueStart) return false;
    if (kind == LogKeyKind::code && !structure &&
        isReadableLogCode(LogPayload(text_.substr(valueStart, end - valueStart)))) {
      return false;
    }
    redact(valueStart, end, quote);
    return true;
  }

  // The password of user:password@host in a URL.
  bool tryUserInfo() {
    if (text_.compare(pos_, 3, "://") != 0) return false;
    const std::size_t start = pos_ + 3;
    std::size_t colon = std::string_view::npos;
    std::size_t at = start;
    while (at < text_.size() && at - start < kMaxUserInfoBytes) {
      const char c = text_[at];
      if (c == '@') break;
      if (c == '/' || c == '?' || c == '#' || isSpace(c) || c == '"' || c == '\'' || c == '<' || c == '>') {
        return false;
      }
      if (c == ':' && colon == std::string_view::npos) colon = at;
      ++at;
    }
    if (at >= text_.size() || text_[at] != '@' || colon == std::string_view::npos) return false;
    redact(colon + 1, at);
    return true;
  }

  std::string_view text_;
  std::string out_;
  std::size_t pos_ = 0;
  bool inName_ = false;  // the unit before pos_ belongs to a name, so no name starts at pos_
  char previous_ = 0;    // the (decoded) unit before pos_: "?", "&" or "#" put a name into a URL query
};

}  // namespace

std::string redactLogTextPatterns(std::string_view text) { return TextScanner(text).run(); }

}  // namespace velmora
