#pragma once

// Headers: the header fields of one request or response, in the order they were added, with names compared
// case-insensitively ("content-type" finds "Content-Type"). Names and values are checked when they are put
// in: a name must be an HTTP token and a value must hold no CR, LF or NUL, so that a value that came from
// outside (a token, a file name) can never add a header line of its own. A bad name or value throws
// std::invalid_argument.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::engine::http {

class Headers {
 public:
  using Field = std::pair<std::string, std::string>;

  Headers() = default;
  Headers(std::initializer_list<Field> fields);

  // Replaces every field of that name by one field.
  void set(std::string_view name, std::string_view value);
  // The same with a value the caller hands over (a token, a trace header built for this request): it moves
  // in rather than being copied.
  template <typename Value>
  requires std::same_as<Value, std::string>
  void set(std::string_view name, Value&& value) { setOwned(name, std::move(value)); }
  // Adds a field and keeps the ones of that name already present (for repeatable headers).
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);

  // The first value of that name.
  std::optional<std::string> get(std::string_view name) const;
  // The same without a copy: the value in place, or null. Valid until the headers next change.
  const std::string* find(std::string_view name) const;
  // The value of that name when the field came exactly once; nothing when it is absent or repeated. A check
  // that an answer carries a value reads it this way: of two values, neither is the answer's.
  std::optional<std::string> getOnly(std::string_view name) const;
  std::vector<std::string> getAll(std::string_view name) const;
  bool contains(std::string_view name) const;

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  // Room for `count` fields in all, for a caller about to add several.
  void reserve(std::size_t count) { fields_.reserve(count); }
  std::size_t size() const { return fields_.size(); }

  // Copies every field of `other` over this one: names present in `other` replace ours.
  void merge(const Headers& other);

  static bool namesEqual(std::string_view a, std::string_view b);

 private:
  void setOwned(std::string_view name, std::string value);

  std::vector<Field> fields_;
};

}  // namespace velmora::engine::http
