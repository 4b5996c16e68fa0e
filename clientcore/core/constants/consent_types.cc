#include "clientcore/core/constants/consent_types.h"

namespace velmora {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits or of other characters.
std::string_view nextRun(std::string_view& text) {
  const bool digits = isDigit(text.front());
  std::size_t end = 1;
  while (end < text.size() && isDigit(text[end]) == digits) ++end;
  std::string_view run = text.substr(0, end);
  text.remove_prefix(end);
  return run;
}

int compareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

int compareVersionTexts(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    const std::string_view runA = nextRun(a);
    const std::string_view runB = nextRun(b);
    const int order =
        isDigit(runA.front()) && isDigit(runB.front()) ? compareNumbers(runA, runB) : runA.compare(runB);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  if (a.empty() && b.empty()) return 0;
  return a.empty() ? -1 : 1;
}

bool consentVersionSatisfies(std::string_view type, std::string_view accepted,
                             std::optional<std::string_view> required) {
  if (type == "age_18_plus") required = "18";
  if (!required || required->empty()) return true;
  return compareVersionTexts(accepted, *required) >= 0;
}

}  // namespace velmora
