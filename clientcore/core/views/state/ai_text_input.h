#pragma once

// The one limit on text that the user sends to the AI (the assistant chat, the questions about a
// conversation): 4000 Unicode code points, a character outside the Basic Multilingual Plane counting once.
// An edit that would pass it is cut back at a user-perceived character (an extended grapheme cluster), so
// a flag or a family emoji is kept or dropped whole; at the limit, typing changes nothing. The counter
// appears from 200 code points before the limit on.
//
//   AppTextFieldOptions{.inputFormatters = {aiTextLimitFormatter()}, ...}
//   if (chatInputLength(text) > kAiTextInputLimit) return;       // while an input method composed past it
//   if (auto counter = aiTextCounter(scope, chatInputLength(text))) show(counter->text, counter->atLimit);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/format_scope.h"

namespace velmora {

inline constexpr std::size_t kAiTextInputLimit = 4000;

// The Unicode code points of UTF-8 text (a byte that starts no sequence counts as one).
std::size_t chatInputLength(std::string_view text);

// The longest prefix of whole grapheme clusters that holds at most `limit` code points.
std::string cutToCodePointLimit(std::string_view text, std::size_t limit = kAiTextInputLimit);

// CodePointLimitFormatter: the value to keep after an edit from `before` to `after`. The text fields of
// the toolkit keep an input method's composition out of the text until it is committed, so every edit seen
// here is one without a composing range.
struct CodePointLimitFormatter {
  std::size_t limit = kAiTextInputLimit;
  std::string operator()(const std::string& before, const std::string& after) const;
};

struct AiTextCounter {
  std::string text;           // "3,850/4,000" in English
  bool atLimit = false;       // from the limit on: shown in the error colour
  std::size_t remaining = 0;  // max(limit - n, 0), for the accessible "characters remaining"
};
// The counter under a field holding `length` code points: nothing while more than 200 remain.
std::optional<AiTextCounter> aiTextCounter(const i18n::FormatScope& scope, std::size_t length);

}  // namespace velmora
