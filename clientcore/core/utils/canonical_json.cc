/*
 * Serialises a JSON tree into one deterministic text by recursive descent. The public functions
 * start write at depth 1 with an empty string; it appends each value to that string, passing
 * scalars to writeString and writeNumber and calling itself for elements and members. The two
 * canonical forms differ from the compact one only in the sortMembers flag. A failure throws out
 * of the whole recursion, so callers never receive partial text.
 */
#include "clientcore/core/utils/canonical_json.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora::utils {

namespace {

[[noreturn]] void refuse(const char* why) { throw ArgumentError("value", why, ""); }

void writeString(const std::string& text, std::string& out) {
  // Checked before the loop because the loop copies bytes of 0x20 and above unchanged, without
  // looking at how they combine.
  if (!isValidUtf8(text)) refuse("JSON text must be UTF-8");
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0f];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

template <typename Json>
void writeNumber(const Json& value, std::string& out) {
  // Must come before the integer test, which nlohmann also answers with true for unsigned values:
  // 18446744073709551615 read as a signed 64-bit number would come out as -1.
  if (value.is_number_unsigned()) {
    out += std::to_string(value.template get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    out += std::to_string(value.template get<std::int64_t>());
  } else {
    const double number = value.template get<double>();
    // Without this test nlohmann would write NaN and the infinities as null, and different values
    // would share one text.
    if (!std::isfinite(number)) refuse("JSON numbers must be finite");
    // nlohmann writes the shortest text that reads back to the same double, with ".0" after an integral
    // value.
    out += Json(number).dump();
  }
}

template <typename Json>
void write(const Json& value, bool sortMembers, int depth, std::string& out) {
  // The outermost value has depth 1, so 512 nested levels pass and the 513th throws. This also
  // bounds the recursion on the stack.
  if (depth > kMaxCanonicalJsonDepth) refuse("JSON nests too deep");
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      out += "null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      writeNumber(value, out);
      return;
    case nlohmann::json::value_t::string:
      writeString(value.template get_ref<const std::string&>(), out);
      return;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        write(element, sortMembers, depth + 1, out);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::object: {
      // Iterators are sorted instead of the members, so no subtree is copied and the caller's
      // value stays as it is.
      std::vector<typename Json::const_iterator> members;
      members.reserve(value.size());
      for (auto it = value.cbegin(); it != value.cend(); ++it) members.push_back(it);
      if (sortMembers) {
        std::sort(members.begin(), members.end(),
                  [](const auto& a, const auto& b) { return compareUtf16(a.key(), b.key()) < 0; });
      }
      out += '{';
      bool first = true;
      for (const auto& member : members) {
        if (!first) out += ',';
        first = false;
        writeString(member.key(), out);
        out += ':';
        write(member.value(), sortMembers, depth + 1, out);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      break;
  }
  refuse("JSON cannot carry this value");
}

}  // namespace

std::string canonicalJson(const nlohmann::json& value) {
  std::string out;
  write(value, true, 1, out);
  return out;
}

std::string canonicalJson(const nlohmann::ordered_json& value) {
  std::string out;
  write(value, true, 1, out);
  return out;
}

std::string compactJson(const nlohmann::ordered_json& value) {
  std::string out;
  write(value, false, 1, out);
  return out;
}

}  // namespace velmora::utils
