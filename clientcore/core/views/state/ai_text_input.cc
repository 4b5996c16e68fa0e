/*
 * Measures, cuts and counts the text a user sends to the AI, always in code points. The cut and
 * the edit formatter both test chatInputLength first, so text within the limit comes back
 * unchanged.
 */
#include "clientcore/core/views/state/ai_text_input.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "clientcore/core/i18n/number_format_helpers.h"

namespace velmora {

std::size_t chatInputLength(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped: "é" is C3 A9, so only C3
  // counts.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string cutToCodePointLimit(std::string_view text, std::size_t limit) {
  if (chatInputLength(text) <= limit) return std::string(text);
  const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t kept = 0;
  if (U_SUCCESS(status) && clusters) {
    clusters->setText(whole);
    std::size_t points = 0;
    int32_t start = clusters->first();
    for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE;
         start = end, end = clusters->next()) {
      // Cluster bounds are UTF-16 indices, while the limit is in code points, hence the recount.
      // With limit 4, "abc" plus a flag of two code points gives 3 + 2 > 4, so the flag is dropped
      // whole.
      const auto size = static_cast<std::size_t>(whole.countChar32(start, end - start));
      if (points + size > limit) break;
      points += size;
      kept = end;
    }
  } else {
    // Without a segmenter, cut at code points.
    kept = whole.moveIndex32(0, static_cast<int32_t>(limit));
  }
  std::string out;
  whole.tempSubString(0, kept).toUTF8String(out);
  return out;
}

std::string CodePointLimitFormatter::operator()(const std::string& before, const std::string& after) const {
  if (chatInputLength(after) <= limit) return after;
  // Typing into the middle of full text must not push out its end: with limit 4, "abcd" edited to
  // "aXbcd" stays "abcd" instead of becoming "aXbc".
  if (chatInputLength(before) == limit) return before;
  return cutToCodePointLimit(after, limit);
}

std::optional<AiTextCounter> aiTextCounter(const i18n::FormatScope& scope, std::size_t length) {
  const auto limit = static_cast<std::int64_t>(kAiTextInputLimit);
  const auto n = static_cast<std::int64_t>(length);
  // Signed arithmetic keeps a length past the limit from wrapping. At 3799 nothing shows, at 3800
  // the counter appears.
  if (limit - n > 200) return std::nullopt;
  return AiTextCounter{.text = i18n::formatCount(scope, n) + "/" + i18n::formatCount(scope, limit),
                       .atLimit = n >= limit,
                       .remaining = static_cast<std::size_t>(std::max<std::int64_t>(limit - n, 0))};
}

}  // namespace velmora
