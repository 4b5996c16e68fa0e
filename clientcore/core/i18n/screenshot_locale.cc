/*
 * Forces the interface language from the environment or, when that value is blank, from the
 * process arguments. The tag goes through nearestSupportedLocale, so a language the application
 * lacks still forces a locale, namely en.
 */
#include "clientcore/core/i18n/screenshot_locale.h"

#include <fstream>
#include <iterator>

#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::i18n {

namespace {

std::string trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<Locale> screenshotLocaleOverride(const EnvironmentLookup& env,
                                               const std::vector<std::string>& arguments) {
  std::string tag;
  if (std::optional<std::string> value = env("SCREENSHOT_LOCALE")) tag = trim(*value);
  if (tag.empty()) {
    for (const std::string& argument : arguments) {
      // The first argument with the prefix decides even when its value is blank; a later one is
      // not looked at.
      if (argument.starts_with(kScreenshotLocaleArgument)) {
        tag = trim(std::string_view(argument).substr(kScreenshotLocaleArgument.size()));
        break;
      }
    }
  }
  if (tag.empty()) return std::nullopt;
  return nearestSupportedLocale(parseLocaleTag(tag));
}

std::optional<Locale> screenshotLocaleOverride() {
  return screenshotLocaleOverride(processEnvironment(), processArguments());
}

std::vector<std::string> processArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // The arguments are separated by NUL bytes and empty ones are kept. The NUL after the last
  // argument leaves start at the end, so no extra empty one is added. A file that cannot be read
  // gives an empty list.
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

}  // namespace velmora::i18n
