#pragma once

// Links to the legal documents on the service's public web site, in the user's language where the site has
// the page and in English otherwise: <web origin>/<language>/legal/<document>[#fragment].

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/supported_locales.h"

namespace velmora {

enum class LegalDocument { terms, privacy, eula, biometricPolicy };

// "terms", "privacy", "eula", "biometric-policy".
std::string_view legalDocumentPath(LegalDocument document);

class LegalUrls {
 public:
  // `supportedTag` is the tag of the supported locale that matched the user's locale (none when nothing did).
  static std::string documentForTag(LegalDocument document, std::optional<std::string> supportedTag,
                                    std::string_view fragment = {}, std::string_view webOrigin = {});

  static std::string document(LegalDocument document, const i18n::Locale& locale,
                              std::string_view fragment = {}) {
    const auto match = i18n::matchSupportedLocale(locale);
    return documentForTag(document, match ? std::optional<std::string>(match->tag()) : std::nullopt,
                          fragment);
  }
};

}  // namespace velmora
