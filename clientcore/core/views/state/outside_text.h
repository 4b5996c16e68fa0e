#pragma once

// Texts from outside (a service record, a web page's title, an account name) as the views show them: always
// as plain text (never markup), as valid UTF-8, on one line, without the direction controls that could turn
// the text around them (U+202A..U+202E, U+2066..U+2069, U+200E, U+200F, U+061C) or other control characters,
// and cut to a length a row can hold. isolatedOutsideText also wraps the result in a first-strong isolate, so
// that a right-to-left name placed inside a message keeps to its own place.
//
//   label.set_text(texts.transcriptToolConnected(isolatedOutsideText(activity.account())));

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The most characters of one outside text that a view shows; longer texts end in "…".
inline constexpr std::size_t kOutsideTextLimit = 512;

std::string outsideDisplayText(std::string_view text, std::size_t limit = kOutsideTextLimit);
std::string isolatedOutsideText(std::string_view text, std::size_t limit = kOutsideTextLimit);

}  // namespace velmora
