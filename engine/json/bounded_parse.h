#pragma once

// parseJsonWithin(text, maxDepth): JSON from outside parsed with a nesting limit, the one way every reader of
// outside JSON parses it (answers of the service, files, relayed browser parameters, texts in log lines).
// nlohmann's parser itself keeps its own stack, but what is later built from a document nested thousands of
// levels deep (copies, dumps, walks, destruction) recurses. A container that opens past `maxDepth` levels
// stops the parse at once, before anything deeper is built, and is told apart from text that is not JSON.
//
//   BoundedJson<> read = parseJsonWithin(body, 256);
//   if (read.outcome != JsonParseOutcome::parsed) return body;   // kept as the text it is
//
// `Json` is nlohmann::json or nlohmann::ordered_json. Never throws for malformed or deep input.
//
// The document is built by a SAX handler of our own rather than by the library's callback parser: that parser
// looks through the whole enclosing container for a discarded element each time a container ends, so that a
// list of n objects cost n² steps (100,000 rows took seconds). Here each event costs a constant, and a
// document is read in time linear in its length, as a plain parse is.

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::engine {

enum class JsonParseOutcome { parsed, malformed, tooDeep };

template <typename Json = nlohmann::json>
struct BoundedJson {
  JsonParseOutcome outcome = JsonParseOutcome::malformed;
  Json value;  // null unless parsed
};

namespace detail {

// Builds the document from the parser's events, with the containers being filled on a stack of its own.
// Refuses (ends the parse) when a container would open `maxDepth` levels deep.
template <typename Json>
class BoundedJsonBuilder {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  BoundedJsonBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

  bool tooDeep() const { return tooDeep_; }

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) { return put(std::move(value)); }
  bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool key(string_t& name) {
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  // Places a value where the parser stands (the root, the end of an array or the member just named) and
  // returns where it went.
  template <typename Value>
  Json* place(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.emplace_back(std::forward<Value>(value));
      return &container.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }
  template <typename Value>
  bool put(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  bool open(typename Json::value_t type) {
    if (static_cast<int>(open_.size()) >= maxDepth_) {
      tooDeep_ = true;
      return false;
    }
    open_.push_back(place(type));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  int maxDepth_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  bool tooDeep_ = false;
};

}  // namespace detail

template <typename Json = nlohmann::json>
BoundedJson<Json> parseJsonWithin(std::string_view text, int maxDepth) {
  BoundedJson<Json> read;
  detail::BoundedJsonBuilder<Json> builder(read.value, maxDepth);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  if (!parsed) {
    read.outcome = builder.tooDeep() ? JsonParseOutcome::tooDeep : JsonParseOutcome::malformed;
    read.value = nullptr;
    return read;
  }
  read.outcome = JsonParseOutcome::parsed;
  return read;
}

}  // namespace velmora::engine
