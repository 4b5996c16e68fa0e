/*
 * Picks the primary tab a location belongs to and turns text into a tab number, giving nothing
 * when the text is not one.
 */
#include "clientcore/core/navigation/app_navigation.h"

#include <charconv>

#include "clientcore/core/navigation/routes.h"

namespace velmora {

int primaryTabForPath(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (path == routes::build || routes::build.below().contains(path))
    return static_cast<int>(PrimaryTab::build);
  if (path == routes::phone) return static_cast<int>(PrimaryTab::phone);
  if (path == routes::profile) return static_cast<int>(PrimaryTab::you);
  return static_cast<int>(PrimaryTab::activity);
}

std::optional<int> parseTabNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
  // overflow. A lone sign leaves empty text and is refused.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return negative ? -value : value;
}

}  // namespace velmora
