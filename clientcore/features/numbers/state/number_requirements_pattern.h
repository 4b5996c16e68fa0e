#pragma once

// RequirementPattern: the regular expression that the service gives a text requirement ("acceptance
// criteria"), compiled once when the requirement list is read and then run on every keystroke. The pattern
// comes from outside, so both sides are bounded: a pattern over kMaxRequirementPatternLength characters is
// not compiled, the text it runs on is at most kMaxRequirementInputLength bytes, and each match may take at
// most a fixed amount of backtracking, recursion depth and memory (PCRE2's match, depth and heap limits), so
// a hostile pattern such as (a+)+$ stops in bounded time instead of freezing the window.
//
//   std::shared_ptr<const RequirementPattern> pattern = RequirementPattern::compile("^[0-9]{9}$");
//   pattern->satisfiedBy("123456789");   // true
//
// The service's rule for these patterns: a pattern that does not compile, or whose match fails (hits a
// limit), never blocks a value; it is logged once, when compiled or when it first fails. A text longer than
// the input bound is never a carrier's value and does not satisfy the pattern.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::numbers {

inline constexpr std::size_t kMaxRequirementPatternLength = 1024;
inline constexpr std::size_t kMaxRequirementInputLength = 1024;
// The most backtracking steps one match may take, and its deepest nesting.
inline constexpr unsigned kRequirementMatchLimit = 100'000;
inline constexpr unsigned kRequirementDepthLimit = 1'000;

class RequirementPattern {
 public:
  // A compiled pattern; one that cannot be compiled (or is too long) gives a pattern that is always
  // satisfied, and compiled() false.
  static std::shared_ptr<const RequirementPattern> compile(std::string_view pattern);
  ~RequirementPattern();
  RequirementPattern(const RequirementPattern&) = delete;
  RequirementPattern& operator=(const RequirementPattern&) = delete;

  // Whether the pattern matches somewhere in `text` (case-sensitive, single line; a pattern that wants a
  // whole match anchors itself).
  bool satisfiedBy(std::string_view text) const;
  bool compiled() const { return code_ != nullptr; }
  const std::string& source() const { return source_; }

 private:
  RequirementPattern() = default;

  std::string source_;
  void* code_ = nullptr;     // pcre2_code_8
  void* context_ = nullptr;  // pcre2_match_context_8 with the limits
  mutable bool reportedFailure_ = false;
};

}  // namespace velmora::numbers
