/*
 * Holds the tag in a function-local static, created on first use, and lends readers a reference
 * that later sets change.
 */
#include "clientcore/core/i18n/default_formatting_locale.h"

namespace velmora::i18n {

namespace {
std::string& storage() {
  static std::string tag;
  return tag;
}
}  // namespace

const std::string& defaultFormattingLocale() { return storage(); }

void setDefaultFormattingLocale(std::string_view tag) { storage() = std::string(tag); }

}  // namespace velmora::i18n
