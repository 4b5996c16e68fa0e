/*
 * Checks a new key's name on a trimmed copy and recognises a refusal by its status and code
 * together.
 */
#include "clientcore/features/integrations/state/new_api_key.h"

#include <glib.h>

#include "clientcore/core/utils/text_trim.h"
#include "engine/http/http_failure.h"

namespace velmora::integrations {

std::optional<std::string> apiKeyNameProblem(const std::string& name, const AppLocalizations& texts) {
  const std::string text = utils::trimmedCopy(name);
  if (text.empty()) return texts.developerNewKeyNameRequired();
  // The limit counts characters, not bytes: 80 two-byte letters take 160 bytes and still fit.
  // g_utf8_strlen needs valid UTF-8, so other text is measured in bytes.
  const std::size_t length = g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)
                                 ? static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1))
                                 : text.size();
  if (length > kApiKeyNameMaxLength) return texts.developerNewKeyNameTooLong();
  return std::nullopt;
}

bool isConflictWithCode(const std::exception_ptr& error, std::string_view code) {
  return engine::http::hasHttpStatus(error, 409) && engine::http::httpErrorCodeOf(error) == code;
}

}  // namespace velmora::integrations
