#pragma once

// JsonReader: reads records out of JSON that came from outside, with one kind of failure that says where.
//
//   struct Job {
//     std::string id;
//     std::optional<std::string> title;
//     std::int64_t attempts;
//     std::vector<std::string> tags;
//     static Job fromJson(const engine::JsonReader& in) {
//       return {in.required<std::string>("id"), in.optional<std::string>("title"),
//               in.optionalOr<std::int64_t>("attempts", 0), in.optionalOr<std::vector<std::string>>("tags",
//               {})};
//     }
//   };
//   Job job = engine::JsonReader(body).get<Job>();   // JsonDecodeError: "$.tags[2]: expected a string"
//
// A reader is a view of one value and its path from the root ("$", "$.jobs[3].owner"). required() fails when
// the member is missing, null or of another type; optional() gives nullopt for missing and null and fails
// only for another type; optionalOr() gives the fallback then. Where a record's members come in two spellings
// (snake_case and PascalCase, say), every call also takes a list of names, tried in order; the first present
// one is read.
//
// The types it reads: bool, std::string, the integer types (a JSON number that is integral and in range; 3.0
// counts, 3.5 and 1e30 for an int do not), double and float (finite numbers), nlohmann::json (anything),
// JsonReader (anything, as a view), std::vector<T> and std::optional<T> of those, and every type with a
// `static T fromJson(const JsonReader&)`. A failure's text names the path and the expected type, never the
// value met, so that it may be logged. What a fromJson() throws itself (a record's own contract error) passes
// through unchanged. The reader holds a reference: the JSON must outlive it.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::engine {

class JsonDecodeError : public std::runtime_error {
 public:
  JsonDecodeError(std::string path, const std::string& problem)
      : std::runtime_error(path + ": " + problem), path_(std::move(path)) {}
  // Where the problem is: "$" for the root, "$.jobs[3].id" below it.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class JsonReader;

namespace detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
concept HasFromJson = requires(const JsonReader& reader) {
  { T::fromJson(reader) } -> std::convertible_to<T>;
};
// The name of a JSON type as a failure names what it expected.
const char* jsonTypeName(const nlohmann::json& value);
}  // namespace detail

class JsonReader {
 public:
  using Names = std::initializer_list<std::string_view>;

  explicit JsonReader(const nlohmann::json& value, std::string path = "$")
      : value_(&value), path_(std::move(path)) {}

  const nlohmann::json& raw() const { return *value_; }
  const std::string& path() const { return path_; }
  bool isNull() const { return value_->is_null(); }
  bool isObject() const { return value_->is_object(); }
  bool isArray() const { return value_->is_array(); }

  // The whole value as T.
  template <typename T>
  T get() const {
    return read<T>(*this);
  }

  // Whether the object has the member and it is not null.
  bool has(std::string_view name) const { return find(name) != nullptr; }
  bool has(Names names) const { return findAny(names).first != nullptr; }

  template <typename T>
  T required(std::string_view name) const {
    return requiredOf<T>(find(name), name);
  }
  template <typename T>
  T required(Names names) const {
    auto [found, name] = findAny(names);
    return requiredOf<T>(found, name.empty() ? *names.begin() : name);
  }

  template <typename T>
  std::optional<T> optional(std::string_view name) const {
    const nlohmann::json* found = find(name);
    if (!found) return std::nullopt;
    return read<T>(JsonReader(*found, memberPath(name)));
  }
  template <typename T>
  std::optional<T> optional(Names names) const {
    auto [found, name] = findAny(names);
    if (!found) return std::nullopt;
    return read<T>(JsonReader(*found, memberPath(name)));
  }

  template <typename T>
  T optionalOr(std::string_view name, T fallback) const {
    std::optional<T> value = optional<T>(name);
    return value ? std::move(*value) : std::move(fallback);
  }
  template <typename T>
  T optionalOr(Names names, T fallback) const {
    std::optional<T> value = optional<T>(names);
    return value ? std::move(*value) : std::move(fallback);
  }

  // The member as a reader (required: missing or null fails).
  JsonReader member(std::string_view name) const { return required<JsonReader>(name); }
  std::optional<JsonReader> optionalMember(std::string_view name) const { return optional<JsonReader>(name); }

  // The elements of an array value, each with its path.
  std::vector<JsonReader> elements() const;

  // A failure at this reader's path.
  [[noreturn]] void fail(const std::string& problem) const { throw JsonDecodeError(path_, problem); }

 private:
  // Null, and also a missing member, when the value is not an object (the type failure comes from
  // requiring the object itself).
  const nlohmann::json* find(std::string_view name) const;
  std::pair<const nlohmann::json*, std::string_view> findAny(Names names) const;
  std::string memberPath(std::string_view name) const;
  void requireObject() const;

  template <typename T>
  T requiredOf(const nlohmann::json* found, std::string_view name) const {
    requireObject();
    if (!found) {
      const std::string path = memberPath(name);
      const auto at = value_->find(std::string(name));
      throw JsonDecodeError(path, at == value_->end() ? "missing" : "expected a value, found null");
    }
    return read<T>(JsonReader(*found, memberPath(name)));
  }

  template <typename T>
  static T read(const JsonReader& at);

  const nlohmann::json* value_;
  std::string path_;
};

template <typename T>
T JsonReader::read(const JsonReader& at) {
  const nlohmann::json& value = *at.value_;
  if constexpr (std::is_same_v<T, JsonReader>) {
    return at;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean())
      at.fail(std::string("expected true or false, found ") + detail::jsonTypeName(value));
    return value.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) at.fail(std::string("expected a string, found ") + detail::jsonTypeName(value));
    return value.get<std::string>();
  } else if constexpr (std::is_integral_v<T>) {
    if (value.is_number_integer()) {
      if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(n);
      } else {
        const auto n = value.get<std::int64_t>();
        if (std::in_range<T>(n)) return static_cast<T>(n);
      }
      at.fail("expected a whole number in range");
    }
    if (value.is_number_float()) {
      const double n = value.get<double>();
      const double low = static_cast<double>(std::numeric_limits<T>::min());
      const double high = static_cast<double>(std::numeric_limits<T>::max());
      // The maximum of a 64-bit type rounds up to the next power of two as a double: that bound is exclusive.
      const bool inRange = std::numeric_limits<T>::digits < 53 ? n >= low && n <= high : n >= low && n < high;
      if (std::isfinite(n) && std::floor(n) == n && inRange) return static_cast<T>(n);
      at.fail("expected a whole number in range");
    }
    at.fail(std::string("expected a number, found ") + detail::jsonTypeName(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) at.fail(std::string("expected a number, found ") + detail::jsonTypeName(value));
    const double n = value.get<double>();
    if (!(n >= -std::numeric_limits<T>::max() && n <= std::numeric_limits<T>::max())) {
      at.fail("expected a finite number in range");
    }
    return static_cast<T>(n);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value.is_null()) return std::nullopt;
    return read<typename T::value_type>(at);
  } else if constexpr (detail::IsVector<T>::value) {
    if (!value.is_array()) at.fail(std::string("expected a list, found ") + detail::jsonTypeName(value));
    T items;
    items.reserve(value.size());
    for (const JsonReader& element : at.elements()) items.push_back(read<typename T::value_type>(element));
    return items;
  } else if constexpr (detail::HasFromJson<T>) {
    return T::fromJson(at);
  } else {
    static_assert(detail::HasFromJson<T>, "JsonReader cannot read this type: give it a static fromJson()");
  }
}

}  // namespace velmora::engine
